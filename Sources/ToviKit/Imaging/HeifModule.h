#pragma once

#include "ToviKit/Imaging/ImageEncoderError.h"
#include "ToviKit/Model/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

// What HeifCodec needs of libheif, in the module "heif" (see LazyModule).
namespace tovi {

struct HeifModule {
  // The HEIC file of `source`, non-null sRGB pixels in RGBA8888 (`alpha`) or RGB888.
  Result<QByteArray, ImageEncoderError> (*encode)(const QImage& source, bool alpha, int qualityPercent,
                                                  double dotsPerInch);
  bool (*recognizes)(QByteArrayView bytes);
  Result<QImage, ImageEncoderError> (*decode)(QByteArrayView bytes);
};

}  // namespace tovi
