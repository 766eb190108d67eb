// What another program finds on the X clipboard after a copy, read with xclip while this
// process (the owner: there is no clipboard manager) keeps serving it; and copies after a
// file was dropped on another program, as a file manager takes it.
#include "Tovi/Capture/CaptureClipboard.h"

#include "Platform/ClipboardOwner.h"
#include "Platform/SelectionTimeGuard.h"
#include "Platform/X11.h"
#include "Support/ChildProcess.h"
#include "Support/X11Helpers.h"

#include <QDateTime>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimeZone>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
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
  const bool done = test::waitUntil([&] { return xclip.state() == QProcess::NotRunning; });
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

// The window that owns the clipboard, as the server says.
xcb_window_t clipboardOwner() {
  xcb_connection_t* c = X11::applicationConnection();
  const xcb_atom_t clipboard = X11::atoms(c, {"CLIPBOARD"}).front();
  const X11::Reply<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
  return reply ? reply->owner : xcb_window_t(XCB_NONE);
}

// A window of this process that drags one file out when pressed, moving the pointer on
// along `path` and letting go once `arrived` holds, as a hand would.
class FileDragSource : public QWidget {
 public:
  FileDragSource(QString file, std::vector<QPoint> path, std::function<bool()> arrived)
      : file_(std::move(file)), path_(std::move(path)), arrived_(std::move(arrived)) {
    setWindowFlags(Qt::Window | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
  }
  std::optional<Qt::DropAction> action;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file_)});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The moves come while the drag runs its own event loop.
    QTimer::singleShot(0, this, [this] {
      test::moveThrough(path_, 40);
      EXPECT_TRUE(test::waitUntil(arrived_)) << "the drag did not reach the target";
      test::release();
    });
    action = drag->exec(Qt::CopyAction);
  }

 private:
  QString file_;
  std::vector<QPoint> path_;
  std::function<bool()> arrived_;
};

// Drops a file of this process on a file manager's window (another program), then lets a
// second program copy text, which it keeps serving until the fixture goes.
class DropThenAnotherCopy : public ::testing::Test {
 protected:
  void dropAndLetAnotherProgramCopy() {
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("capture.png"));
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(file));

    test::endWithTheTest(target);
    target.start(QStringLiteral(PICTAVO_XDND_TARGET), {"900", "100", "400", "400"});
    ASSERT_TRUE(test::waitUntil([&] { return target.canReadLine(); })) << "no drop target";
    ASSERT_EQ(target.readLine().trimmed(), "ready");

    FileDragSource source(file, {QPoint(215, 180), QPoint(400, 200), QPoint(950, 200), QPoint(1100, 300),
                                 QPoint(1110, 310), QPoint(1120, 320)},
                          [&] { return target.canReadLine() && target.readLine().trimmed() == "over"; });
    source.setGeometry(100, 100, 200, 150);
    source.show();
    ASSERT_TRUE(test::waitUntil([&] { return source.windowHandle() && source.windowHandle()->isExposed(); }));
    test::press(QPoint(200, 175));
    ASSERT_TRUE(test::waitUntil([&] { return source.action.has_value(); })) << "the drag did not end";
    EXPECT_EQ(*source.action, Qt::CopyAction);
    ASSERT_TRUE(test::waitUntil([&] { return target.canReadLine(); })) << "nothing dropped";
    EXPECT_EQ(target.readLine().trimmed(), "dropped " + QUrl::fromLocalFile(file).toEncoded());

    // -quiet keeps xclip in the foreground, serving its text until another owner comes.
    test::endWithTheTest(other);
    other.start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-i"});
    ASSERT_TRUE(other.waitForStarted());
    other.write("their text");
    other.closeWriteChannel();
    ASSERT_TRUE(test::waitUntil([] { return clipboardOwner() != XCB_NONE && !*ClipboardOwner::isThisProcess(); }));
    EXPECT_EQ(readAs(QStringLiteral("UTF8_STRING")), "their text");
  }
  void TearDown() override {
    for (QProcess* p : {&target, &other}) {
      p->kill();
      p->waitForFinished();
    }
  }

  QTemporaryDir dir;
  QProcess target;
  QProcess other;
};

TEST_F(DropThenAnotherCopy, EveryCopyTakesAgain) {
  const SelectionTimeGuard guard;
  dropAndLetAnotherProgramCopy();
  EXPECT_TRUE(CaptureClipboard::copy(*item(CaptureKind::area)));
  EXPECT_EQ(contentTargets(), QStringList({"image/png", "image/tiff"}));
  EXPECT_TRUE(CaptureClipboard::copyText(QStringLiteral("our text")));
  EXPECT_EQ(readAs(QStringLiteral("UTF8_STRING")), "our text");
}

TEST_F(DropThenAnotherCopy, WithoutTheGuardACopyThatDidNotTakeSaysSo) {
  // Qt took the drop target's clock as its own: the server ignores this process's claims.
  dropAndLetAnotherProgramCopy();
  EXPECT_FALSE(CaptureClipboard::copy(*item(CaptureKind::area)));
  EXPECT_FALSE(CaptureClipboard::copyText(QStringLiteral("our text")));
  EXPECT_EQ(readAs(QStringLiteral("UTF8_STRING")), "their text");
}

}  // namespace
}  // namespace tovi
