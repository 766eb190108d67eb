// Toasts on a real X server with a window manager: placed at the top centre, above other
// windows, never focused, transparent to clicks, replaced by a newer toast and gone after
// their time on the test's clock.
#include "Tovi/Common/Toast.h"

#include "Platform/Async.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/X11Grabber.h"
#include "Support/ReferencePicture.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/ToastView.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace tovi {
namespace {

using namespace std::chrono_literals;

// Another program's window across the top of the screen, holding the X input focus.
class ForeignWindow {
 public:
  ForeignWindow() : c_(xcb_connect(nullptr, nullptr), &xcb_disconnect) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_.get())).data;
    window_ = xcb_generate_id(c_.get());
    const std::uint32_t values[] = {0x28a0dc, XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(c_.get(), XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, screen->width_in_pixels,
                      300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c_.get(), window_);
    xcb_flush(c_.get());
  }

  xcb_window_t id() const { return window_; }
  xcb_window_t focus() const {
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(c_.get(), xcb_get_input_focus(c_.get()), nullptr), &std::free);
    return reply ? reply->focus : XCB_NONE;
  }
  void takeFocus() {
    xcb_set_input_focus(c_.get(), XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    xcb_flush(c_.get());
  }
  // Button presses that reached the window so far.
  int presses() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_.get())) {
      if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) ++presses_;
      std::free(event);
    }
    return presses_;
  }

 private:
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c_;
  xcb_window_t window_ = XCB_NONE;
  int presses_ = 0;
};

bool onScreen(const ToastView* panel) {
  return panel && panel->windowHandle() && panel->windowHandle()->isExposed();
}

TEST(ToastOnX11, ShowsAtTheTopCentreWithoutFocusAndLetsClicksThrough) {
  ScreenGrabber grabber(X11Grabber::application());
  ForeignWindow other;
  ASSERT_TRUE(test::waitUntil([&] {
    const auto managed = test::managedClientWindows();
    return std::find(managed.begin(), managed.end(), other.id()) != managed.end();
  }));
  other.takeFocus();
  ASSERT_TRUE(test::waitUntil([&] { return other.focus() == other.id(); }));

  Async::ManualClock clock;
  Toast::show(QStringLiteral("Copied 7 lines of text"),
              QStringLiteral("Quarterly report draft Send to the design team by Friday"),
              QStringLiteral("text.viewfinder"), 1.8);
  const QPointer<ToastView> panel = Toast::panel();
  ASSERT_TRUE(panel);
  ASSERT_TRUE(test::waitUntil([&] { return onScreen(panel); }));

  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = panel->frameGeometry();
  EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << frame.x() << " in " << area.width();
  EXPECT_EQ(frame.top(), area.top() + Toast::topOffset);
  const auto id = xcb_window_t(panel->winId());
  EXPECT_TRUE(test::overrideRedirect(id));
  const auto managed = test::managedClientWindows();
  EXPECT_EQ(std::find(managed.begin(), managed.end(), id), managed.end());
  // Left out of our own grabs, like every window of ours.
  const auto content = QCoro::waitFor(grabber.content());
  ASSERT_TRUE(content.hasValue());
  const auto leftOut = ScreenGrabber::excludedWindows(content.value(), {}, {});
  EXPECT_TRUE(std::any_of(leftOut.begin(), leftOut.end(),
                          [&](const ShareableWindow& w) { return w.windowID == id; }));

  // On the screen above the other window: the dark panel, its corners cut off.
  QImage shot;
  const QRect around = frame.adjusted(-12, -12, 12, 12);
  ASSERT_TRUE(test::waitUntil([&] {
    shot = QGuiApplication::primaryScreen()
               ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
               .toImage();
    return qBlue(shot.pixel(16, frame.height() / 2 + 12)) < 100;
  })) << "the toast never showed on the screen";
  EXPECT_TRUE(test::matchesReferencePicture(shot, QStringLiteral("toast-on-screen")));
  EXPECT_EQ(shot.pixel(13, 13), qRgb(0x28, 0xa0, 0xdc));
  EXPECT_EQ(shot.pixel(4, 40), qRgb(0x28, 0xa0, 0xdc));

  // Clicks go to the window below; the focus stays where it was.
  test::click(frame.center());
  EXPECT_TRUE(test::waitUntil([&] { return other.presses() == 1; }));
  EXPECT_EQ(other.focus(), other.id());
  EXPECT_FALSE(panel->isActiveWindow());

  // Still there just before its time is up, gone after it.
  clock.advance(1790ms);
  test::waitUntil([] { return false; }, 400);
  EXPECT_EQ(Toast::panel(), panel);
  clock.advance(10ms);
  EXPECT_TRUE(test::waitUntil([&] { return !panel; }));
  EXPECT_EQ(Toast::panel(), nullptr);
}

TEST(ToastOnX11, ANewToastReplacesTheOneShowing) {
  Async::ManualClock clock;
  Toast::show(QStringLiteral("Recording GIF…"), std::nullopt, QStringLiteral("film"), 3);
  const QPointer<ToastView> first = Toast::panel();
  ASSERT_TRUE(test::waitUntil([&] { return onScreen(first); }));

  clock.advance(100ms);
  Toast::show(QStringLiteral("Saved"), QStringLiteral("Pictavo Screenshot.png"),
              QStringLiteral("checkmark.circle.fill"), 1.8);
  // The first is off the screen at once.
  EXPECT_FALSE(first);
  const QPointer<ToastView> second = Toast::panel();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->title(), QStringLiteral("Saved"));
  ASSERT_TRUE(test::waitUntil([&] { return onScreen(second); }));

  // The first toast's time runs out; the second stays.
  clock.advance(2900ms - 100ms);
  test::waitUntil([] { return false; }, 400);
  EXPECT_EQ(Toast::panel(), second);
  clock.advance(100ms);
  EXPECT_TRUE(test::waitUntil([&] { return !second; }));
}

TEST(ToastOnX11, NoTimeMeansItFadesOutAtOnce) {
  for (const double seconds : {0.0, -4.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(seconds);
    Async::ManualClock clock;
    Toast::show(QStringLiteral("Couldn't capture"), std::nullopt,
                QStringLiteral("exclamationmark.triangle.fill"), seconds);
    const QPointer<ToastView> panel = Toast::panel();
    ASSERT_TRUE(panel);
    clock.advance(0ms);
    EXPECT_TRUE(test::waitUntil([&] { return !panel; }));
  }
}

// A progress toast goes when its work ends, long before its time; a toast that replaced
// it stays.
TEST(ToastOnX11, HidingAProgressToastTakesOnlyThatOneOff) {
  Async::ManualClock clock;
  const QString making = QStringLiteral("Making the GIF…");
  Toast::show(making, std::nullopt, QStringLiteral("photo.stack"), 30);
  const QPointer<ToastView> progress = Toast::panel();
  ASSERT_TRUE(test::waitUntil([&] { return onScreen(progress); }));
  Toast::hide(QStringLiteral("Saved"));
  clock.advance(0ms);
  test::waitUntil([] { return false; }, 400);
  EXPECT_EQ(Toast::panel(), progress) << "another title leaves it";
  Toast::hide(making);
  clock.advance(0ms);
  EXPECT_TRUE(test::waitUntil([&] { return !progress; })) << "gone without its 30 seconds passing";

  Toast::show(QStringLiteral("Saved"), std::nullopt, QStringLiteral("checkmark.circle.fill"), 1.8);
  const QPointer<ToastView> saved = Toast::panel();
  Toast::hide(making);
  clock.advance(0ms);
  test::waitUntil([] { return false; }, 400);
  EXPECT_EQ(Toast::panel(), saved);
}

}  // namespace
}  // namespace tovi
