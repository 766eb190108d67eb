/*
 * Holds a picture as pixels until its PNG exists, then as that PNG alone; a later request for
 * another format decodes the PNG again before encoding.
 */
#include "ToviKit/Imaging/EncodedPicture.h"

#include "ToviKit/Imaging/ImageEncoder.h"

namespace tovi {

EncodedPicture::EncodedPicture(QImage picture, double scale)
    : picture_(std::move(picture)), scale_(scale), null_(picture_.isNull()) {}

QImage EncodedPicture::picture() const {
  // at() finds the PNG here because bytes() drops the pixels only after storing it.
  if (!picture_.isNull() || null_) return picture_;
  const auto decoded = ImageEncoder::decode(encoded_.at(ImageFormat::png));
  return decoded ? decoded.value() : QImage();
}

Result<QByteArray, ImageEncoderError> EncodedPicture::bytes(ImageFormat format) {
  if (const auto found = encoded_.find(format); found != encoded_.end()) return found->second;
  Result<QByteArray, ImageEncoderError> made = ImageEncoder::data(picture(), format, scale_, quality);
  // A failed encode is not stored, so the next request tries again.
  if (made) {
    encoded_.emplace(format, made.value());
    if (format == ImageFormat::png) picture_ = QImage();
  }
  return made;
}

std::optional<QByteArray> EncodedPicture::made(ImageFormat format) const {
  if (const auto found = encoded_.find(format); found != encoded_.end()) return found->second;
  return std::nullopt;
}

}  // namespace tovi
