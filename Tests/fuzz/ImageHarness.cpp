/*
 * Passes arbitrary bytes to the image decoder and checks that any picture it accepts has pixels in
 * one of two 32-bit formats.
 */
#include "Harnesses.h"

#include "ToviKit/Imaging/ImageEncoder.h"

namespace tovi::fuzz {

void image(QByteArrayView bytes) {
  const Result<QImage, ImageEncoderError> decoded = ImageEncoder::decode(bytes);
  // Refusing the bytes is a valid outcome.
  if (!decoded) return;
  const QImage* picture = &decoded.value();
  require(!picture->isNull(), "a decoded picture has pixels");
  require(picture->format() == QImage::Format_ARGB32_Premultiplied || picture->format() == QImage::Format_RGB32,
          "a decoded picture is ARGB32 premultiplied or RGB32");
}

}  // namespace tovi::fuzz
