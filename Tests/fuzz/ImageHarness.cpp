#include "Harnesses.h"

#include "ToviKit/Imaging/ImageEncoder.h"

namespace tovi::fuzz {

void image(QByteArrayView bytes) {
  const std::variant<QImage, ImageEncoderError> decoded = ImageEncoder::decode(bytes);
  const QImage* picture = std::get_if<QImage>(&decoded);
  if (!picture) return;
  require(!picture->isNull(), "a decoded picture has pixels");
  require(picture->format() == QImage::Format_ARGB32_Premultiplied || picture->format() == QImage::Format_RGB32,
          "a decoded picture is ARGB32 premultiplied or RGB32");
}

}  // namespace tovi::fuzz
