// The built application on the shared X server with a temporary configuration, driven as
// a user would: a hot key through XTest opens the overlay, a drag (or a click in window
// mode) over another program's window of one colour captures it, and the capture lands in
// the save folder under the templated name and on the clipboard. With automatic redaction
// on, an e-mail address in another program's window arrives pixelated in both.
#include "Platform/DefaultsStore.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Hotkeys/HotkeyAction.h"
#include "ToviKit/Hotkeys/KeyCombo.h"
#include "ToviKit/Text/TextRecognizer.h"

#include "Support/PictavoProcess.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <X11/keysym.h>

#include <memory>

namespace tovi {
namespace {

constexpr std::uint32_t colour = 0x3CA05A;
const Rect windowFrame{200, 150, 400, 260};

// Alt+Shift with a function key: combinations no other test on the server holds.
constexpr KeyCombo areaKey{98, KeyCombo::option | KeyCombo::shift};       // F7
constexpr KeyCombo areaCopyKey{100, KeyCombo::option | KeyCombo::shift};  // F8
constexpr KeyCombo windowKey{101, KeyCombo::option | KeyCombo::shift};    // F9

// How many pixels of `image` have exactly `rgb`.
int pixelsOf(const QImage& image, std::uint32_t rgb) {
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x) count += (pixels.pixel(x, y) & 0xFFFFFF) == rgb;
  return count;
}

// The PNG on the clipboard, read as another program would.
QImage clipboardPNG() {
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"),
              {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
               QStringLiteral("image/png"), QStringLiteral("-o")});
  if (!xclip.waitForFinished(test::eventBound) || xclip.exitCode() != 0) return {};
  return QImage::fromData(xclip.readAllStandardOutput(), "PNG");
}

class CaptureOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(QDir().mkpath(runtimeFolder()));
    QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir().mkpath(saveFolder()));
    {
      qputenv(DefaultsStore::directoryVariable,
              QFile::encodeName(home_.filePath(QStringLiteral("config/org.pictavo.Pictavo"))));
      Preferences prefs(DefaultsStore::standard());
      qunsetenv(DefaultsStore::directoryVariable);
      prefs.setOnboardingDone(true);
      prefs.defaults().set(QStringLiteral("lastSeenVersion"), QStringLiteral("1.0"));
      prefs.setSaveFolderChosen(saveFolder());
      prefs.setFileNameTemplate(QStringLiteral("Shot {n} {w}x{h}"));
      prefs.setFileCounter(0);
      prefs.setPlaySound(false);
      prefs.setCombo(areaKey, HotkeyAction::captureArea);
      prefs.setCombo(areaCopyKey, HotkeyAction::captureAreaToClipboard);
      prefs.setCombo(windowKey, HotkeyAction::captureWindow);
      prefs.setAutoRedact(autoRedact_);
      prefs.setAfterEditor(afterEditor_);
    }
    window_ = picture_.isNull() ? client_.show(windowFrame, colour, "Colours")
                                : client_.showPicture(windowFrame, picture_, "Letter");
    test::startPictavo(process_, home_.filePath(QStringLiteral("config")), runtimeFolder(),
                       {QStringLiteral("--launched-at-login")});
    ASSERT_TRUE(process_.waitForStarted());
    ASSERT_TRUE(test::waitUntil(
        [&] { return QFile::exists(runtimeFolder() + QStringLiteral("/org.pictavo.Pictavo.instance")); }));
  }
  void TearDown() override {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
    client_.destroy(window_);
  }

  QString runtimeFolder() const { return home_.filePath(QStringLiteral("runtime")); }
  QString saveFolder() const { return home_.filePath(QStringLiteral("shots")); }
  QStringList savedFiles() const { return QDir(saveFolder()).entryList(QDir::Files, QDir::Name); }

  // The window's frame on the screen as the window manager placed it (root pixels).
  QRect placed() const {
    xcb_connection_t* c = client_.connection();
    auto* reply = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window_, client_.root(), 0, 0), nullptr);
    const QRect r =
        reply ? QRect(reply->dst_x, reply->dst_y, int(windowFrame.size.width), int(windowFrame.size.height))
              : QRect();
    std::free(reply);
    return r;
  }

  bool overlayShown() const { return client_.showsFullScreenWindowOf(process_.processId()); }

  void openOverlay(std::uint32_t keysym) {
    ASSERT_TRUE(client_.openOverlay(process_.processId(), keysym, {XK_Alt_L, XK_Shift_L}))
        << "the overlay never opened";
  }

  // Set by a fixture of its own before SetUp: the automatic redaction, opening the editor
  // after a capture, and what the other program's window shows in place of its one colour.
  bool autoRedact_ = false;
  bool afterEditor_ = false;
  QImage picture_;

  QTemporaryDir home_;
  test::RawClient client_;
  xcb_window_t window_ = 0;
  QProcess process_;
};

// One application for the three commands: the hot keys are the server's, one holder each.
TEST_F(CaptureOnX11, AreaClipboardAndWindowCapturesReachTheSaveFolderAndTheClipboard) {
  ASSERT_TRUE(test::waitUntil([&] { return placed().isValid(); }));
  {
    SCOPED_TRACE("area");
    openOverlay(XK_F7);
    const QPoint from = placed().topLeft() + QPoint(40, 60);
    test::drag(from, from + QPoint(120, 80));
    ASSERT_TRUE(test::waitUntil([&] { return !savedFiles().isEmpty(); }));
    EXPECT_EQ(savedFiles(), QStringList{QStringLiteral("Shot 001 120x80.png")});
    const QImage saved =
        QImage(saveFolder() + QStringLiteral("/Shot 001 120x80.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), QSize(120, 80));
    EXPECT_EQ(pixelsOf(saved, colour), 120 * 80);
    EXPECT_TRUE(
        test::waitUntil([&] { return clipboardPNG().convertToFormat(QImage::Format_RGB32) == saved; }));
    ASSERT_TRUE(test::waitUntil([&] { return !overlayShown(); }));
  }
  {
    SCOPED_TRACE("area to the clipboard");
    openOverlay(XK_F8);
    const QPoint from = placed().topLeft() + QPoint(30, 30);
    test::drag(from, from + QPoint(90, 50));
    QImage copied;
    ASSERT_TRUE(test::waitUntil([&] {
      copied = clipboardPNG();
      return copied.size() == QSize(90, 50);
    }));
    EXPECT_EQ(pixelsOf(copied, colour), 90 * 50);
    // The save preference is on, and nothing is saved all the same.
    test::waitUntil([] { return false; }, 500);
    EXPECT_EQ(savedFiles().size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !overlayShown(); }));
  }
  {
    SCOPED_TRACE("window");
    openOverlay(XK_F9);
    test::click(placed().center());
    ASSERT_TRUE(test::waitUntil([&] { return savedFiles().size() == 2; }));
    const QString name = savedFiles().filter(QStringLiteral("Shot 002 ")).value(0);
    const QImage saved = QImage(saveFolder() + QLatin1Char('/') + name).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(saved.isNull()) << name.toStdString();
    EXPECT_EQ(name, QStringLiteral("Shot 002 %1x%2.png").arg(saved.width()).arg(saved.height()));
    // The whole window with its frame: every pixel of its contents, and only those of that colour.
    EXPECT_GE(saved.width(), 400);
    EXPECT_GE(saved.height(), 260);
    EXPECT_EQ(pixelsOf(saved, colour), 400 * 260);
    EXPECT_TRUE(
        test::waitUntil([&] { return clipboardPNG().convertToFormat(QImage::Format_RGB32) == saved; }));
  }
}

class EditorAfterCaptureOnX11 : public CaptureOnX11 {
 protected:
  EditorAfterCaptureOnX11() { afterEditor_ = true; }
};

TEST_F(EditorAfterCaptureOnX11, TheCaptureOpensInAnEditorThatSavesAndClosesWithTheKeys) {
  ASSERT_TRUE(test::waitUntil([&] { return placed().isValid(); }));
  openOverlay(XK_F7);
  const QPoint from = placed().topLeft() + QPoint(40, 60);
  test::drag(from, from + QPoint(120, 80));
  ASSERT_TRUE(test::waitUntil([&] { return !savedFiles().isEmpty(); }));
  ASSERT_EQ(savedFiles(), QStringList{QStringLiteral("Shot 001 120x80.png")});

  // The editor, titled with the saved file's base name.
  const QString title = QStringLiteral("Shot 001 120x80");
  QString window;
  ASSERT_TRUE(test::waitUntil([&] {
    const QStringList found = test::windowsTitled(title);
    window = found.value(0);
    return found.size() == 1;
  }));
  test::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});

  // Saving again rewrites the capture's own file rather than making a copy.
  const QString saved = saveFolder() + QStringLiteral("/Shot 001 120x80.png");
  const auto written = [&] {
    struct stat info {};
    ::stat(QFile::encodeName(saved).constData(), &info);
    return std::pair(info.st_ino, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec);
  };
  const auto before = written();
  test::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")});
  ASSERT_TRUE(test::waitUntil([&] { return written() != before; }));
  EXPECT_EQ(savedFiles(), QStringList{QStringLiteral("Shot 001 120x80.png")});
  const QImage again(saved);
  EXPECT_EQ(again.size(), QSize(120, 80));
  EXPECT_EQ(pixelsOf(again, colour), 120 * 80);

  test::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")});
  EXPECT_TRUE(test::waitUntil([&] { return test::windowsTitled(title).isEmpty(); }));
  // Still running: the hot key opens the overlay again.
  openOverlay(XK_F7);
  EXPECT_EQ(process_.state(), QProcess::Running);
  test::typeKey(XK_Escape);
  EXPECT_TRUE(test::waitUntil([&] { return !overlayShown(); }));
}

// A letter with an e-mail address in large type, the size of the window.
QImage letter() {
  QImage image(int(windowFrame.size.width), int(windowFrame.size.height), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(30);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(20, 80), QStringLiteral("Support desk"));
  painter.drawText(QPoint(20, 170), QStringLiteral("jane.doe@example.org"));
  return image;
}

QString textOf(const QImage& image) {
  const auto outcome = TextRecognizer::recognizeSynchronously(image, false, {}, false);
  return outcome ? outcome->text() : QStringLiteral("<unreadable>");
}

class RedactorOnX11 : public CaptureOnX11 {
 protected:
  RedactorOnX11() {
    autoRedact_ = true;
    picture_ = letter();
  }
};

TEST_F(RedactorOnX11, AnAreaCaptureReachesTheFolderAndTheClipboardWithTheAddressPixelated) {
  ASSERT_TRUE(test::waitUntil([&] { return placed().isValid(); }));
  openOverlay(XK_F7);
  const QRect area(placed().topLeft() + QPoint(10, 10), QSize(380, 240));
  test::drag(area.topLeft(), area.bottomRight() + QPoint(1, 1));
  // The address is read before the capture is copied or saved.
  ASSERT_TRUE(test::waitUntil([&] { return !savedFiles().isEmpty(); }));
  ASSERT_EQ(savedFiles(), QStringList{QStringLiteral("Shot 001 380x240.png")});
  const QImage saved =
      QImage(saveFolder() + QStringLiteral("/Shot 001 380x240.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(saved.size(), area.size());

  const QString onScreen = textOf(client_.grab(area));
  EXPECT_TRUE(onScreen.contains(QStringLiteral("jane.doe@example.org"))) << onScreen.toStdString();
  const QString inFile = textOf(saved);
  EXPECT_FALSE(inFile.contains(QStringLiteral("example"))) << inFile.toStdString();
  EXPECT_TRUE(inFile.contains(QStringLiteral("Support desk"))) << "only the address is hidden";
  EXPECT_TRUE(test::waitUntil([&] { return clipboardPNG().convertToFormat(QImage::Format_RGB32) == saved; }));
}

}  // namespace
}  // namespace tovi
