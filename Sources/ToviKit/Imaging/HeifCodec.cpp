/*
 * Prepares pixels for the "heif" module and hands file bytes to it; null images and bytes with
 * another signature are turned away before the module is fetched.
 */
#include "ToviKit/Imaging/HeifCodec.h"

#include "ToviKit/Imaging/HeifModule.h"
#include "ToviKit/Imaging/ImageOpacity.h"
#include "ToviKit/Imaging/ImageOps.h"
#include "ToviKit/Modules/LazyModule.h"

namespace tovi::HeifCodec {

namespace {

const HeifModule& module() { return LazyModule::api<HeifModule>("heif"); }

}  // namespace

Result<QByteArray, ImageEncoderError> encode(const QImage& image, int qualityPercent, double dotsPerInch) {
  if (image.isNull()) return ImageEncoderError::cannotFinalize;
  // One test picks both the pixel format and the flag, so they agree as the module's encode()
  // requires.
  const bool alpha = !ImageOpacity::isOpaque(image);
  const QImage source = ImageOps::inSRGB(image, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  return module().encode(source, alpha, qualityPercent, dotsPerInch);
}

bool recognizes(QByteArrayView bytes) {
  // A HEIF file opens with its "ftyp" box; anything else is answered without loading libheif.
  if (bytes.size() < 12 || bytes.sliced(4, 4) != QByteArrayView("ftyp")) return false;
  return module().recognizes(bytes);
}

Result<QImage, ImageEncoderError> decode(QByteArrayView bytes) { return module().decode(bytes); }

}  // namespace tovi::HeifCodec
