// The countdown panel on a real X server with a window manager: on top, untracked and
// transparent to clicks, and gone with what it covered drawn again when it returns.
#include "Tovi/Capture/Countdown.h"

#include "Platform/Async.h"
#include "Platform/SystemSound.h"
#include "Platform/X11Grabber.h"
#include "Tovi/Capture/CountdownView.h"

#include "Support/LatePainter.h"
#include "Support/ReferencePicture.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>

namespace tovi {
namespace {

using namespace std::chrono_literals;

// A window that fills the screen below the panel and counts the clicks it gets.
class ClickTarget : public QWidget {
 public:
  ClickTarget() {
    setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    setGeometry(QGuiApplication::primaryScreen()->geometry());
    setStyleSheet(QStringLiteral("background: rgb(40, 160, 220)"));
  }
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(CountdownOnX11, FloatsAboveOtherWindowsUntrackedAndLetsClicksThrough) {
  SystemSound::setPlayer([](const QString&) {});
  ClickTarget target;
  target.show();
  ASSERT_TRUE(test::waitUntil([&] { return target.windowHandle()->isExposed(); }));

  Async::ManualClock clock;
  auto task = Countdown::run(2);
  CountdownView* panel = Countdown::panel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); }));
  QCoreApplication::processEvents();
  const auto id = xcb_window_t(panel->winId());
  EXPECT_TRUE(test::overrideRedirect(id));
  const auto managed = test::managedClientWindows();
  EXPECT_EQ(std::find(managed.begin(), managed.end(), id), managed.end());

  // On the screen: the dark square over the blue window, the corners cut off (no black
  // corners without a compositor).
  const QRect frame = panel->geometry();
  QImage shot;
  ASSERT_TRUE(test::waitUntil([&] {
    shot =
        QGuiApplication::primaryScreen()->grabWindow(0, frame.x() - 10, frame.y() - 10, 170, 170).toImage();
    return qBlue(shot.pixel(20, 85)) < 100;
  })) << "the panel never showed on the screen";
  EXPECT_TRUE(test::matchesReferencePicture(shot, QStringLiteral("countdown-on-screen")));
  EXPECT_EQ(shot.pixel(11, 11), qRgb(40, 160, 220));
  EXPECT_EQ(shot.pixel(5, 85), qRgb(40, 160, 220));

  test::click(frame.center());
  EXPECT_TRUE(test::waitUntil([&] { return target.presses == 1; }));

  clock.advance(3s);
  // The window below has drawn itself again where the panel was.
  EXPECT_TRUE(test::waitUntil([&] { return task.isReady(); }));
  EXPECT_EQ(Countdown::panel(), nullptr);
  SystemSound::setPlayer({});
}

// Callers grab the screen the moment the countdown returns: by then the program whose
// window the panel covered has drawn that part again, however late it draws.
TEST(CountdownOnX11, ReturnsOnceWhatThePanelCoveredIsDrawnAgain) {
  SystemSound::setPlayer([](const QString&) {});
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QCursor::setPos(screen.center());
  const QRect under(screen.center() - QPoint(200, 150), QSize(400, 300));
  const QImage stripes = test::LatePainter::stripes(under.size());
  // Later than any short pause would cover.
  test::LatePainter painter(Rect::fromQRectF(QRectF(under)), stripes, 0x808080, 400ms);
  const auto shown = [&] {
    const Result<QImage, CaptureError> shot = X11Grabber::application().grab(Rect::fromQRectF(QRectF(under)));
    return shot.hasValue() ? shot.value() : QImage();
  };
  ASSERT_TRUE(test::waitUntil([&] { return painter.drawings() == 1 && test::samePixels(shown(), stripes); }));

  Async::ManualClock clock;
  auto task = Countdown::run(1);
  const CountdownView* panel = Countdown::panel();
  ASSERT_NE(panel, nullptr);
  const QRect frame = panel->geometry();
  ASSERT_TRUE(under.contains(frame));
  // The panel's dark square over the stripes, each of which has a bright channel.
  const QPoint inside = QPoint(frame.left() + 10, frame.center().y()) - under.topLeft();
  ASSERT_TRUE(test::waitUntil([&] {
    const QImage now = shown();
    if (now.isNull()) return false;
    const QRgb seen = now.pixel(inside);
    return qRed(seen) < 100 && qGreen(seen) < 100 && qBlue(seen) < 100;
  })) << "the panel never showed on the screen";

  clock.advance(1s);
  ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
  EXPECT_TRUE(test::samePixels(shown(), stripes));
  EXPECT_EQ(painter.drawings(), 2);
  SystemSound::setPlayer({});
}

}  // namespace
}  // namespace tovi
