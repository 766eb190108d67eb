#include "Tovi/Capture/CaptureClipboard.h"

#include "ToviKit/Imaging/ImageEncoder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace tovi::CaptureClipboard {

void copy(const CaptureItem& item) {
  if (item.isVideo()) {
    // Unlike saving, a GIF of any other kind of item is not offered.
    const bool gif = item.kind == CaptureKind::gif;
    if (const std::optional<QString> file = gif && item.gifURL ? item.gifURL : item.videoURL) {
      auto* data = new QMimeData;
      data->setUrls({QUrl::fromLocalFile(*file)});
      QGuiApplication::clipboard()->setMimeData(data);
      return;
    }
  }
  copy(item.renderedPicture(), item.pixelScale);
}

void copy(const QImage& image, double scale) {
  auto* data = new QMimeData;
  const std::variant<QByteArray, ImageEncoderError> png =
      ImageEncoder::data(image, ImageFormat::png, scale, CaptureItem::quality);
  if (const auto* bytes = std::get_if<QByteArray>(&png)) data->setData(QStringLiteral("image/png"), *bytes);
  const std::variant<QByteArray, ImageEncoderError> tiff = ImageEncoder::tiffData(image, scale);
  if (const auto* bytes = std::get_if<QByteArray>(&tiff)) data->setData(QStringLiteral("image/tiff"), *bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace tovi::CaptureClipboard
