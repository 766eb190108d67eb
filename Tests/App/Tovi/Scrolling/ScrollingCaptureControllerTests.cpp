#include "Tovi/Scrolling/ScrollingCaptureController.h"

#include "Platform/Async.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/InputInjector.h"
#include "Platform/ScreenMap.h"
#include "Platform/X11Grabber.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Scrolling/ScrollBorder.h"
#include "Tovi/Scrolling/ScrollingPanel.h"
#include "ToviKit/Scroll/ScrollStitcher.h"

#include "Support/FakeNotifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>

#include <cstring>

namespace tovi {
namespace {

using namespace std::chrono_literals;

// A tall page whose every row differs from every other, as a long text does.
QImage tallPage(int width, int height) {
  QImage page(width, height, QImage::Format_RGB32);
  QRandomGenerator noise(7);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = 0xff000000 | (noise.generate() & 0xffffff);
  }
  return page;
}

// The first row where the pictures' colours differ (either's end included); -1 when none.
int firstDifferentRow(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  if (x.width() != y.width()) return 0;
  for (int row = 0; row < std::min(x.height(), y.height()); ++row)
    if (std::memcmp(x.constScanLine(row), y.constScanLine(row), std::size_t(x.width()) * 4) != 0) return row;
  return x.height() == y.height() ? -1 : std::min(x.height(), y.height());
}

X11Grabber& noServer() {
  static X11Grabber grabber(nullptr);
  return grabber;
}

// Frames of a tall page seen through an area `size` high, its top at `offset` rows down
// the page; a grab takes `grabTime` on the current clock and fails while `failing`.
class PageGrabber : public ScreenGrabber {
 public:
  PageGrabber(QImage page, QSize size) : ScreenGrabber(noServer()), page_(std::move(page)), size_(size) {}

  QCoro::Task<Result<QImage, CaptureError>> capture(ContentFilter, Rect rect) override {
    ++grabs;
    areas.push_back(rect);
    // The view as it is when the grab begins.
    const QImage frame = page_.copy(0, offset, size_.width(), size_.height());
    const bool fails = failing;
    if (grabTime > Async::Duration::zero()) co_await Async::sleep(grabTime);
    if (fails) co_return CaptureError::failed(QStringLiteral("The screen could not be read."));
    co_return frame;
  }

  int offset = 0;
  bool failing = false;
  Async::Duration grabTime = Async::Duration::zero();
  int grabs = 0;
  std::vector<Rect> areas;

 private:
  QImage page_;
  QSize size_;
};

// Wheel clicks and pointer moves as they would be sent, with the time they went out.
class RecordingInjector : public InputInjector {
 public:
  struct Scroll {
    Point at;
    int clicks;
    Async::TimePoint time;
  };

  bool available() const override { return xtest; }
  void warpPointer(Point pixels) override { warps.push_back(pixels); }
  void scrollDown(Point pixels, int clicks) override {
    scrolls.push_back({pixels, clicks, Async::Clock::current().now()});
  }

  bool xtest = true;
  std::vector<Point> warps;
  std::vector<Scroll> scrolls;
};

// Stops the capture and lets its loops run to their end: grabs under way come back and
// sleeps cut short by the stop return.
void endLoops(ScrollingCaptureController& controller, Async::ManualClock& clock) {
  controller.stop();
  clock.advance(std::chrono::minutes(1));
  QCoreApplication::processEvents();
}

Display primaryDisplay() { return DisplayGeometry::display(QGuiApplication::primaryScreen()); }

// A controller over a 64 x 100 area of a 3000-row page, with everything it delivers and
// reports kept, on a manual clock.
class ScrollingCapture : public ::testing::Test {
 protected:
  static constexpr int width = 64;
  static constexpr int height = 100;

  ScrollingCapture() : page_(tallPage(width, 3000)), grabber(page_, QSize(width, height)) {}
  ~ScrollingCapture() override { endLoops(controller, clock); }

  // Starts on the primary display (whose scale is 1 here) over an area at (40, 30).
  void start(double areaHeight = height, std::optional<Display> display = {}) {
    controller.start(display.value_or(primaryDisplay()), Rect(40, 30, width, areaHeight), {},
                     QStringLiteral("Pager"));
  }
  // The next frame, after the page moved `rows` further.
  void frameAfterScrolling(int rows) {
    grabber.offset += rows;
    clock.advance(ScrollingCaptureController::frameInterval);
  }
  QImage pageRows(int top, int rows) const { return page_.copy(0, top, width, rows); }

  Async::ManualClock clock;
  QImage page_;
  PageGrabber grabber;
  RecordingInjector injector;
  std::vector<std::shared_ptr<CaptureItem>> delivered;
  std::vector<bool> sounds;
  // What the capture told the user: "toast …" and "report <reason>".
  QStringList told;
  test::FakeNotifier notifier{&told};
  ScrollingCaptureController controller{{[this](const std::shared_ptr<CaptureItem>& item, bool playSound) {
                                          delivered.push_back(item);
                                          sounds.push_back(playSound);
                                        }},
                                        notifier,
                                        grabber,
                                        injector};
  ScrollingModel& model = controller.model();
};

TEST_F(ScrollingCapture, EachOutcomeShowsItsStatusAndHeightAndOnlyAddedRowsRenewThePreview) {
  start();
  EXPECT_TRUE(controller.isRunning());
  ASSERT_NE(controller.panel(), nullptr);
  EXPECT_EQ(model.controller(), &controller);
  // The first frame was grabbed at once: the page is that frame, no preview yet.
  EXPECT_EQ(model.status(), "Scroll down slowly…");
  EXPECT_EQ(model.height(), height);
  EXPECT_TRUE(model.preview().isNull());

  frameAfterScrolling(30);
  EXPECT_EQ(model.status(), "Capturing… keep scrolling");
  EXPECT_EQ(model.height(), height + 30);
  EXPECT_EQ(firstDifferentRow(model.preview(), pageRows(0, height + 30)), -1);
  const qint64 preview = model.preview().cacheKey();

  frameAfterScrolling(0);
  EXPECT_EQ(model.status(), "Capturing… keep scrolling");
  EXPECT_EQ(model.height(), height + 30);
  EXPECT_EQ(model.preview().cacheKey(), preview);

  frameAfterScrolling(height + 20);
  EXPECT_EQ(model.status(), "Too fast — scroll back a little and go slower");
  EXPECT_EQ(model.height(), height + 30);
  EXPECT_EQ(model.preview().cacheKey(), preview);

  // Back within reach of the last frame that added rows.
  frameAfterScrolling(-(height + 20) + 40);
  EXPECT_EQ(model.status(), "Capturing… keep scrolling");
  EXPECT_EQ(model.height(), height + 70);
  EXPECT_TRUE(controller.isRunning());
  EXPECT_TRUE(delivered.empty());
}

TEST_F(ScrollingCapture, AGrabEvery110MsAfterTheLastFrameWasDone) {
  grabber.grabTime = 30ms;
  start();
  EXPECT_EQ(grabber.grabs, 1);
  clock.advance(30ms + ScrollingCaptureController::frameInterval - 1ms);
  EXPECT_EQ(grabber.grabs, 1);
  clock.advance(1ms);
  EXPECT_EQ(grabber.grabs, 2);
  EXPECT_EQ(grabber.areas.back(), Rect(40, 30, width, height));
}

TEST_F(ScrollingCapture, ThePanelShowsOnceTheFirstFrameIsIn) {
  // A busy machine: the first grab takes a while. A user scrolls once the panel shows, and
  // the page's top must be in the capture by then.
  grabber.grabTime = 500ms;
  start();
  ASSERT_NE(controller.panel(), nullptr);
  ASSERT_NE(controller.border(), nullptr);
  EXPECT_TRUE(controller.border()->isVisible());
  EXPECT_FALSE(controller.panel()->isVisible());
  clock.advance(500ms);
  EXPECT_TRUE(controller.panel()->isVisible());
  EXPECT_EQ(model.height(), height);
}

TEST_F(ScrollingCapture, AFailedGrabShowsItsReasonAndTheLoopGoesOn) {
  start();
  grabber.failing = true;
  frameAfterScrolling(30);
  EXPECT_EQ(model.status(), "The screen could not be read.");
  EXPECT_EQ(model.height(), height);
  EXPECT_TRUE(controller.isRunning());
  EXPECT_EQ(told, QStringList());

  grabber.failing = false;
  frameAfterScrolling(0);
  EXPECT_EQ(model.status(), "Capturing… keep scrolling");
  EXPECT_EQ(model.height(), height + 30);
}

TEST_F(ScrollingCapture, WithAutoScrollTheFourthUnchangedFrameSinceRowsWereAddedDelivers) {
  start();
  frameAfterScrolling(30);
  controller.toggleAutoScroll();
  ASSERT_TRUE(model.autoScrolling());
  frameAfterScrolling(0);
  frameAfterScrolling(0);
  frameAfterScrolling(height + 20);  // too fast: does not start the count again
  grabber.offset -= height + 20;
  frameAfterScrolling(0);
  EXPECT_TRUE(controller.isRunning());
  EXPECT_TRUE(delivered.empty());

  frameAfterScrolling(0);
  EXPECT_FALSE(controller.isRunning());
  EXPECT_FALSE(model.autoScrolling());
  EXPECT_EQ(controller.panel(), nullptr);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(firstDifferentRow(delivered[0]->original, pageRows(0, height + 30)), -1);
}

TEST_F(ScrollingCapture, UnchangedFramesBeforeAutoScrollWasOnCountToo) {
  start();
  frameAfterScrolling(30);
  frameAfterScrolling(0);
  frameAfterScrolling(0);
  frameAfterScrolling(0);
  EXPECT_TRUE(controller.isRunning());
  controller.toggleAutoScroll();
  frameAfterScrolling(0);
  EXPECT_FALSE(controller.isRunning());
  EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(ScrollingCapture, WithoutAutoScrollAStillPageWaitsForTheUser) {
  start();
  frameAfterScrolling(30);
  for (int i = 0; i < 20; ++i) frameAfterScrolling(0);
  EXPECT_TRUE(controller.isRunning());
  EXPECT_TRUE(delivered.empty());
}

TEST_F(ScrollingCapture, DoneDeliversThePageOnceAtTheDisplaysScaleWithTheShutterSound) {
  start();
  frameAfterScrolling(30);
  frameAfterScrolling(45);
  controller.panel()->doneButton()->click();
  EXPECT_FALSE(controller.isRunning());
  ASSERT_EQ(delivered.size(), 1u);
  const CaptureItem& item = *delivered[0];
  EXPECT_EQ(item.kind, CaptureKind::scrolling);
  EXPECT_EQ(firstDifferentRow(item.original, pageRows(0, height + 75)), -1);
  EXPECT_EQ(item.pixelScale, std::max(1.0, primaryDisplay().scale));
  EXPECT_EQ(item.appName, "Pager");
  EXPECT_EQ(sounds, std::vector<bool>{true});

  // The loop ended with the capture: time going on adds nothing.
  const int grabs = grabber.grabs;
  clock.advance(1s);
  EXPECT_EQ(grabber.grabs, grabs);
  EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(ScrollingCapture, DoneBeforeTheFirstFrameAndCancelDeliverNothing) {
  grabber.grabTime = 50ms;
  start();
  controller.finish();
  clock.advance(1s);
  EXPECT_TRUE(delivered.empty());
  EXPECT_FALSE(controller.isRunning());

  grabber.grabTime = {};
  start();
  frameAfterScrolling(30);
  controller.panel()->cancelButton()->click();
  clock.advance(1s);
  EXPECT_TRUE(delivered.empty());
  EXPECT_FALSE(controller.isRunning());
  EXPECT_EQ(controller.panel(), nullptr);
  EXPECT_EQ(controller.border(), nullptr);
  // The model keeps what it showed last.
  EXPECT_EQ(model.height(), height + 30);
}

// A key pressed while the panel has the keyboard focus.
void press(QWidget* panel, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(panel, &down);
}

TEST_F(ScrollingCapture, ReturnOnThePanelIsDoneAndEscapeIsCancel) {
  start();
  frameAfterScrolling(30);
  ScrollingPanel* panel = controller.panel();
  EXPECT_EQ(panel->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(panel->autoScrollButton()->focusPolicy(), Qt::NoFocus);
  press(panel, Qt::Key_Return);
  EXPECT_FALSE(controller.isRunning());
  EXPECT_EQ(delivered.size(), 1u);

  start();
  frameAfterScrolling(30);
  press(controller.panel(), Qt::Key_Escape);
  EXPECT_FALSE(controller.isRunning());
  EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(ScrollingCapture, AFrameGrabbedForAStoppedCaptureNeverReachesTheNextOne) {
  grabber.grabTime = 50ms;
  start();  // its first grab is under way
  controller.stop();
  grabber.offset = 30;
  start();
  clock.advance(50ms);  // both grabs come back, the stale one first
  EXPECT_EQ(model.status(), "Scroll down slowly…");
  EXPECT_EQ(model.height(), height);
  controller.finish();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(firstDifferentRow(delivered[0]->original, pageRows(30, height)), -1);
}

TEST_F(ScrollingCapture, CallsOutOfTurnChangeNothing) {
  controller.toggleAutoScroll();
  controller.stop();
  controller.finish();
  EXPECT_FALSE(model.autoScrolling());
  EXPECT_TRUE(injector.scrolls.empty());

  start();
  frameAfterScrolling(30);
  // A second start over another area is ignored; the first capture goes on.
  controller.start(primaryDisplay(), Rect(0, 0, width, height), {}, std::nullopt);
  frameAfterScrolling(30);
  EXPECT_EQ(model.height(), height + 60);
  EXPECT_EQ(grabber.areas.back(), Rect(40, 30, width, height));

  controller.stop();
  controller.stop();
  controller.finish();
  controller.toggleAutoScroll();
  clock.advance(1s);
  EXPECT_TRUE(delivered.empty());
  EXPECT_TRUE(injector.scrolls.empty());
  EXPECT_FALSE(model.autoScrolling());
}

TEST_F(ScrollingCapture, ADisplayGoneSinceTheSelectionShowsNoWindowsAndEndsAtItsFirstFailedGrab) {
  Display gone = primaryDisplay();
  gone.id ^= 0x5a5a5a5a;
  grabber.failing = true;
  start(height, gone);
  EXPECT_EQ(controller.panel(), nullptr);
  EXPECT_EQ(controller.border(), nullptr);
  EXPECT_FALSE(controller.isRunning());
  EXPECT_EQ(model.status(), "The screen could not be read.");
  EXPECT_EQ(told, QStringList{"report The screen could not be read."});

  // A new capture starts as usual.
  grabber.failing = false;
  start();
  EXPECT_TRUE(controller.isRunning());
  EXPECT_NE(controller.panel(), nullptr);
}

TEST_F(ScrollingCapture, ADisplayWithoutAScreenStillStitchesAtTwoPixelsAPoint) {
  Display gone = primaryDisplay();
  gone.id ^= 0x5a5a5a5a;
  start(height, gone);
  frameAfterScrolling(30);
  EXPECT_EQ(controller.panel(), nullptr);
  controller.finish();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0]->pixelScale, 2.0);
}

TEST_F(ScrollingCapture, AutoScrollStepsAndWheelClicksFollowTheAreaHeight) {
  struct Case {
    double areaHeight;
    int step;
    int clicks;
  };
  for (const Case& c : {Case{60, 40, 1}, Case{400, 180, 3}, Case{101, 45, 1}}) {
    SCOPED_TRACE(c.areaHeight);
    EXPECT_EQ(ScrollingCaptureController::autoScrollStep(c.areaHeight), c.step);
    injector.scrolls.clear();
    injector.warps.clear();
    start(c.areaHeight);
    // Failed grabs keep the capture going however long the page stands still.
    grabber.failing = true;
    const Async::TimePoint on = clock.now();
    controller.toggleAutoScroll();
    // The pointer goes to the area's centre (root pixels), where the first clicks go at once.
    const Display display = primaryDisplay();
    const Point centre = ScreenMap::toPixels(
        display, {display.frame.minX() + 40 + width / 2.0, display.frame.minY() + 30 + c.areaHeight / 2});
    ASSERT_EQ(injector.warps.size(), 1u);
    EXPECT_EQ(injector.warps[0], centre);
    ASSERT_EQ(injector.scrolls.size(), 1u);
    EXPECT_EQ(injector.scrolls[0].at, centre);
    EXPECT_EQ(injector.scrolls[0].clicks, c.clicks);
    EXPECT_EQ(injector.scrolls[0].time, on);
    clock.advance(ScrollingCaptureController::autoScrollInterval * 3);
    ASSERT_EQ(injector.scrolls.size(), 4u);
    for (std::size_t i = 1; i < injector.scrolls.size(); ++i)
      EXPECT_EQ(injector.scrolls[i].time - injector.scrolls[i - 1].time,
                Async::Duration(ScrollingCaptureController::autoScrollInterval));
    controller.toggleAutoScroll();
    EXPECT_FALSE(model.autoScrolling());
    clock.advance(1s);
    EXPECT_EQ(injector.scrolls.size(), 4u);
    controller.stop();
    grabber.failing = false;
  }
}

TEST_F(ScrollingCapture, TooFastWhileAutoScrollingHalvesTheClicksOfLaterSteps) {
  start(400);
  controller.toggleAutoScroll();
  ASSERT_EQ(injector.scrolls.back().clicks, 3);
  // A jump further than the area: the program scrolls more per click than expected.
  grabber.offset += 500;
  clock.advance(ScrollingCaptureController::frameInterval);
  ASSERT_EQ(model.status(), "Too fast — scroll back a little and go slower");
  clock.advance(ScrollingCaptureController::autoScrollInterval);
  EXPECT_EQ(injector.scrolls.back().clicks, 1);
  grabber.offset += 500;
  clock.advance(ScrollingCaptureController::autoScrollInterval);
  EXPECT_EQ(injector.scrolls.back().clicks, 1);
}

TEST_F(ScrollingCapture, WithoutXTestAToastTellsWhyAndTheCaptureGoesOn) {
  injector.xtest = false;
  start();
  controller.toggleAutoScroll();
  EXPECT_EQ(told,
            QStringList{"toast Auto-scroll is not available | This X server lacks the XTest extension that "
                        "scrolls the page. Scroll by hand instead. | hand.raised.fill | 4"});
  EXPECT_FALSE(model.autoScrolling());
  EXPECT_EQ(controller.panel()->autoScrollButton()->text(), "Auto-scroll");
  EXPECT_TRUE(injector.scrolls.empty());
  frameAfterScrolling(30);
  EXPECT_TRUE(controller.isRunning());
  EXPECT_EQ(model.height(), height + 30);
}

TEST_F(ScrollingCapture, TheDemoShowsThePictureBesideTheAreaAndCapturesNothing) {
  const QImage picture = pageRows(0, 900);
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint origin = screen->geometry().topLeft();
  const std::vector<QWidget*> windows = controller.demo(picture, Rect(100, 50, 300, 400), screen);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0], controller.panel());
  EXPECT_EQ(windows[1], controller.border());
  EXPECT_EQ(windows[0]->geometry(), QRect(origin + QPoint(414, 50), QSize(240, 420)));
  EXPECT_EQ(windows[1]->geometry(), QRect(origin + QPoint(96, 46), QSize(308, 408)));
  EXPECT_EQ(model.preview().cacheKey(), picture.cacheKey());
  EXPECT_EQ(model.height(), 900);
  EXPECT_EQ(model.status(), "Capturing… keep scrolling");
  EXPECT_EQ(model.controller(), &controller);

  clock.advance(1s);
  EXPECT_FALSE(controller.isRunning());
  EXPECT_EQ(grabber.grabs, 0);
  controller.stop();
  EXPECT_EQ(controller.panel(), nullptr);
  EXPECT_EQ(controller.border(), nullptr);
  EXPECT_TRUE(delivered.empty());
}

TEST(ScrollingCaptureLimit, APageReachingTheMaximumLengthIsDeliveredAtOnce) {
  Async::ManualClock clock;
  constexpr int step = 990;
  const QImage page = tallPage(16, ScrollingCaptureController::maxHeight + 2 * step);
  PageGrabber grabber(page, QSize(16, 1000));
  RecordingInjector injector;
  std::vector<std::shared_ptr<CaptureItem>> delivered;
  test::FakeNotifier notifier;
  ScrollingCaptureController controller(
      {[&](const std::shared_ptr<CaptureItem>& item, bool) { delivered.push_back(item); }}, notifier, grabber,
      injector);
  controller.start(primaryDisplay(), Rect(0, 0, 16, 1000), {}, std::nullopt);
  while (controller.isRunning() && controller.model().height() < ScrollingCaptureController::maxHeight) {
    grabber.offset += step;
    clock.advance(ScrollingCaptureController::frameInterval);
  }
  // The last band was cut so that the page ends at the limit exactly; the next frame ends it.
  EXPECT_EQ(controller.model().height(), ScrollingCaptureController::maxHeight);
  EXPECT_TRUE(delivered.empty());
  grabber.offset += step;
  clock.advance(ScrollingCaptureController::frameInterval);
  EXPECT_FALSE(controller.isRunning());
  EXPECT_EQ(controller.model().status(), "Maximum length reached");
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(firstDifferentRow(delivered[0]->original, page.copy(0, 0, 16, ScrollingCaptureController::maxHeight)),
            -1);
  endLoops(controller, clock);
}

}  // namespace
}  // namespace tovi
