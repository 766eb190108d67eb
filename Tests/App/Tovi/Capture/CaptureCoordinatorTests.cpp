// The capture coordinator over a scripted screen: every call it makes is written to a log
// ("grab 1 whole after 0ms", "deliver sound=1 clipboard=0") that the tests compare.
#include "Tovi/Capture/CaptureCoordinator.h"

#include "Platform/Async.h"
#include "Platform/DisplayGeometry.h"
#include "Tovi/Application.h"
#include "Tovi/Capture/CaptureSettings.h"
#include "Tovi/Capture/Recorder.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"

#include "SelectionTestSupport.h"
#include "Support/FakeCaptureActions.h"
#include "Support/FakeNotifier.h"
#include "Support/ScratchPreferences.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <set>

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Action = SelectionAction;
using Outcome = SelectionOutcome;

// Drives a CaptureCoordinator whose screen, follow-up and recorder are the test fixture itself,
// and compares the log of the calls it receives. A command lists the content, grabs displays and
// may open a FakeSelection; the test ends that selection with an outcome, and the picture then
// travels on to an item, text recognition, a pin or a delivery. Time comes from a manual clock, so
// a capture moves on when settle() or a test's own loop turns the event loop and advances that
// clock. The last test instead asks a real Application for its screen values.
QString text(const Rect& r) {
  return QStringLiteral("%1,%2,%3,%4").arg(r.origin.x).arg(r.origin.y).arg(r.width()).arg(r.height());
}

// The table is indexed by the enumerator's value, so its order must follow the declaration of
// SelectionPurpose, and a purpose added there needs its name here.
QString name(SelectionPurpose purpose) {
  static const char* names[] = {"screenshot", "text", "allInOne", "record", "scroll"};
  return QString::fromLatin1(names[static_cast<int>(purpose)]);
}

// Indexed by value like the purposes above: the order must match the declaration of CaptureKind,
// or the log names the wrong kind.
QString name(CaptureKind kind) {
  static const char* names[] = {"area", "window", "screen", "scrolling", "text", "recording", "gif"};
  return QString::fromLatin1(names[static_cast<int>(kind)]);
}

// Two displays: 1 at twice the density, 2 beside it at one; one window of "editor" on 1
// (its class is "Editor-bin"; "editor" is the name the desktop shows).
ShareableContent twoDisplays() {
  ShareableContent content;
  // The displays touch in both units: display 2 begins at 1512 points, which at display 1's scale
  // of 2 is pixel 3024.
  content.displays = {{1, QStringLiteral("A"), {0, 0, 1512, 982}, {0, 0, 3024, 1964}, 2},
                      {2, QStringLiteral("B"), {1512, 0, 1920, 1080}, {3024, 0, 1920, 1080}, 1}};
  ShareableWindow window;
  // Outcomes in the tests name window 7 for one that is still listed and 99 for one that has gone.
  window.windowID = 7;
  window.frame = {100, 100, 400, 300};
  window.owningApplication = ShareableApplication{42, QStringLiteral("Editor-bin"), QStringLiteral("editor")};
  content.windows = {window};
  content.applications = {*window.owningApplication};
  return content;
}

// Stands in for the overlay. It shows nothing and waits until the test, or the coordinator when it
// cancels, calls finish(), which hands the outcome to the coordinator's completion.
class FakeSelection : public CaptureCoordinator::Selection {
 public:
  FakeSelection(QStringList& log, CaptureCoordinator::Completion completion)
      : log_(log), completion_(std::move(completion)) {}
  void begin() override { log_ << QStringLiteral("begin"); }
  void finish(const SelectionOutcome& outcome) override {
    // Only the first outcome counts, so the completion runs at most once however often finish() is
    // called.
    if (finished_) return;
    // Set before the completion runs, so that a finish() called from inside it is ignored too.
    finished_ = true;
    // The other outcomes are not logged here: they show in what the coordinator does next.
    if (std::holds_alternative<Outcome::Cancelled>(outcome.value)) log_ << QStringLiteral("finish cancelled");
    completion_(outcome);
  }

 private:
  QStringList& log_;
  CaptureCoordinator::Completion completion_;
  bool finished_ = false;
};

// The test is the coordinator's screen, follow-up and recorder: it answers from its fields
// and notes every call in the log.
class CaptureCoordinatorTest : public ::testing::Test,
                               public CaptureCoordinator::Screen,
                               public CaptureCoordinator::FollowUp,
                               public Recorder {
 public:
  void SetUp() override { coordinator_ = make(); }
  void TearDown() override {
    // An open selection would leave its capture waiting for an outcome. It is cancelled first, and
    // settle() then lets the sleeping coroutines finish while the fixture they use still exists.
    if (coordinator_ && coordinator_->isSelecting()) selection_->finish(Outcome::Cancelled{});
    settle();
    // Reset by hand, because the fields declared after coordinator_ are destroyed before it, while
    // it still holds references to this fixture.
    coordinator_.reset();
  }

  // Its frame holds the test, not the closure that started it: it may outlive the coordinator.
  QCoro::Task<> countdown(int seconds) {
    log << QStringLiteral("countdown %1").arg(seconds);
    co_await Async::sleep(std::chrono::seconds(seconds));
    // The wait of a following grab counts from the end of the countdown, so "after 0ms" means that
    // the coordinator added no delay of its own.
    mark_ = clock.now();
  }

  // Builds a coordinator wired to this fixture. It is a method of its own because a test that
  // destroys the coordinator needs a fresh one for its next pass.
  std::unique_ptr<CaptureCoordinator> make() {
    CaptureCoordinator::Services s;
    s.settings = settings_.get();
    s.makeSelection = [this](SelectionPurpose purpose, const CaptureCoordinator::FrozenImages& frozen,
                             bool showFrozen, bool windowMode, CaptureCoordinator::Completion completion) {
      QStringList ids;
      for (const auto& [id, image] : frozen) ids << QString::number(id);
      log << QStringLiteral("select %1 frozen=%2 show=%3 window=%4")
                 .arg(name(purpose), ids.join(','))
                 .arg(showFrozen)
                 .arg(windowMode);
      // A copy is kept so that a test can compare the crop with the picture it was cut from.
      frozen_ = frozen;
      auto selection = std::make_unique<FakeSelection>(log, std::move(completion));
      // The raw pointer is taken before ownership passes to the coordinator. It can be used only
      // as long as the coordinator keeps the selection.
      selection_ = selection.get();
      return std::unique_ptr<CaptureCoordinator::Selection>(std::move(selection));
    };
    s.countdown = [this](int seconds) { return countdown(seconds); };
    // The fixture is passed three times, once each as the screen, the follow-up and the recorder.
    return std::make_unique<CaptureCoordinator>(std::move(s), *this, *this, *this, actions_, notifier);
  }

  bool screenAccessGranted() override { return granted; }
  void showPermissionOnboarding() override { log << QStringLiteral("onboarding"); }
  QCoro::Task<Result<ShareableContent, CaptureError>> content() override {
    log << QStringLiteral("content");
    ++windowListings;
    // Arrives later, as the X server's answer does; grabs count their wait from here.
    co_await Async::sleep(10ms);
    mark_ = clock.now();
    // The error is looked at after the wait, so a failed listing arrives as late as a good one and
    // the coordinator is already suspended when it comes.
    if (contentError) co_return *contentError;
    co_return ShareableContent(listed);  // a copy: this compiler moves from a bare member here
  }
  QCoro::Task<Result<QImage, CaptureError>> grab(Display display, std::optional<Rect> rect,
                                                 ScreenGrabber::Options options,
                                                 const ShareableContent* listed) override {
    // A null list means that the grab would have to list the windows itself, so it counts as one
    // more listing.
    if (!listed) ++windowListings;
    // Measured on the manual clock from mark_, which the last listing, countdown or choice has
    // set.
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - mark_).count();
    log << QStringLiteral("grab %1 %2 after %3ms")
               .arg(display.id)
               .arg(rect ? text(*rect) : "whole")
               .arg(after);
    // Each grab overwrites this, so a test sees the options of the last one.
    grabOptions = options;
    // Decided after the log line, so a failing grab still shows up as an attempt.
    if (failingGrabs.count(display.id)) co_return grabError;
    // Rectangles are relative to the display, so a whole one starts at 0,0. Display 2 gives
    // 0,0,1920,1080, although its frame begins at x 1512.
    const Rect points = rect.value_or(Rect{0, 0, display.frame.width(), display.frame.height()});
    // The size is in pixels: an area of 100 by 50 points on display 1, at scale 2, gives 200 by
    // 100.
    QImage image(ScreenGrabber::pixelSize(points.size, display.scale), QImage::Format_RGB32);
    image.fill(Qt::green);
    // Markers where the frozen-crop test's area begins and ends.
    if (!rect && display.id == 1) {
      // The first pixel of the crop, at its top left corner.
      image.setPixel(21, 40, qRgb(255, 0, 0));
      // The last pixel of the crop: 21 + 200 - 1 = 220 and 40 + 100 - 1 = 139.
      image.setPixel(220, 139, qRgb(0, 0, 255));
    }
    co_return image;
  }
  std::uint32_t displayUnderMouse() override { return mouseDisplay; }
  double pixelScale(std::uint32_t id) override { return id == 2 ? 1.0 : CaptureCoordinator::fallbackScale; }
  bool liveScreenShowsThrough() override { return true; }
  std::optional<QString> frontAppName() override { return frontApp; }

  // The item returned is empty. What the tests check is the log line, with the scale and pixel
  // size the coordinator passed, and the image kept in lastImage.
  CaptureCoordinator::Item makeItem(CaptureKind kind, const QImage& image, double scale,
                                    const std::optional<QString>& app) override {
    log << QStringLiteral("item %1 %2 %3x%4 app=%5")
               .arg(name(kind))
               .arg(scale)
               .arg(image.width())
               .arg(image.height())
               .arg(app.value_or("none"));
    lastImage = image;
    return CaptureCoordinator::Item{};
  }
  QCoro::Task<Result<CaptureCoordinator::Item, CaptureError>> windowItem(
      ShareableWindow window, std::optional<QString> app) override {
    log << QStringLiteral("windowItem %1 app=%2").arg(window.windowID).arg(app.value_or("none"));
    // As in grab(), the call is logged before it fails.
    if (windowError) co_return *windowError;
    co_return CaptureCoordinator::Item{};
  }
  QCoro::Task<> recognizeText(QImage image) override {
    log << QStringLiteral("text %1x%2").arg(image.width()).arg(image.height());
    co_return;
  }
  // The two flags print as 1 or 0. The clipboard flag is how the tests see whether a clipboard
  // command marked this capture or a different one.
  void deliver(const CaptureCoordinator::Item&, bool playSound, bool clipboardOnly) override {
    log << QStringLiteral("deliver sound=%1 clipboard=%2").arg(playSound).arg(clipboardOnly);
  }
  // Logs the number of windows to show that the content listed for the overlay is handed on to the
  // scrolling capture.
  void startScrolling(const Display& display, const Rect& rect, const ShareableContent& c,
                      const std::optional<QString>& app) override {
    log << QStringLiteral("scroll %1 %2 windows=%3 app=%4")
               .arg(display.id)
               .arg(text(rect))
               .arg(c.windows.size())
               .arg(app.value_or("none"));
  }

  bool isActive() const override { return recording; }
  // Writes the kind of target with its display, rectangle or window. An area keeps its points
  // here, since no picture has been cut.
  void start(const RecordTarget& target, bool gif) override {
    QString what;
    if (const auto* a = std::get_if<RecordTarget::Area>(&target.value))
      what = QStringLiteral("area %1 %2").arg(a->display.id).arg(text(a->rect));
    else if (const auto* w = std::get_if<RecordTarget::Window>(&target.value))
      what = QStringLiteral("window %1").arg(w->window.windowID);
    else
      what = QStringLiteral("display %1").arg(std::get<RecordTarget::WholeDisplay>(target.value).display.id);
    log << QStringLiteral("record %1 %2").arg(what, gif ? "gif" : "mp4");
  }
  // Leaves the recording field as it is. A test that wants the recording to have ended clears the
  // field itself.
  void stop() override { log << QStringLiteral("stop recording"); }

  // Lets the event loop and the manual clock run until every capture has gone as far as
  // it can (countdowns included).
  void settle() {
    // Ends after three rounds in a row without a pending sleep, since an event handled in one
    // round may start a sleep in a later one. The limit of 2000 rounds of 10 ms is 20 seconds of
    // manual time, longer than any countdown used here, and keeps a capture that never rests from
    // hanging the test.
    for (int quiet = 0, i = 0; quiet < 3 && i < 2000; ++i) {
      QCoreApplication::processEvents();
      quiet = clock.pending() == 0 ? quiet + 1 : 0;
      clock.advance(10ms);
    }
  }
  // Opens the overlay for `purpose` and settles; the log starts empty afterwards.
  void openOverlay(SelectionPurpose purpose = SelectionPurpose::screenshot, bool clipboardOnly = false) {
    // The second argument is the window mode, logged as window=0 or 1. The third marks the capture
    // for the clipboard.
    coordinator_->start(purpose, false, clipboardOnly);
    settle();
    ASSERT_TRUE(coordinator_->isSelecting());
    // Drops the listing and the overlay's own grabs, so that a test compares only what follows the
    // user's choice.
    log.clear();
  }
  // The user ends the open selection with `outcome`.
  void choose(const Outcome& outcome) {
    // settle() moves the clock on while the overlay is open. Restarting the count here makes a
    // live grab straight after the choice read 0ms.
    mark_ = clock.now();
    // Needs an open selection: selection_ is not cleared when one ends.
    selection_->finish(outcome);
    settle();
  }
  void expectIdle() {
    EXPECT_FALSE(coordinator_->isRunning());
    EXPECT_FALSE(coordinator_->isSelecting());
  }
  // A plain area capture after whatever came before: delivered normally, not to the clipboard.
  void expectNextAreaCaptureSaved() {
    expectIdle();
    // With the screen frozen the area is cut from the overlay's picture, so this check does not
    // rely on a live grab.
    prefs_->setFreezeScreen(true);
    openOverlay();
    choose(Outcome::Area{1, {0, 0, 10, 10}, Action::capture()});
    // openOverlay() cleared the log, so this line can only come from the capture made here. A
    // clipboard mark left over from an earlier command would read clipboard=1.
    EXPECT_TRUE(log.contains(QStringLiteral("deliver sound=1 clipboard=0"))) << log.join('\n').toStdString();
  }

  // Declared first and so destroyed last, after everything that may still read the time.
  Async::ManualClock clock;
  test::ScratchPreferences prefs_;
  // Built from prefs_, which therefore has to be declared above it. Preferences a test changes
  // later reach the coordinator through this view.
  std::unique_ptr<CaptureSettings> settings_ = PreferenceViews::capture(*prefs_);
  // The notifier and the actions below take its address, so it must come before them.
  QStringList log;
  // Toasts go to the log.
  test::FakeNotifier notifier{&log};
  // Notes "pin" into the log.
  test::FakeCaptureActions actions_{&log};
  std::unique_ptr<CaptureCoordinator> coordinator_;

  // What content() answers with. A test can empty or replace it to change the screen under the
  // coordinator.
  ShareableContent listed = twoDisplays();
  std::optional<CaptureError> contentError;
  // Displays whose grab fails. A test fills this before or after the overlay opens to choose
  // between a failing frozen picture and a failing live grab.
  std::set<std::uint32_t> failingGrabs;
  CaptureError grabError = CaptureError::failed(QStringLiteral("The grab failed."));
  std::optional<CaptureError> windowError;
  bool granted = true;
  bool recording = false;
  std::uint32_t mouseDisplay = 1;
  std::optional<QString> frontApp = QStringLiteral("front");
  std::optional<ScreenGrabber::Options> grabOptions;
  // How often the windows on the screen were listed: by content(), or by a grab not handed them.
  int windowListings = 0;
  QImage lastImage;
  // Not owned. It points to the latest selection made and dangles once the coordinator has
  // released it.
  FakeSelection* selection_ = nullptr;
  CaptureCoordinator::FrozenImages frozen_;
  Async::TimePoint mark_{};
};

// One row of the outcome table: the preference and failures in force while the overlay opens, the
// outcome chosen, and what must follow.
struct OutcomeCase {
  const char* name;
  Outcome outcome;
  bool freeze;
  // These displays fail only while the overlay opens, so the coordinator lacks their frozen
  // picture and has to grab live after the choice.
  std::set<std::uint32_t> failingFrozen;
  // The whole log after the choice, in order, so an extra call fails the row as well as a missing
  // one.
  QStringList expected;
  // True where the area is captured, read as text or pinned at once. Timers, recordings and
  // scrolling leave the stored area alone.
  bool writesLastArea;
};

// What each outcome and action leads to, with the freeze preference on and off.
TEST_F(CaptureCoordinatorTest, OutcomeActionAndFreezeTable) {
  // The half point tests the scaling before any rounding: 10.5 at factor 2 is exactly pixel 21.
  const Rect area{10.5, 20, 100, 50};
  // The rectangle of the vanished window. Its 300 by 200 points become the 600 by 400 pixels
  // expected below.
  const Rect gone{5, 6, 300, 200};
  const QStringList areaDelivered{"item area 2 200x100 app=front", "deliver sound=1 clipboard=0"};
  const std::vector<OutcomeCase> cases{
      // Cut from the frozen picture: factor 3024 / 1512 = 2, so (21, 40, 200, 100).
      {"area capture, frozen", Outcome::Area{1, area, Action::capture()}, true, {}, areaDelivered, true},
      {"area capture, live",
       Outcome::Area{1, area, Action::capture()},
       false,
       {},
       QStringList{"grab 1 10.5,20,100,50 after 0ms"} + areaDelivered,
       true},
      {"area capture, frozen grab failed",
       Outcome::Area{1, area, Action::capture()},
       true,
       {1},
       QStringList{"grab 1 10.5,20,100,50 after 0ms"} + areaDelivered,
       true},
      {"area text", Outcome::Area{1, area, Action::text()}, true, {}, {"text 200x100"}, true},
      {"area pin",
       Outcome::Area{1, area, Action::pin()},
       true,
       {},
       {"item area 2 200x100 app=front", "pin"},
       true},
      {"area timer",
       Outcome::Area{1, area, Action::timer(3)},
       true,
       {},
       QStringList{"countdown 3", "grab 1 10.5,20,100,50 after 0ms"} + areaDelivered,
       false},
      {"area video",
       Outcome::Area{1, area, Action::recordVideo()},
       true,
       {},
       {"record area 1 10.5,20,100,50 mp4"},
       false},
      {"area GIF",
       Outcome::Area{1, area, Action::recordGIF()},
       true,
       {},
       {"record area 1 10.5,20,100,50 gif"},
       false},
      {"area scroll",
       Outcome::Area{1, area, Action::scroll()},
       true,
       {},
       {"scroll 1 10.5,20,100,50 windows=1 app=front"},
       false},
      {"screen capture, frozen",
       Outcome::FullScreen{2, Action::capture()},
       true,
       {},
       {"item screen 1 1920x1080 app=front", "deliver sound=1 clipboard=0"},
       false},
      {"screen capture, live",
       Outcome::FullScreen{2, Action::capture()},
       false,
       {},
       {"grab 2 whole after 0ms", "item screen 1 1920x1080 app=front", "deliver sound=1 clipboard=0"},
       false},
      {"screen text, frozen", Outcome::FullScreen{2, Action::text()}, true, {}, {"text 1920x1080"}, false},
      {"screen text, live",
       Outcome::FullScreen{2, Action::text()},
       false,
       {},
       {"grab 2 whole after 0ms", "text 1920x1080"},
       false},
      {"screen pin",
       Outcome::FullScreen{1, Action::pin()},
       true,
       {},
       {"item screen 2 3024x1964 app=front", "pin"},
       false},
      {"screen scroll",
       Outcome::FullScreen{2, Action::scroll()},
       true,
       {},
       {"item screen 1 1920x1080 app=front", "deliver sound=1 clipboard=0"},
       false},
      {"screen timer",
       Outcome::FullScreen{2, Action::timer(5)},
       true,
       {},
       {"countdown 5", "grab 2 whole after 0ms", "item screen 1 1920x1080 app=front",
        "deliver sound=1 clipboard=0"},
       false},
      {"screen GIF", Outcome::FullScreen{2, Action::recordGIF()}, true, {}, {"record display 2 gif"}, false},
      // A window is captured as itself whatever the action, named after its application.
      {"window capture",
       Outcome::Window{7, 1, {100, 100, 400, 300}, Action::capture()},
       true,
       {},
       {"windowItem 7 app=editor", "deliver sound=1 clipboard=0"},
       false},
      {"window timer",
       Outcome::Window{7, 1, {100, 100, 400, 300}, Action::timer(3)},
       true,
       {},
       {"windowItem 7 app=editor", "deliver sound=1 clipboard=0"},
       false},
      {"window text",
       Outcome::Window{7, 1, {100, 100, 400, 300}, Action::text()},
       true,
       {},
       {"windowItem 7 app=editor", "deliver sound=1 clipboard=0"},
       false},
      {"window scroll",
       Outcome::Window{7, 1, {100, 100, 400, 300}, Action::scroll()},
       true,
       {},
       {"windowItem 7 app=editor", "deliver sound=1 clipboard=0"},
       false},
      {"window pin",
       Outcome::Window{7, 1, {100, 100, 400, 300}, Action::pin()},
       true,
       {},
       {"windowItem 7 app=editor", "pin"},
       false},
      {"window video",
       Outcome::Window{7, 1, {100, 100, 400, 300}, Action::recordVideo()},
       true,
       {},
       {"record window 7 mp4"},
       false},
      // A window closed since the overlay opened: its rectangle as an area of its display.
      {"window gone",
       Outcome::Window{99, 1, gone, Action::capture()},
       false,
       {},
       {"grab 1 5,6,300,200 after 0ms", "item area 2 600x400 app=front", "deliver sound=1 clipboard=0"},
       true},
      {"window gone, timer",
       Outcome::Window{99, 1, gone, Action::timer(2)},
       true,
       {},
       {"countdown 2", "grab 1 5,6,300,200 after 0ms", "item area 2 600x400 app=front",
        "deliver sound=1 clipboard=0"},
       false},
      {"cancelled", Outcome::Cancelled{}, true, {}, {"finish cancelled"}, false},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so that an area stored by an earlier row cannot pass for one stored by
    // this row.
    prefs_->setLastArea(std::nullopt);
    prefs_->setFreezeScreen(c.freeze);
    failingGrabs = c.failingFrozen;
    openOverlay();
    // Lifted before the choice, so that the live grab which replaces a missing frozen picture
    // succeeds.
    failingGrabs.clear();
    choose(c.outcome);
    EXPECT_EQ(log, c.expected);
    const auto* areaOutcome = std::get_if<Outcome::Area>(&c.outcome.value);
    const auto* windowOutcome = std::get_if<Outcome::Window>(&c.outcome.value);
    // A vanished window stores its own rectangle as the last area. The empty rectangle is for
    // outcomes that store nothing, where it is not compared.
    const Rect expectedRect = areaOutcome ? areaOutcome->rect : windowOutcome ? windowOutcome->rect : Rect{};
    // Display 1 is fixed here because each row that stores an area lies on it. A storing row on
    // another display would need its id.
    EXPECT_EQ(prefs_->lastArea(),
              c.writesLastArea ? std::optional(Preferences::LastArea{1, expectedRect}) : std::nullopt);
    // One coordinator serves all the rows, so each must leave it free for the next.
    expectIdle();
  }
}

TEST_F(CaptureCoordinatorTest, FrozenCropTakesThePixelsUnderTheArea) {
  prefs_->setFreezeScreen(true);
  openOverlay();
  // Stops the test here if display 1 has no frozen picture, since at(1) is used from here on.
  ASSERT_TRUE(frozen_.count(1));
  EXPECT_EQ(frozen_.at(1).size(), QSize(3024, 1964));
  // Points (10.5, 20) to (110.5, 70) are pixels (21, 40) to (221, 140) of the picture.
  choose(Outcome::Area{1, {10.5, 20, 100, 50}, Action::capture()});
  ASSERT_EQ(lastImage.size(), QSize(200, 100));
  // The red and blue markers at opposite corners pin down both the offset and the size: a crop one
  // pixel off in either direction would show green.
  EXPECT_EQ(lastImage.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(lastImage.pixel(199, 99), qRgb(0, 0, 255));
  // A small part holds none of the frozen picture, which can go with the selection.
  const uchar* frozen = frozen_.at(1).constBits();
  // A crop whose first byte lies outside the frozen picture's buffer has pixels of its own. One
  // that shared the buffer would keep about 3024 x 1964 pixels in memory for a small area.
  EXPECT_FALSE(lastImage.constBits() >= frozen &&
               lastImage.constBits() < frozen + frozen_.at(1).sizeInBytes());
}

TEST_F(CaptureCoordinatorTest, SelectionOpensOverPicturesOfEveryDisplayForStills) {
  // With freezing off the overlay is told not to show the pictures, show=0, yet both displays are
  // grabbed.
  prefs_->setFreezeScreen(false);
  prefs_->setHideDesktopIcons(true);
  coordinator_->start(SelectionPurpose::allInOne, true);
  // True before the event loop has turned, so a second command given at once can already be
  // refused.
  EXPECT_TRUE(coordinator_->isRunning());
  settle();
  // Taken whatever the freeze preference says; a display whose grab fails has none.
  EXPECT_EQ(log, (QStringList{"content", "grab 1 whole after 0ms", "grab 2 whole after 0ms",
                              "select allInOne frozen=1,2 show=0 window=1", "begin"}));
  ASSERT_TRUE(grabOptions);
  EXPECT_EQ(*grabOptions, (ScreenGrabber::Options{true, true, false}));
  choose(Outcome::Cancelled{});

  // These two purposes need no still picture, so the overlay opens straight after the listing,
  // with no grabs.
  for (const SelectionPurpose purpose : {SelectionPurpose::record, SelectionPurpose::scroll}) {
    log.clear();
    coordinator_->start(purpose, false);
    settle();
    EXPECT_EQ(log,
              (QStringList{"content", QStringLiteral("select %1 frozen= show=0 window=0").arg(name(purpose)),
                           "begin"}));
    choose(Outcome::Cancelled{});
  }

  log.clear();
  failingGrabs = {2};
  coordinator_->start(SelectionPurpose::text, false);
  settle();
  EXPECT_TRUE(log.contains("select text frozen=1 show=0 window=0")) << log.join('\n').toStdString();
  // The missing picture is not reported: the overlay still opens, and display 2 can be grabbed
  // live after the choice.
  EXPECT_FALSE(log.join('\n').contains("toast"));
  choose(Outcome::Cancelled{});
}

TEST_F(CaptureCoordinatorTest, StartWhileTheOverlayIsOpenCancelsIt) {
  // Marked for the clipboard, so that the last check can show that the mark went with the
  // cancelled capture.
  openOverlay(SelectionPurpose::screenshot, true);
  coordinator_->start(SelectionPurpose::text, false);
  settle();
  // The second command only closes the overlay. Its own purpose, text, is not opened in its place.
  EXPECT_EQ(log, (QStringList{"finish cancelled"}));
  expectIdle();
  // The cancelled clipboard capture marks nothing.
  expectNextAreaCaptureSaved();
}

TEST_F(CaptureCoordinatorTest, CommandsWhileACaptureRunsAreDropped) {
  openOverlay();
  coordinator_->captureScreen(0, true);
  // Gives repeatArea() something to grab, so an empty log means the command was dropped and not
  // that it had nothing to do.
  prefs_->setLastArea(Preferences::LastArea{1, {0, 0, 5, 5}});
  coordinator_->repeatArea();
  settle();
  EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
  EXPECT_TRUE(coordinator_->isSelecting());
  choose(Outcome::Cancelled{});

  // During a countdown, every command is dropped silently.
  log.clear();
  coordinator_->captureScreen(3, false);
  // Twenty rounds of 10 ms move the clock by 200 ms, well inside the 3 second countdown. settle()
  // would run it to its end.
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    clock.advance(10ms);
  }
  ASSERT_EQ(log, (QStringList{"countdown 3"}));
  coordinator_->start(SelectionPurpose::screenshot, false, true);
  coordinator_->captureScreen(0, true);
  coordinator_->repeatArea();
  coordinator_->record(false);
  settle();
  // Only the first command went through, unmarked. The content is listed after the countdown, so
  // the capture works from the screen as it is then.
  EXPECT_EQ(log, (QStringList{"countdown 3", "content", "grab 1 whole after 0ms",
                              "item screen 2 3024x1964 app=front", "deliver sound=1 clipboard=0"}));
  expectIdle();
}

// The application takes its parts down in order while a capture may still wait: a
// coordinator gone during a countdown grabs, makes and delivers nothing afterwards.
TEST_F(CaptureCoordinatorTest, ACoordinatorGoneDuringACountdownDoesNothingMore) {
  // A countdown can start from a direct command or from a timer chosen in the overlay. Each way
  // must stop when the coordinator goes.
  for (const bool viaOverlay : {false, true}) {
    coordinator_ = make();
    log.clear();
    // Only as far as the countdown: the clock stands still.
    if (viaOverlay) {
      openOverlay();
      // Calls finish() directly, because choose() would settle and so run the countdown to its
      // end.
      selection_->finish(Outcome::Area{1, {0, 0, 10, 10}, Action::timer(3)});
    } else {
      coordinator_->captureScreen(3, false);
    }
    // Events are handled without moving the clock, and the loop stops as soon as the countdown has
    // been logged.
    for (int i = 0; i < 20 && log.isEmpty(); ++i) QCoreApplication::processEvents();
    ASSERT_EQ(log, (QStringList{"countdown 3"})) << "through the overlay: " << viaOverlay;
    // Destroyed while the capture is suspended in the countdown.
    coordinator_.reset();
    // Runs the countdown out with no coordinator left. Its coroutine belongs to the fixture, so it
    // can still finish, and nothing may follow it.
    settle();
    EXPECT_EQ(log, (QStringList{"countdown 3"})) << "through the overlay: " << viaOverlay;
  }
}

TEST_F(CaptureCoordinatorTest, WithoutThePermissionEveryCaptureOpensOnboarding) {
  granted = false;
  // With an area stored, repeatArea() takes its own path instead of falling back to an ordinary
  // area capture.
  prefs_->setLastArea(Preferences::LastArea{1, {0, 0, 5, 5}});
  coordinator_->start(SelectionPurpose::screenshot, false, true);
  coordinator_->captureScreen(0, true);
  coordinator_->repeatArea();
  coordinator_->record(true);
  settle();
  // One entry per command and nothing else: the permission is checked before any listing or grab.
  EXPECT_EQ(log, (QStringList{"onboarding", "onboarding", "onboarding", "onboarding"}));
  granted = true;
  log.clear();
  // Two of the refused commands were meant for the clipboard. Neither may mark the first capture
  // made once permission is given.
  expectNextAreaCaptureSaved();
}

TEST_F(CaptureCoordinatorTest, WhileRecordingOnlyTheRecordPurposeStarts) {
  recording = true;
  for (const auto purpose : {SelectionPurpose::screenshot, SelectionPurpose::text, SelectionPurpose::allInOne,
                             SelectionPurpose::scroll})
    coordinator_->start(purpose, false, true);
  settle();
  EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
  // Choosing a new recording through start() still opens the overlay, while the purposes above are
  // ignored.
  coordinator_->start(SelectionPurpose::record, false);
  settle();
  EXPECT_TRUE(coordinator_->isSelecting());
  choose(Outcome::Cancelled{});

  // A record command stops the recording instead of opening the overlay.
  log.clear();
  coordinator_->record(true);
  settle();
  EXPECT_EQ(log, (QStringList{"stop recording"}));
  // The command asked for GIF, but it was used to stop a recording, so the stored format must not
  // change.
  EXPECT_EQ(prefs_->recordFormat(), VideoFormat::mp4);

  // The recording ends: the next capture is not marked by the clipboard commands dropped above.
  recording = false;
  log.clear();
  expectNextAreaCaptureSaved();
}

TEST_F(CaptureCoordinatorTest, RecordChoosesTheFormatAndOpensTheOverlay) {
  // GIF comes first because the format starts as mp4: in this order both passes have to change the
  // preference.
  for (const bool gif : {true, false}) {
    log.clear();
    coordinator_->record(gif);
    settle();
    EXPECT_EQ(prefs_->recordFormat(), gif ? VideoFormat::gif : VideoFormat::mp4);
    // The list of frozen pictures is empty although show=1: a recording films the live screen and
    // needs no still.
    EXPECT_EQ(log, (QStringList{"content", "select record frozen= show=1 window=0", "begin"}));
    choose(Outcome::Cancelled{});
  }
}

TEST_F(CaptureCoordinatorTest, TheClipboardMarkTravelsWithItsCapture) {
  prefs_->setFreezeScreen(true);
  openOverlay(SelectionPurpose::screenshot, true);
  // A recording finishing meanwhile is delivered normally.
  coordinator_->deliver({}, false);
  choose(Outcome::Area{1, {0, 0, 10, 10}, Action::capture()});
  // The recording's delivery keeps clipboard=0 although a marked selection is open, and the mark
  // is still there for the capture it belongs to. The area of 10 by 10 points becomes 20 by 20
  // pixels at scale 2.
  EXPECT_EQ(log, (QStringList{"deliver sound=0 clipboard=0", "item area 2 20x20 app=front",
                              "deliver sound=1 clipboard=1"}));

  // A clipboard area command dropped while a capture runs marks neither that capture nor the next.
  log.clear();
  openOverlay();
  // Dropped because the overlay is open. Its clipboard flag must be dropped with it.
  coordinator_->captureScreen(0, true);
  choose(Outcome::Area{1, {0, 0, 10, 10}, Action::capture()});
  EXPECT_TRUE(log.contains("deliver sound=1 clipboard=0"));
  log.clear();
  expectNextAreaCaptureSaved();

  log.clear();
  coordinator_->captureScreen(0, true);
  settle();
  EXPECT_TRUE(log.contains("deliver sound=1 clipboard=1"));
  expectIdle();
}

TEST_F(CaptureCoordinatorTest, ASecondScreenCommandBeforeTheFirstRunsIsDropped) {
  // The three commands come without a turn of the event loop between them, so the first must claim
  // the coordinator at once and not when its coroutine gets to run.
  coordinator_->captureScreen(0, false);
  coordinator_->captureScreen(0, false);
  prefs_->setLastArea(Preferences::LastArea{1, {0, 0, 5, 5}});
  coordinator_->repeatArea();
  EXPECT_TRUE(coordinator_->isRunning());
  settle();
  EXPECT_EQ(log.filter("deliver").size(), 1);
  // A single listing shows that the dropped commands did not even begin.
  EXPECT_EQ(log.filter("content").size(), 1);

  log.clear();
  coordinator_->repeatArea();
  coordinator_->repeatArea();
  coordinator_->captureScreen(0, false);
  settle();
  // The same rule with the repeat first: 5 by 5 points on display 1 become 10 by 10 pixels, and
  // neither later command leaves a trace.
  EXPECT_EQ(log, (QStringList{"content", "grab 1 0,0,5,5 after 0ms", "item area 2 10x10 app=front",
                              "deliver sound=1 clipboard=0"}));
  expectIdle();
}

TEST_F(CaptureCoordinatorTest, ScreenCaptureTakesTheDisplayUnderThePointer) {
  mouseDisplay = 2;
  coordinator_->captureScreen(0, true);
  settle();
  // Display 2 has scale 1, so its picture has as many pixels as points, 1920 by 1080.
  EXPECT_EQ(log, (QStringList{"content", "grab 2 whole after 0ms", "item screen 1 1920x1080 app=front",
                              "deliver sound=1 clipboard=1"}));
  // An id no display of the content has: the first display.
  log.clear();
  mouseDisplay = 42;
  // With no front application known, the item is made without a name, logged as app=none.
  frontApp.reset();
  coordinator_->captureScreen(3, false);
  settle();
  EXPECT_EQ(log, (QStringList{"countdown 3", "content", "grab 1 whole after 0ms",
                              "item screen 2 3024x1964 app=none", "deliver sound=1 clipboard=0"}));
  expectIdle();
}

// Each listing asks the X server about every window; what was listed just before a grab is
// handed to it. Only a grab after the user's selection lists them again.
TEST_F(CaptureCoordinatorTest, TheWindowsAreListedOnceBeforeTheScreenIsGrabbed) {
  coordinator_->captureScreen(0, false);
  settle();
  // One listing by content() and none by the grab, which was handed the result.
  EXPECT_EQ(windowListings, 1) << "a screen capture";

  windowListings = 0;
  prefs_->setLastArea(Preferences::LastArea{1, {0, 0, 5, 5}});
  coordinator_->repeatArea();
  settle();
  EXPECT_EQ(windowListings, 1) << "a repeated area";

  windowListings = 0;
  coordinator_->start(SelectionPurpose::screenshot, false);
  settle();
  // The log was not cleared during this test: one grab for the screen, one for the repeated area
  // and two for the overlay make 4.
  EXPECT_EQ(log.filter("grab").size(), 4) << "pictures of both displays before the overlay";
  EXPECT_EQ(windowListings, 1) << "a selection's frozen pictures";
  choose(Outcome::Cancelled{});
  expectIdle();
}

TEST_F(CaptureCoordinatorTest, RepeatAreaWithoutAStoredAreaIsCaptureArea) {
  coordinator_->repeatArea();
  settle();
  // The same log as an ordinary area capture: with nothing stored, the user is asked to choose an
  // area.
  EXPECT_EQ(log, (QStringList{"content", "grab 1 whole after 0ms", "grab 2 whole after 0ms",
                              "select screenshot frozen=1,2 show=1 window=0", "begin"}));
  choose(Outcome::Cancelled{});

  // Stored: grabbed live at once, and the stored area stays as it was.
  log.clear();
  // On display 2, so that the display id and the scale must both come from the stored area: 30 by
  // 20 points stay 30 by 20 pixels.
  const Preferences::LastArea last{2, {10, 10, 30, 20}};
  prefs_->setLastArea(last);
  coordinator_->repeatArea();
  settle();
  EXPECT_EQ(log, (QStringList{"content", "grab 2 10,10,30,20 after 0ms", "item area 1 30x20 app=front",
                              "deliver sound=1 clipboard=0"}));
  EXPECT_EQ(prefs_->lastArea(), last);
}

// One way for a capture to fail, with the one report the user must get from it.
struct FailureCase {
  const char* name;
  // Receives the fixture as an argument, so the lambdas of the table need no captures. This is why
  // the fixture's members are public.
  std::function<void(CaptureCoordinatorTest&)> run;
  QString expected;
};

// Runs the failure cases one after another on a single coordinator, so that anything a failure
// leaves behind shows in the capture that follows it.
class CaptureCoordinatorFailureTest : public CaptureCoordinatorTest {
 public:
  void runCase(const FailureCase& c) {
    SCOPED_TRACE(c.name);
    c.run(*this);
    settle();
    // Toasts and onboarding are joined into one text, so a failure reported twice, or in both
    // ways, does not match.
    EXPECT_EQ(log.filter("toast").join('\n') + log.filter("onboarding").join('\n'), c.expected)
        << log.join('\n').toStdString();
    expectIdle();
    // Nothing of the failed capture carries over.
    contentError.reset();
    // The causes of the failure are removed before the next capture, which must succeed.
    windowError.reset();
    failingGrabs.clear();
    grabError = CaptureError::failed(QStringLiteral("The grab failed."));
    log.clear();
    // Most cases were marked for the clipboard. This delivery with clipboard=0 shows that the mark
    // ended with the failed capture.
    expectNextAreaCaptureSaved();
    log.clear();
  }
  void openClipboardOverlay() { openOverlay(SelectionPurpose::screenshot, true); }
};

// Every failure is reported once and leaves the coordinator idle and unmarked.
TEST_F(CaptureCoordinatorFailureTest, EveryFailureEndsIdle) {
  const QString failed = "toast Couldn't capture | The grab failed. | exclamationmark.triangle.fill | 3";
  const QString noScreen =
      "toast Couldn't capture | The screen is not available. | exclamationmark.triangle.fill | 3";
  const std::vector<FailureCase> cases{
      {"content of a selection",
       [](CaptureCoordinatorTest& t) {
         t.contentError = CaptureError::failed(QStringLiteral("The grab failed."));
         t.coordinator_->start(SelectionPurpose::screenshot, false, true);
       },
       failed},
      {"area on a display gone",
       [](CaptureCoordinatorTest& t) {
         t.openOverlay(SelectionPurpose::screenshot, true);
         // No display has the id 9, as if it had been unplugged while the overlay was open.
         t.choose(Outcome::Area{9, {0, 0, 5, 5}, Action::capture()});
       },
       noScreen},
      {"full screen of a display gone",
       [](CaptureCoordinatorTest& t) {
         t.openOverlay(SelectionPurpose::allInOne, true);
         t.choose(Outcome::FullScreen{9, Action::capture()});
       },
       noScreen},
      {"live area grab",
       [](CaptureCoordinatorTest& t) {
         t.prefs_->setFreezeScreen(false);
         t.openOverlay(SelectionPurpose::screenshot, true);
         // Set after the overlay has opened, so that its own grabs succeed and only the grab after
         // the choice fails.
         t.failingGrabs = {1};
         t.choose(Outcome::Area{1, {0, 0, 5, 5}, Action::capture()});
       },
       failed},
      {"grab after a countdown",
       [](CaptureCoordinatorTest& t) {
         t.openOverlay(SelectionPurpose::screenshot, true);
         // A timer always asks for a new picture, so this grab fails even though the overlay may
         // hold a frozen one of display 2.
         t.failingGrabs = {2};
         t.choose(Outcome::FullScreen{2, Action::timer(1)});
       },
       failed},
      {"window capture",
       [](CaptureCoordinatorTest& t) {
         t.openOverlay(SelectionPurpose::screenshot, true);
         t.windowError = CaptureError::failed(QStringLiteral("The grab failed."));
         t.choose(Outcome::Window{7, 1, {0, 0, 5, 5}, Action::capture()});
       },
       failed},
      {"permission withdrawn during the capture",
       [](CaptureCoordinatorTest& t) {
         t.prefs_->setFreezeScreen(false);
         t.openOverlay(SelectionPurpose::screenshot, true);
         t.failingGrabs = {1};
         // An error that says the permission is missing leads to onboarding instead of a toast,
         // even though the check before the capture passed.
         t.grabError = CaptureError::noPermission();
         t.choose(Outcome::Area{1, {0, 0, 5, 5}, Action::capture()});
       },
       "onboarding"},
      {"content of a screen capture",
       [](CaptureCoordinatorTest& t) {
         t.contentError = CaptureError::failed(QStringLiteral("The grab failed."));
         t.coordinator_->captureScreen(0, true);
       },
       failed},
      {"screen capture without displays",
       [](CaptureCoordinatorTest& t) {
         t.listed.displays.clear();
         t.coordinator_->captureScreen(0, true);
         // The capture has to run before the displays are put back, or it would find them again.
         t.settle();
         // Restored here because runCase() does not reset the listed content.
         t.listed = twoDisplays();
       },
       noScreen},
      {"grab of a screen capture",
       [](CaptureCoordinatorTest& t) {
         t.failingGrabs = {1};
         t.coordinator_->captureScreen(0, true);
       },
       failed},
      {"repeat on a display gone",
       [](CaptureCoordinatorTest& t) {
         // A stored area can outlive its display. The repeat then reports the missing screen and
         // does not move to another one.
         t.prefs_->setLastArea(Preferences::LastArea{9, {0, 0, 5, 5}});
         t.coordinator_->repeatArea();
       },
       noScreen},
      {"content of a repeat",
       [](CaptureCoordinatorTest& t) {
         t.prefs_->setLastArea(Preferences::LastArea{1, {0, 0, 5, 5}});
         t.contentError = CaptureError::failed(QStringLiteral("The grab failed."));
         t.coordinator_->repeatArea();
       },
       failed},
      {"grab of a repeat",
       [](CaptureCoordinatorTest& t) {
         t.prefs_->setLastArea(Preferences::LastArea{1, {0, 0, 5, 5}});
         t.failingGrabs = {1};
         t.coordinator_->repeatArea();
       },
       failed},
  };
  for (const FailureCase& c : cases) runCase(c);
}

TEST_F(CaptureCoordinatorTest, ReportShowsTheErrorOrOnboarding) {
  // Called with no capture running: report() gives the same toast or onboarding as a failure
  // inside one.
  coordinator_->report(CaptureError::failed(QStringLiteral("Recording failed.")));
  coordinator_->report(CaptureError::noPermission());
  EXPECT_EQ(log,
            (QStringList{"toast Couldn't capture | Recording failed. | exclamationmark.triangle.fill | 3",
                         "onboarding"}));
}

}  // namespace
}  // namespace tovi

namespace tovi {
namespace {

TEST(CaptureCoordinatorScreen, PixelScaleComesFromTheScreenOfTheDisplay) {
  Application app;
  // Called through the interface, as the coordinator does.
  CaptureCoordinator::Screen& screen = app;
  const QScreen* primary = QGuiApplication::primaryScreen();
  ASSERT_NE(primary, nullptr);
  // Looks the display up by the id derived from its screen, so the two directions of the mapping
  // must agree.
  EXPECT_EQ(screen.pixelScale(DisplayGeometry::displayID(primary)), primary->devicePixelRatio());
  EXPECT_EQ(screen.displayUnderMouse(), DisplayGeometry::displayID(DisplayGeometry::screenUnderMouse()));
  // A display no screen shows.
  EXPECT_EQ(screen.pixelScale(0xdeadbeef), 2.0);
}

}  // namespace
}  // namespace tovi
