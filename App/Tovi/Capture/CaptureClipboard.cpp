#include "Tovi/Capture/CaptureClipboard.h"

#include "Platform/ClipboardOwner.h"
#include "Tovi/Capture/PictureMimeData.h"
#include "Tovi/Common/Notifier.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace tovi::CaptureClipboard {

namespace {

// Qt keeps the data whether or not the server made this process the owner. Off X11 the
// clipboard is Qt's own.
bool put(QMimeData* data) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setMimeData(data);
  return ClipboardOwner::isThisProcess().value_or(clipboard->mimeData() == data);
}

}  // namespace

bool copy(const CaptureItem& item) {
  if (item.isVideo()) {
    // Unlike saving, a GIF of any other kind of item is not offered.
    const bool gif = item.kind == CaptureKind::gif;
    if (const std::optional<QString> file = gif && item.gifURL ? item.gifURL : item.videoURL) return copyFile(*file);
  }
  return put(new PictureMimeData(item.encodedPicture()));
}

bool copyFile(const QString& path) {
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(path)});
  return put(data);
}

bool holdsFile(const QString& path) {
  // Another program's clipboard is not read: that would wait for it to answer.
  if (!ClipboardOwner::isThisProcess().value_or(true)) return false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->urls() == QList<QUrl>{QUrl::fromLocalFile(path)};
}

bool copy(const QImage& image, double scale) {
  return put(new PictureMimeData(std::make_shared<EncodedPicture>(image, scale)));
}

bool copyText(const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  return put(data);
}

void toastNotCopied(Notifier& notifier) {
  notifier.toast(
      QCoreApplication::translate("CaptureClipboard", "Couldn't copy to the clipboard"),
      QCoreApplication::translate("CaptureClipboard", "Another program kept the clipboard. Try again."),
      QStringLiteral("exclamationmark.triangle.fill"), 3);
}

}  // namespace tovi::CaptureClipboard
