#pragma once

#include "ToviKit/Imaging/ImageEncoderError.h"
#include "ToviKit/Model/Result.h"

#include <QByteArray>
#include <QImage>

// What ImageEncoder needs of cairo for PDF files, in the module "pdf" (see LazyModule).
namespace tovi {

struct PdfModule {
  // A PDF of one page showing `source` (non-null sRGB ARGB32 premultiplied) at `scale` pixels
  // a point (1 or more).
  Result<QByteArray, ImageEncoderError> (*document)(const QImage& source, double scale);
};

}  // namespace tovi
