// What another program finds on the X clipboard after a copy, read with xclip while this
// process (the owner: there is no clipboard manager) keeps serving it.
#include "Tovi/Capture/CaptureClipboard.h"

#include "Support/X11Helpers.h"

#include <QDateTime>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

// The targets every owner offers, whatever it holds.
const QStringList selectionTargets = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"};

// The clipboard's contents for `target` as another process reads them.
QByteArray readAs(const QString& target) {
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", target, "-o"});
  // The event loop runs meanwhile, so this process answers xclip's requests.
  const bool done = test::waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 20000);
  EXPECT_TRUE(done) << "xclip did not finish";
  EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
  return xclip.readAllStandardOutput();
}

// The targets offered beyond the ones every owner has.
QStringList contentTargets() {
  QStringList targets =
      QString::fromLatin1(readAs(QStringLiteral("TARGETS"))).split('\n', Qt::SkipEmptyParts);
  targets.removeIf([](const QString& t) { return selectionTargets.contains(t); });
  return targets;
}

std::shared_ptr<CaptureItem> item(CaptureKind kind) {
  QImage image(24, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::darkCyan);
  image.setPixelColor(0, 0, Qt::red);
  return std::make_shared<CaptureItem>(kind, image, 2, std::nullopt, QDateTime::currentDateTime());
}

TEST(CaptureClipboardX11, AnotherProgramFindsPngAndTiffOnly) {
  CaptureClipboard::copy(*item(CaptureKind::area));
  EXPECT_EQ(contentTargets(), QStringList({"image/png", "image/tiff"}));
  for (const char* format : {"PNG", "TIFF"}) {
    SCOPED_TRACE(format);
    const QImage image =
        QImage::fromData(readAs(QStringLiteral("image/") + QString::fromLatin1(format).toLower()), format);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(24, 16));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::darkCyan));
  }
}

TEST(CaptureClipboardX11, AnotherProgramFindsARecordingAsItsFileUrl) {
  const std::shared_ptr<CaptureItem> recording = item(CaptureKind::recording);
  recording->videoURL = QStringLiteral("/tmp/my clip.mp4");
  CaptureClipboard::copy(*recording);
  // Qt's X11 side offers the URL list in its two other usual spellings too; no picture.
  EXPECT_EQ(contentTargets(), QStringList({"text/uri-list", "text/x-moz-url", "text/plain"}));
  EXPECT_EQ(readAs(QStringLiteral("text/uri-list")).trimmed(), "file:///tmp/my%20clip.mp4");
}

}  // namespace
}  // namespace tovi
