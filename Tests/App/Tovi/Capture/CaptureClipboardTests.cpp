// The clipboard's contents after a copy of a still, a recording or a bare picture, read
// back in this process.
#include "Tovi/Capture/CaptureClipboard.h"

#include "ExporterTestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

// Each test copies a capture item or a bare image through CaptureClipboard, then inspects the mime
// data this process's clipboard holds. Stills must appear as encoded images, recordings as a file
// URL, and an image that cannot be encoded as nothing. The clipboard is shared by the whole
// process, so a test puts its own contents there first and fetches the mime data after the copy it
// checks.
const QDateTime taken = test::takenAt();
using test::picture;
using test::still;

QStringList clipboardFormats() { return QGuiApplication::clipboard()->mimeData()->formats(); }

TEST(CaptureClipboard, AStillGoesOnTheClipboardAsPngThenTiff) {
  const std::shared_ptr<CaptureItem> item = still(2);
  item->document.crop = Rect(0, 0, 12, 9);
  CaptureClipboard::copy(*item);
  EXPECT_EQ(clipboardFormats(), QStringList({"image/png", "image/tiff"}));
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  for (const char* format : {"image/png", "image/tiff"}) {
    SCOPED_TRACE(format);
    QByteArray bytes = data->data(format);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(12, 9)) << "the edited picture";
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    // The item's scale of 2 stands for 144 dots per inch, and 144 / 0.0254 = 5669.3 per metre. The
    // tolerance of 1 leaves room for rounding in either format.
    EXPECT_NEAR(image.dotsPerMeterX(), 5669, 1) << "144 dots per inch";
  }
}

class CaptureClipboardSaveTest : public test::SaveTest {};

TEST_F(CaptureClipboardSaveTest, TheClipboardOffersTheBytesTheSaveWroteAndKeepsWhatWasCopied) {
  const std::shared_ptr<CaptureItem> item = still(2);
  CaptureClipboard::copy(*item);
  const QString path = saved(item, ImageFormat::png);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(data->data("image/png"), test::readFile(path));
  // An edit after the copy changes later saves, not what is on the clipboard.
  item->document.crop = Rect(0, 0, 12, 9);
  EXPECT_NE(test::readFile(saved(item, ImageFormat::png)), data->data("image/png"));
  // Read after the crop was set: the full 40 by 30 shows the clipboard kept the picture as copied,
  // since one made from the item now would be 12 by 9.
  EXPECT_EQ(QImage::fromData(data->data("image/tiff"), "TIFF").size(), QSize(40, 30));
}

TEST(CaptureClipboard, ARecordingGoesOnTheClipboardAsItsFileAlone) {
  const auto copied = [](CaptureKind kind, bool movie, bool gif) {
    CaptureItem item(kind, picture(), 1, std::nullopt, taken);
    if (movie) item.videoURL = QStringLiteral("/tmp/my clip.mp4");
    if (gif) item.gifURL = QStringLiteral("/tmp/my clip.gif");
    // The item dies when the lambda returns, so the clipboard's contents must not depend on it.
    CaptureClipboard::copy(item);
    return QGuiApplication::clipboard()->mimeData();
  };
  const QMimeData* data = copied(CaptureKind::recording, true, true);
  EXPECT_EQ(data->formats(), QStringList{"text/uri-list"});
  // Checked before the next copied() call, which replaces the contents this pointer was fetched
  // for.
  EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile("/tmp/my clip.mp4")});
  EXPECT_EQ(copied(CaptureKind::gif, true, true)->urls(),
            QList<QUrl>{QUrl::fromLocalFile("/tmp/my clip.gif")});
  // A GIF capture without a GIF file falls back to its movie.
  EXPECT_EQ(copied(CaptureKind::gif, true, false)->urls(),
            QList<QUrl>{QUrl::fromLocalFile("/tmp/my clip.mp4")});
  // A GIF on an item of another kind is not offered: its picture is.
  EXPECT_EQ(copied(CaptureKind::area, false, true)->formats(), QStringList({"image/png", "image/tiff"}));
}

TEST(CaptureClipboard, APictureThatCannotBeEncodedLeavesAnEmptyItem) {
  // Text goes on first, so that empty formats prove the failed copy replaced something.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  CaptureClipboard::copy(QImage(), 1);
  EXPECT_TRUE(clipboardFormats().isEmpty()) << "the old contents are gone";
}

}  // namespace
}  // namespace tovi
