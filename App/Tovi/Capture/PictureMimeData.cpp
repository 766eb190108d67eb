/*
 * Offers a picture in two formats and encodes the one asked for. Both hasFormat() and
 * retrieveData() rely on formats(), so a null picture or another type yields nothing.
 */
#include "Tovi/Capture/PictureMimeData.h"

#include "ToviKit/Imaging/ImageEncoder.h"

namespace tovi {

namespace {

const QString png = QStringLiteral("image/png");
const QString tiff = QStringLiteral("image/tiff");

}  // namespace

PictureMimeData::PictureMimeData(std::shared_ptr<EncodedPicture> picture) : picture_(std::move(picture)) {}

QStringList PictureMimeData::formats() const {
  if (picture_->isNull()) return {};
  return {png, tiff};
}

bool PictureMimeData::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

QVariant PictureMimeData::retrieveData(const QString& mimeType, QMetaType) const {
  if (!hasFormat(mimeType)) return {};
  // Past the check above, whatever is not PNG must be TIFF; a further format would need its own
  // branch.
  const Result<QByteArray, ImageEncoderError> bytes =
      mimeType == png ? picture_->bytes(ImageFormat::png)
                      : ImageEncoder::tiffData(picture_->picture(), picture_->scale());
  if (!bytes) return {};
  return bytes.value();
}

}  // namespace tovi
