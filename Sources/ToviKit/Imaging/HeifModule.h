#pragma once

#include "ToviKit/Imaging/ImageEncoderError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <variant>

// What HeifCodec needs of libheif, in the module "heif" (see LazyModule).
namespace tovi {

struct HeifModule {
  // The HEIC file of `source`, non-null sRGB pixels in RGBA8888 (`alpha`) or RGB888.
  std::variant<QByteArray, ImageEncoderError> (*encode)(const QImage& source, bool alpha, int qualityPercent,
                                                        double dotsPerInch);
  bool (*recognizes)(QByteArrayView bytes);
  std::variant<QImage, ImageEncoderError> (*decode)(QByteArrayView bytes);
};

}  // namespace tovi
