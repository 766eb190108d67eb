#include "Tovi/Capture/CaptureClipboard.h"

#include "Tovi/Capture/PictureMimeData.h"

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
      copyFile(*file);
      return;
    }
  }
  QGuiApplication::clipboard()->setMimeData(new PictureMimeData(item.encodedPicture()));
}

void copyFile(const QString& path) {
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(path)});
  QGuiApplication::clipboard()->setMimeData(data);
}

void copy(const QImage& image, double scale) {
  QGuiApplication::clipboard()->setMimeData(
      new PictureMimeData(std::make_shared<EncodedPicture>(image, scale)));
}

}  // namespace tovi::CaptureClipboard
