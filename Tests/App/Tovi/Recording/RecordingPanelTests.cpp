/*
 * Drives the floating recording panel, its clock and its Stop, Restart and Cancel buttons against
 * a controller fed by scripted streams, then checks where panel, border and keystroke capsule are
 * placed. The fixture's model reads `now` instead of the system time, so a test moves the clock by
 * setting a field. A press goes from button to model to controller, which passes through
 * `finishing` before it settles, so outcomes are awaited. The placement tests first feed plain
 * rectangles to static functions, then look at windows that were really opened.
 */
#include "Tovi/Recording/RecordingPanel.h"

#include "ContentGrabber.h"
#include "FakeRecordingSettings.h"
#include "FakeRecordingWindows.h"
#include "Platform/DisplayGeometry.h"
#include "Support/ChildRun.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeScreenStream.h"
#include "Support/X11Helpers.h"
#include "Tovi/Recording/AreaBorder.h"
#include "Tovi/Recording/KeystrokeOverlay.h"
#include "Tovi/Recording/KeystrokeView.h"
#include "Tovi/Recording/RecordingController.h"
#include "Tovi/Recording/RecordingPanelModel.h"
#include "Tovi/Recording/RecordingWindows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace tovi {
namespace {

using Kind = RecordingController::State::Kind;

// A controller over scripted streams that records an area without a countdown, and the
// time the panel's model reads.
class RecordingPanelModelTest : public ::testing::Test {
 protected:
  // Waits until the controller is in `recording`, because the callers read `since` and the file
  // name right afterwards. A failed ASSERT leaves only this helper, so the calling test goes on
  // with whatever state was reached.
  void record() {
    controller->start(RecordTarget::area(test::recordedDisplay(), Rect(10, 20, 200, 100)), false);
    ASSERT_TRUE(test::waitUntil([&] { return controller->state().kind == Kind::recording; }));
  }
  // Hands out a function that reads `now` at each call, not its present value, so a model made
  // early follows later changes to the field. It captures the fixture and must not be called once
  // the test object is gone.
  RecordingPanelModel::Now clock() {
    return [this] { return now; };
  }
  // The text after `seconds` of recording.
  QString elapsedAfter(RecordingPanelModel& model, double seconds) {
    // Counts from the controller's own start, so the time record() took plays no part: 7.5 becomes
    // `since` plus 7500 ms and reads 0:07. update() is called by hand, as setting `now` tells the
    // model nothing.
    now = controller->state().since.addMSecs(qint64(seconds * 1000));
    model.update();
    return model.elapsed();
  }

  // The controller is built from references to the members above it and therefore stands last:
  // members are destroyed in reverse order, so it goes before the settings, grabber, notifier and
  // windows it was given.
  test::FakeRecordingSettings settings;
  test::ContentGrabber grabber;
  // What the recorder reported, and what else it told.
  QStringList reported;
  test::FakeNotifier notifier{&reported};
  QDateTime now = QDateTime::currentDateTime();
  test::FakeRecordingWindows fakeWindows;
  // The last argument makes a new stream at each call, so a restarted recording can have one of
  // its own. The capture handler does nothing: these tests look at states and reports, not at a
  // finished item.
  std::unique_ptr<RecordingController> controller = std::make_unique<RecordingController>(
      fakeWindows, RecordingController::Services{[](const std::shared_ptr<CaptureItem>&, bool) {}}, notifier,
      settings, grabber, [] { return std::make_unique<FakeScreenStream>(); });
};

TEST_F(RecordingPanelModelTest, TheClockShowsWholeSecondsAndNeverFoldsMinutesIntoHours) {
  record();
  RecordingPanelModel model(*controller, clock());
  // 4503 s is 75 x 60 + 3, hence 75:03, and 59.9 s is cut to 0:59, not rounded up. Coming after
  // 75:03, the 0.4 s case also shows that the text is worked out afresh and can go back.
  const std::vector<std::pair<double, QString>> cases{
      {59.9, QStringLiteral("0:59")}, {60, QStringLiteral("1:00")}, {3600, QStringLiteral("60:00")},
      {4503, QStringLiteral("75:03")}, {0.4, QStringLiteral("0:00")}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(elapsedAfter(model, seconds), text) << seconds;
}

TEST_F(RecordingPanelModelTest, AClockMadeBeforeTheRecordingReadsZeroAndKeepsItsLastTextAfterIt) {
  // Made while the controller is idle, the model already ticks and picks up the recording once it
  // starts. After the cancel there is nothing left to measure, so update() leaves the text at
  // 0:07.
  RecordingPanelModel model(*controller, clock());
  EXPECT_EQ(model.elapsed(), QStringLiteral("0:00"));
  EXPECT_TRUE(model.ticking());
  record();
  EXPECT_EQ(elapsedAfter(model, 7.5), QStringLiteral("0:07"));
  controller->cancel();
  ASSERT_TRUE(test::waitUntil([&] { return controller->state().kind == Kind::idle; }));
  EXPECT_EQ(elapsedAfter(model, 100), QStringLiteral("0:07"));
}

// Each button freezes the clock, then ends the recording its way: Stop keeps it (here it
// wrote nothing, which is reported), Cancel drops it quietly, Restart records again.
TEST_F(RecordingPanelModelTest, EachButtonStopsTheClockThenEndsTheRecording) {
  struct Case {
    const char* name;
    std::function<void(RecordingPanel&)> press;
    Kind after;
    std::size_t reports;
  };
  // Stop and Cancel settle in `idle`, so the next turn of the loop has to start a recording again;
  // Restart leaves one running. `reports` counts just the entries containing "report ", because
  // the notifier writes other messages to the same list.
  const std::vector<Case> cases{
      {"Stop", [](RecordingPanel& panel) { panel.stopButton()->click(); }, Kind::idle, 1},
      {"Cancel and delete", [](RecordingPanel& panel) { panel.cancelButton()->click(); }, Kind::idle, 0},
      {"Restart", [](RecordingPanel& panel) { panel.restartButton()->click(); }, Kind::recording, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reported.clear();
    if (controller->state().kind != Kind::recording) record();
    // Kept for the comparison after Restart: the second recording must go to a file of its own and
    // not write over the first.
    const std::optional<QString> first = controller->fileURL();
    RecordingPanel panel(new RecordingPanelModel(*controller, clock()));
    ASSERT_TRUE(panel.model().ticking());
    c.press(panel);
    // Checked with no event loop turn after the click: the clock stops and the state becomes
    // `finishing` within the press itself. The final state comes later and is awaited.
    EXPECT_FALSE(panel.model().ticking());
    EXPECT_EQ(controller->state().kind, Kind::finishing);
    ASSERT_TRUE(test::waitUntil([&] { return controller->state().kind == c.after; }));
    if (c.after == Kind::recording) {
      EXPECT_NE(controller->fileURL(), first);
    }
    EXPECT_EQ(std::size_t(reported.filter(QStringLiteral("report ")).size()), c.reports);
  }
}

// The panel's Stop ends the recording, which closes that very panel.
TEST_F(RecordingPanelModelTest, StopOnThePanelClosesIt) {
  // Replaces the fixture's controller with one over actual windows, because this test needs the
  // panel that the recorder itself opens when the recording begins.
  RecordingWindows windows;
  controller = std::make_unique<RecordingController>(
      windows, RecordingController::Services{[](const std::shared_ptr<CaptureItem>&, bool) {}}, notifier,
      settings, grabber, [] { return std::make_unique<FakeScreenStream>(); });
  record();
  ASSERT_NE(windows.panel(), nullptr);
  // The guarded pointer turns null when the widget is destroyed, so it can still be asked after
  // the click, when a plain pointer might dangle.
  const QPointer<QWidget> panel = windows.panel();
  windows.panel()->stopButton()->click();
  // The windows let go of the panel within the click. The widget may only be hidden at this point,
  // since its button is still handling that click and would be destroyed along with it.
  EXPECT_EQ(windows.panel(), nullptr);
  EXPECT_TRUE(panel.isNull() || panel->isHidden());
  // The application's event loop deletes it; the test's waits only process events.
  EXPECT_TRUE(test::waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return panel.isNull() && controller->state().kind == Kind::idle;
  }));
}

TEST_F(RecordingPanelModelTest, WithoutAControllerOrATargetAButtonOnlyStopsTheClock) {
  RecordingPanelModel neverStarted(*controller, clock());
  // Nothing was started yet, so there is no target to record again: the press stops the clock and
  // the controller stays idle.
  neverStarted.restart();
  EXPECT_FALSE(neverStarted.ticking());
  EXPECT_EQ(controller->state().kind, Kind::idle);

  record();
  // The three models are made while the controller lives and pressed after it is destroyed, so
  // each action has to notice for itself that it is gone. The later update() finds no recording
  // either and keeps 0:00.
  RecordingPanelModel stopped(*controller, clock());
  RecordingPanelModel cancelled(*controller, clock());
  RecordingPanelModel restarted(*controller, clock());
  controller.reset();
  stopped.stop();
  cancelled.cancel();
  restarted.restart();
  for (const RecordingPanelModel* model : {&stopped, &cancelled, &restarted}) EXPECT_FALSE(model->ticking());
  stopped.update();
  EXPECT_EQ(stopped.elapsed(), QStringLiteral("0:00"));
}

TEST(RecordingPanel, ShowsTheClockAndTheThreeButtonsWithTheirHelp) {
  test::FakeRecordingSettings settings;
  test::ContentGrabber grabber;
  test::FakeNotifier notifier;
  test::FakeRecordingWindows windows;
  RecordingController controller(windows, {}, notifier, settings, grabber,
                                 [] { return std::make_unique<FakeScreenStream>(); });
  // Puts the controller in its recording state without start(); it has to come before the panel is
  // made, whose clock reads `since`.
  controller.demoRecording();
  // The clock stays at the demo's 0:12 however slow the machine is.
  RecordingPanel panel(
      new RecordingPanelModel(controller, [&] { return controller.state().since.addSecs(12); }));
  EXPECT_EQ(panel.clock()->text(), QStringLiteral("0:12"));
  EXPECT_EQ(panel.stopButton()->text(), QStringLiteral("Stop"));
  EXPECT_EQ(panel.restartButton()->toolTip(), QStringLiteral("Restart"));
  EXPECT_EQ(panel.cancelButton()->toolTip(), QStringLiteral("Cancel and delete"));
  // With these flags the panel floats above other windows and a press on it does not take the
  // keyboard from the window being recorded.
  EXPECT_TRUE(panel.windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
}

// Panel 300 x 40 on a screen whose visible part is 1440 x 876 from the origin.
TEST(RecordingPanelPlacement, UnderTheBorderWhenItFitsElseAboveTheBottomOfTheScreen) {
  const Size panel{300, 40};
  const Rect visible(0, 0, 1440, 876);
  struct Case {
    const char* name;
    Rect visible;
    std::optional<Rect> border;
    Point origin;
  };
  // Under the border means centred on it with a 12 pt gap: 96 + 204 - 150 = 150 across, 96 + 208 +
  // 12 = 316 down. The fallback is centred in the visible part, 24 pt above its bottom: (1440 -
  // 300) / 2 = 570 and 876 - 24 - 40 = 812. An empty visible rectangle takes the fallback too,
  // which gives -150 and 0 - 24 - 40 = -64.
  const std::vector<Case> cases{
      {"room below the area", visible, Rect(96, 96, 408, 208), {150, 316}},
      {"no room below", visible, Rect(96, 600, 408, 250), {570, 812}},
      // 824 + 12 + 40 = 876 is not below the bottom: no room.
      {"exactly no room", visible, Rect(96, 600, 408, 224), {570, 812}},
      {"one point of room", visible, Rect(96, 600, 408, 223), {150, 835}},
      {"window or display target", visible, std::nullopt, {570, 812}},
      {"no screen", Rect(), Rect(96, 96, 408, 208), {-150, -64}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RecordingWindows::panelOrigin(panel, c.visible, c.border), c.origin) << c.name;
}

// Panel 300 x 40; the keystroke capsule of a 1920 x 1080 display recording lies at
// (700, 988, 520, 64): 28 pt above the display's bottom, centred.
TEST(RecordingPanelPlacement, GivesWayToTheKeystrokeCapsule) {
  const Size panel{300, 40};
  const Rect visible(0, 0, 1920, 1080);
  const Rect capsule(700, 988, 520, 64);
  struct Case {
    const char* name;
    Rect visible;
    std::optional<Rect> border;
    Rect keys;
    Point origin;
  };
  // The usual place gives way to above, below, then beside the capsule. On the display the usual
  // top, 1080 - 24 - 40 = 1016, would overlap it, so the panel goes to 988 - 12 - 40 = 936. In the
  // 140 pt strip 80 - 52 = 28 lies over the visible top of 60, so it goes below: 80 + 64 + 12 =
  // 156. In the 90 pt strip it stands at 700 - 12 - 300 = 388, level with the capsule's middle: 10
  // + 32 - 20 = 22.
  const std::vector<Case> cases{
      {"display: 12 pt above the capsule", visible, std::nullopt, capsule, {810, 936}},
      {"a capsule away from the bottom leaves the place alone",
       visible,
       std::nullopt,
       Rect(700, 400, 520, 64),
       {810, 1016}},
      {"area with room below: under the border, clear of the capsule inside it",
       visible,
       Rect(96, 96, 808, 508),
       Rect(240, 508, 520, 64),
       {350, 616}},
      // A screen whose visible part runs from 60 to 200 pt: above the capsule there is no room.
      {"no room above: below the capsule",
       Rect(0, 60, 1920, 140),
       std::nullopt,
       Rect(700, 80, 520, 64),
       {810, 156}},
      // A screen 90 pt high with the capsule across its middle: beside it, on its left.
      {"no room above or below: beside it",
       Rect(0, 0, 1920, 90),
       std::nullopt,
       Rect(700, 10, 520, 64),
       {388, 22}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RecordingWindows::panelOrigin(panel, c.visible, c.border, c.keys), c.origin) << c.name;
}

// Every screen size, with and without a desktop panel at the bottom, and every kind of
// target: the recording panel never meets the keystroke capsule and stays on the screen.
TEST(RecordingPanelPlacement, NeverMeetsTheKeystrokeCapsuleOnAnyScreenOrTarget) {
  const std::vector<Size> screens{{640, 480},  {800, 600},   {1024, 768},  {1280, 800}, {1366, 768},
                                  {1440, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
  // A narrow and a wide panel: fonts and translations change its size.
  const std::vector<Size> panels{{260, 36}, {420, 48}};
  for (const Size& size : screens) {
    for (const double taskbar : {0.0, 40.0}) {
      // A second screen to the right of another, so the frames are not at the origin.
      const Rect screen(1920, 0, size.width, size.height);
      // Takes 28 pt off the top and the taskbar off the bottom: a 480 pt screen with a 40 pt
      // taskbar leaves 28 to 440. The capsule follows the target's frame while the panel must stay
      // in this part, so the two are placed from different rectangles.
      const Rect visible(screen.minX(), screen.minY() + 28, size.width, size.height - 28 - taskbar);
      const double w = size.width;
      const double h = size.height;
      struct Target {
        const char* name;
        Rect frame;
        bool area;
      };
      // Several targets end near the bottom edge, where capsule and panel want the same place. The
      // window reaching below starts 150 pt above the edge and is 400 pt high, so 250 pt of it are
      // off the screen; the tiny area is smaller than either panel.
      const std::vector<Target> targets{
          {"whole display", screen, false},
          {"maximised window", visible, false},
          {"small window at the bottom", Rect(screen.midX() - 200, visible.maxY() - 300, 400, 300), false},
          {"window reaching below the screen", Rect(screen.minX() + 40, screen.maxY() - 150, 600, 400),
           false},
          {"the whole screen as an area", screen, true},
          {"a band along the bottom", Rect(screen.minX(), screen.maxY() - 200, w, 200), true},
          {"an area ending 10 pt above the bottom", Rect(screen.minX() + w / 4, h / 2, w / 2, h / 2 - 10),
           true},
          {"a tiny area in the bottom corner", Rect(screen.minX(), screen.maxY() - 30, 30, 30), true},
          {"a small area at the top", Rect(screen.minX() + 100, screen.minY() + 40, 300, 200), true},
      };
      for (const Target& target : targets) {
        for (const Size& panel : panels) {
          // Both frames come from the functions under test and not from fixed numbers, so a
          // changed capsule size or margin is tried here as well. A target that is no area passes
          // no border, which sends the panel to its place at the bottom.
          const Rect keys = KeystrokeOverlay::panelFrame(target.frame);
          std::optional<Rect> border;
          if (target.area) border = RecordingWindows::borderFrame(target.frame);
          const Point origin = RecordingWindows::panelOrigin(panel, visible, border, keys);
          const Rect placed(origin.x, origin.y, panel.width, panel.height);
          // One check alone would not do: a panel pushed off the screen misses the capsule too,
          // and one kept on the screen could land on it.
          EXPECT_FALSE(placed.intersects(keys)) << target.name << " on " << w << " x " << h << ", taskbar "
                                                << taskbar << ", panel " << panel.width;
          EXPECT_TRUE(visible.contains(placed)) << target.name << " on " << w << " x " << h << ", taskbar "
                                                << taskbar << ", panel " << panel.width;
        }
      }
    }
  }
}

// A display recording that shows keys: the real panel opens clear of the real capsule.
TEST(RecordingPanelPlacement, OpensClearOfThePreparedCapsule) {
  QScreen* screen = QGuiApplication::primaryScreen();
  QCursor::setPos(screen->geometry().center());
  RecordingWindows windows;
  // The capsule has to exist before showPanel(), which places the panel around it. The pointer was
  // put on this screen first, so that the panel opens here and not on another display.
  windows.prepareKeystrokes(RecordTarget::display(DisplayGeometry::display(screen)));
  ASSERT_NE(windows.keystrokes().window(), nullptr);
  const QRect capsule = windows.keystrokes().window()->geometry();

  test::FakeRecordingSettings settings;
  test::ContentGrabber grabber;
  test::FakeNotifier notifier;
  RecordingController controller(windows, {}, notifier, settings, grabber,
                                 [] { return std::make_unique<FakeScreenStream>(); });
  controller.demoRecording();
  windows.showPanel(controller);
  ASSERT_NE(windows.panel(), nullptr);
  EXPECT_FALSE(windows.panel()->geometry().intersects(capsule));
  EXPECT_TRUE(screen->availableGeometry().contains(windows.panel()->geometry()));
  windows.close();
}

// Two displays: Left 1440 x 900 at the origin, Right 1280 x 800 from x 1440.
TEST(AreaBorder, FramesTheAreaOnItsScreenFourPointsOutAndLeavesTheAreaUncovered) {
  // The platform and its screens are chosen when the application starts, so the first run only
  // starts a child with two displays and returns. The rest of the body runs in that child.
  if (!test::inChild())
    return test::runInChild({QStringLiteral("-platform"), test::offscreenScreens(QStringLiteral("two-displays"))},
                            {});
  const auto on = [](const char* name) {
    for (const Display& display : DisplayGeometry::displays())
      if (display.name == QLatin1String(name)) return display;
    return Display{};
  };
  // The area is relative to its display: 1440 + 10 = 1450 on the desktop, and 20 down. The border
  // lies 4 pt outside it on each side, hence 1446, 16 and 208 x 108.
  const RecordTarget::Area right{on("Right"), Rect(10, 20, 200, 100)};
  ASSERT_EQ(RecordingWindows::areaOnScreen(right), Rect(1450, 20, 200, 100));
  EXPECT_EQ(RecordingWindows::borderFrame(Rect(1450, 20, 200, 100)), Rect(1446, 16, 208, 108));
  EXPECT_EQ(RecordingWindows::areaOnScreen({on("Left"), Rect(0, 0, 50, 50)}), Rect(0, 0, 50, 50));
  // Name and frame still fit, but the changed id matches no display. The lookup then yields no
  // rectangle, and showBorder() below opens nothing for it.
  Display gone = on("Right");
  gone.id += 1;
  EXPECT_EQ(RecordingWindows::areaOnScreen({gone, Rect(10, 20, 200, 100)}), std::nullopt);

  RecordingWindows windows;
  windows.showBorder(RecordTarget::area(gone, Rect(10, 20, 200, 100)));
  EXPECT_EQ(windows.border(), nullptr);
  windows.showBorder(RecordTarget::display(on("Right")));
  EXPECT_EQ(windows.border(), nullptr);
  windows.showBorder(RecordTarget(right));
  ASSERT_NE(windows.border(), nullptr);
  const QWidget& border = *windows.border();
  EXPECT_EQ(border.geometry(), QRect(1446, 16, 208, 108));
  // Clicks on the ring go through to whatever lies under it, so the border does not get in the way
  // of the recorded window.
  EXPECT_TRUE(border.windowFlags() & Qt::WindowTransparentForInput);
  // The window is a ring 4 points wide: the area inside is never painted.
  EXPECT_EQ(border.mask(), QRegion(0, 0, 208, 108).subtracted(QRegion(4, 4, 200, 100)));

  // The panel of that recording, with the pointer on the right display: under the border.
  QCursor::setPos(1500, 300);
  test::FakeRecordingSettings settings;
  test::ContentGrabber grabber;
  test::FakeNotifier notifier;
  RecordingController controller(windows, {}, notifier, settings, grabber,
                                 [] { return std::make_unique<FakeScreenStream>(); });
  // This controller was not started: the place depends on the border that is already up and on the
  // pointer, not on a running recording.
  windows.showPanel(controller);
  ASSERT_NE(windows.panel(), nullptr);
  const QRect panel = windows.panel()->geometry();
  // 12 pt under the ring, so at 136. The centre may be off by one because QRect counts whole
  // pixels and an even width has no middle one.
  EXPECT_EQ(panel.top(), 16 + 108 + 12);
  EXPECT_NEAR(panel.center().x(), 1446 + 104, 1);
  windows.close();
  EXPECT_EQ(windows.border(), nullptr);
  EXPECT_EQ(windows.panel(), nullptr);
}

// The snapshot mode's panels: a recording of 12 s, a border that takes clicks over the
// area, and the panel under it.
TEST(RecordingPanelDemo, RecordsForTwelveSecondsWithAFloatingBorderAndThePanelUnderIt) {
  test::FakeRecordingSettings settings;
  test::ContentGrabber grabber;
  test::FakeNotifier notifier;
  // The controller is given other windows than those under test, so what appears in `windows`
  // comes from demoPanels() alone.
  test::FakeRecordingWindows unused;
  RecordingController controller(unused, {}, notifier, settings, grabber,
                                 [] { return std::make_unique<FakeScreenStream>(); });
  RecordingWindows windows([&] { return controller.state().since.addSecs(12); });
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect frame = screen->geometry();
  const std::vector<QWidget*> shown = windows.demoPanels(controller, Rect(40, 30, 300, 200), screen);
  // The panel comes first in the list, the border second. demoPanels() also puts the controller in
  // its recording state, as no earlier step of this test does.
  ASSERT_EQ(shown, (std::vector<QWidget*>{windows.panel(), windows.border()}));
  EXPECT_EQ(controller.state().kind, Kind::recording);
  EXPECT_NEAR(controller.state().since.secsTo(QDateTime::currentDateTime()), 12, 1);
  EXPECT_EQ(windows.panel()->clock()->text(), QStringLiteral("0:12"));
  // 4 pt outside the area on each side, counted from the screen's corner: 40 - 4 = 36, 30 - 4 =
  // 26, 308 x 208. The panel's top is then 26 + 208 + 12 = 246 below that corner.
  EXPECT_EQ(windows.border()->geometry(), QRect(frame.x() + 36, frame.y() + 26, 308, 208));
  EXPECT_FALSE(windows.border()->windowFlags() & Qt::WindowTransparentForInput);
  EXPECT_EQ(windows.panel()->geometry().top(), frame.y() + 26 + 208 + 12);

  // Without a screen the area has no place on the desktop, so the list holds just the panel.
  const std::vector<QWidget*> withoutScreen = windows.demoPanels(controller, Rect(40, 30, 300, 200), nullptr);
  EXPECT_EQ(withoutScreen, (std::vector<QWidget*>{windows.panel()}));
}

}  // namespace
}  // namespace tovi
