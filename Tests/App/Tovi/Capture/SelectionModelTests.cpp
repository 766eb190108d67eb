/*
 * Drives a SelectionModel with scripted pointer, key and toolbar input, then checks what it
 * reports and what state it is left in. The helpers build lists of Step values, and run turns them
 * into direct calls on the model, while a Recorder connected beforehand collects the signals those
 * calls emit. EdgeCases is a table in which one row is one short session on a fresh model and
 * fresh preferences. The later tests query the model between steps, for things a final state can't
 * show, such as the cursor, the loupe or the placing of the toolbar. The windows and the two
 * sample points below are shared, so changing their numbers changes the expected values in many
 * rows.
 */
#include "Tovi/Capture/SelectionModel.h"

#include "Tovi/Common/Preferences.h"

#include "SelectionTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Capture/SelectionSettings.h"
#include "Tovi/PreferenceViews.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

namespace tovi {
namespace {

using Key = SelectionModel::Key;
using Mode = SelectionModel::Mode;
using Handle = SelectionModel::Handle;
using Cursor = SelectionModel::Cursor;
using Purpose = SelectionPurpose;
using Action = SelectionAction;
using Area = SelectionOutcome::Area;
using Win = SelectionOutcome::Window;
using Full = SelectionOutcome::FullScreen;
using Cancelled = SelectionOutcome::Cancelled;

// An 800 x 600 point display with two windows: "Mail" wholly on it, and a nameless one
// that reaches past its bottom-right corner.
constexpr std::uint32_t display = 7;
// Covers x 100 to 400 and y 100 to 300, so it lies wholly inside the 800 x 600 display and its
// clipped and whole frames are the same.
const Rect mail(100, 100, 300, 200);
// Runs to x 1000 and y 700. Only (600, 400, 200, 200) of it is on the display, which lets a test
// tell a clipped frame from a whole one.
const Rect overEdge(600, 400, 400, 300);
// The two frames don't overlap, so no expectation here depends on which window is in front.
const std::vector<SelectionModel::Window> windows{{11, mail, "Mail"}, {12, overEdge, ""}};

// One input to the model.
struct Step {
  // Each kind stands for one call on the model, made in run. The fields below are shared between
  // the kinds, and those a kind doesn't use keep their defaults and are ignored.
  enum class Kind { move, down, drag, up, key, perform, timer, toolbarTimer } kind;
  Point p{};
  // Read for drags and keys only.
  bool shift = false;
  // The number of clicks for a press, but the number of seconds for the two timer kinds.
  int clicks = 1;
  Key key = Key::escape;
  Action action{};
};
Step move(double x, double y) { return {Step::Kind::move, {x, y}}; }
// The count matters on a confirmed selection: a press of one click outside it and its handles
// starts a new rectangle, while one of two clicks leaves the selection as it was.
Step down(double x, double y, int clicks = 1) {
  Step s{Step::Kind::down, {x, y}};
  s.clicks = clicks;
  return s;
}
// With Shift the longer side of the drag sets both sides. From (100, 100) to (150, 300) the sides
// are 50 and 200, so the rectangle becomes 200 x 200. Dragged up-left from (300, 300) to (250,
// 100), it grows away from the press and starts at (100, 100).
Step drag(double x, double y, bool shift = false) { return {Step::Kind::drag, {x, y}, shift}; }
Step up(double x, double y) { return {Step::Kind::up, {x, y}}; }
// Shift makes an arrow key's step 10 points instead of 1. From a selection at (0, 0), left and
// then Shift with up give (-1, -10): unlike a move with the pointer, arrow keys aren't stopped at
// the edges.
Step key(Key k, bool shift = false) {
  Step s{Step::Kind::key};
  s.key = k;
  s.shift = shift;
  return s;
}
Step perform(Action a) {
  Step s{Step::Kind::perform};
  s.action = a;
  return s;
}
// The seconds travel in the clicks field. A delay chosen this way turns what Return gives from a
// capture into a timer action with that delay.
Step timerSeconds(int seconds) {
  Step s{Step::Kind::timer};
  s.clicks = seconds;
  return s;
}
// The delay a toolbar on display offers, as its view tells the model.
Step toolbarTimer(int seconds) {
  // This delay wins over the one set by timerSeconds, and zero counts as a choice too. After
  // timerSeconds(10), a toolbar showing 3 makes Return give timer(3), and one showing 0 makes it
  // give a plain capture, not timer(10).
  Step s{Step::Kind::toolbarTimer};
  s.clicks = seconds;
  return s;
}

// A press, one drag and a release.
std::vector<Step> dragged(Point from, Point to, bool shift = false) {
  // The release is at the point of the last drag, so it ends the gesture without moving the
  // rectangle any further.
  return {down(from.x, from.y), drag(to.x, to.y, shift), up(to.x, to.y)};
}
// No drag comes between press and release, so this is a click whatever the drag threshold is.
std::vector<Step> clicked(Point at) { return {down(at.x, at.y), up(at.x, at.y)}; }
// Lets a row of the table follow a ready-made gesture with more steps. The left list is taken by
// value, so it can be extended and returned without touching the caller's.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One row of the table. The defaults are expectations too: a row that leaves out outcomes,
// selection or toolbars still checks that there were none. Designated initializers must follow the
// order of the fields here, so moving a field means reordering the rows that name it.
struct Case {
  const char* name;
  Purpose purpose;
  std::vector<Step> steps;
  // Compared as a whole and in order, so an extra or repeated outcome fails the row.
  std::vector<SelectionOutcome> outcomes{};
  // Afterwards.
  std::optional<Rect> selection{};
  // True once a selection stays on the screen to be adjusted. A screenshot drag finishes at once
  // and leaves its rectangle unconfirmed, while an allInOne or record drag confirms it.
  bool confirmed = false;
  Mode mode = Mode::area;
  // How often a toolbar was asked for.
  int toolbars = 0;
  // An input, unlike the fields above: it sets the preferred recording format before the steps
  // run.
  bool recordsGIF = false;
};

// Collects what the model emits. The connected lambdas hold this object's address, so it must not
// be copied or moved in place of the original, and must be alive whenever the model may emit.
class Recorder {
 public:
  explicit Recorder(SelectionModel& model) {
    // The model is also the context object, so the connections end with it. Model and recorder
    // share a thread, so the lambdas run inside the emitting call and the results are there as
    // soon as run returns.
    QObject::connect(&model, &SelectionModel::finished, &model,
                     [this](const SelectionOutcome& o) { outcomes.push_back(o); });
    QObject::connect(&model, &SelectionModel::selectionStarted, &model, [this] { ++started; });
    QObject::connect(&model, &SelectionModel::selectionConfirmed, &model, [this] { ++toolbars; });
  }
  std::vector<SelectionOutcome> outcomes;
  int started = 0;
  int toolbars = 0;
};

// Calls the model directly, with no event loop or widget. The gesture lives in the model and not
// here, so a press in one call can be released in the next, and a test can look at the state in
// between.
void run(SelectionModel& model, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Kind::move:
        model.mouseMoved(s.p);
        break;
      case Step::Kind::down:
        model.mouseDown(s.p, s.clicks);
        break;
      case Step::Kind::drag:
        model.mouseDragged(s.p, s.shift);
        break;
      case Step::Kind::up:
        model.mouseUp(s.p);
        break;
      case Step::Kind::key:
        model.keyPressed(s.key, s.shift);
        break;
      case Step::Kind::perform:
        model.perform(s.action);
        break;
      case Step::Kind::timer:
        model.setTimerSeconds(s.clicks);
        break;
      case Step::Kind::toolbarTimer:
        model.setToolbarTimer(s.clicks);
        break;
    }
  }
}

// Well inside "Mail", more than 40 points from its edges, so small drags from here stay over the
// same window.
const Point inMail{150, 150};
// Left of both windows, so a press here has no window under it.
const Point desktop{50, 500};

// Runs each row on its own model, so the rows can be reordered or added to freely. Outcomes and
// final state are both checked, because they can differ: Return in the middle of a drag reports
// the full screen while the unfinished rectangle is still the selection.
TEST(SelectionModel, EdgeCases) {
  // Fractional rectangles grow outward to whole points: a drag from 10.5 to 14.5 covers 10 to 15,
  // so it is 5 wide. A handle is hit up to 8.5 points from its centre, half its 9-point square
  // plus 4 of slop. For a left handle at x 100 that makes 91.5 a hit and 91.4 a miss. A dragged
  // corner goes to the pointer itself, without keeping the offset of the grab: gripped at (203,
  // 153) and dragged to (320.2, 240.7), it ends at (321, 241).
  const Case cases[] = {
      // Drag thresholds: under 4 points either way is a click.
      {.name = "a 3 x 100 drag picks the window under the press",
       .purpose = Purpose::screenshot,
       .steps = dragged(inMail, {153, 250}),
       .outcomes = {Win{11, display, mail, Action::capture()}}},
      {.name = "a 3 x 100 drag over the desktop takes the whole display",
       .purpose = Purpose::screenshot,
       .steps = dragged(desktop, {53, 600}),
       .outcomes = {Area{display, {0, 0, 800, 600}, Action::capture()}}},
      {.name = "a 4 x 4 drag is an area",
       .purpose = Purpose::screenshot,
       .steps = dragged({10.5, 10.5}, {14.5, 14.5}),
       .outcomes = {Area{display, {10, 10, 5, 5}, Action::capture()}},
       .selection = Rect(10, 10, 5, 5)},
      {.name = "a click in text purpose reads the window's part on this display",
       .purpose = Purpose::text,
       .steps = clicked({700, 500}),
       .outcomes = {Area{display, {600, 400, 200, 200}, Action::text()}}},
      {.name = "a drag in text purpose copies text",
       .purpose = Purpose::text,
       .steps = dragged({10, 10}, {90, 60}),
       .outcomes = {Area{display, {10, 10, 80, 50}, Action::text()}},
       .selection = Rect(10, 10, 80, 50)},
      {.name = "a click on the desktop in text purpose reads the display",
       .purpose = Purpose::text,
       .steps = clicked(desktop),
       .outcomes = {Area{display, {0, 0, 800, 600}, Action::text()}}},
      {.name = "a click in scroll purpose picks nothing",
       .purpose = Purpose::scroll,
       .steps = clicked(inMail)},
      {.name = "a click on the desktop in allInOne purpose does nothing",
       .purpose = Purpose::allInOne,
       .steps = clicked(desktop)},

      // Shift squares from the press point towards the pointer.
      {.name = "Shift squares down-right",
       .purpose = Purpose::allInOne,
       .steps = dragged({100, 100}, {150, 300}, true),
       .selection = Rect(100, 100, 200, 200),
       .confirmed = true,
       .toolbars = 1},
      {.name = "Shift squares up-left",
       .purpose = Purpose::allInOne,
       .steps = dragged({300, 300}, {250, 100}, true),
       .selection = Rect(100, 100, 200, 200),
       .confirmed = true,
       .toolbars = 1},

      // Clamping to the display.
      {.name = "a drag past the edge stops at it",
       .purpose = Purpose::screenshot,
       .steps = dragged({700, 500}, {900, 700}),
       .outcomes = {Area{display, {700, 500, 100, 100}, Action::capture()}},
       .selection = Rect(700, 500, 100, 100)},
      {.name = "a drag past the top-left stops there",
       .purpose = Purpose::allInOne,
       .steps = dragged({50, 40}, {-30, -20}),
       .selection = Rect(0, 0, 50, 40),
       .confirmed = true,
       .toolbars = 1},
      {.name = "moving into a corner stops at the edges",
       .purpose = Purpose::allInOne,
       .steps =
           dragged({100, 100}, {300, 200}) + std::vector{down(200, 150), drag(-500, -500), up(-500, -500)},
       .selection = Rect(0, 0, 200, 100),
       .confirmed = true,
       .toolbars = 1},
      {.name = "moving into the far corner stops there",
       .purpose = Purpose::allInOne,
       .steps =
           dragged({100, 100}, {300, 200}) + std::vector{down(200, 150), drag(5000, 5000), up(5000, 5000)},
       .selection = Rect(600, 500, 200, 100),
       .confirmed = true,
       .toolbars = 1},
      {.name = "arrow keys move past the edges",
       .purpose = Purpose::allInOne,
       .steps = dragged({100, 100}, {300, 200}) +
                std::vector{down(200, 150), drag(-500, -500), up(0, 0), key(Key::left), key(Key::up, true)},
       .selection = Rect(-1, -10, 200, 100),
       .confirmed = true,
       .toolbars = 1},
      {.name = "arrow keys do nothing while choosing",
       .purpose = Purpose::allInOne,
       .steps = {key(Key::right), key(Key::down)}},

      // Handles.
      {.name = "the left handle dragged past the right edge flips and keeps following",
       .purpose = Purpose::allInOne,
       .steps = dragged({100, 100}, {200, 150}) + std::vector{down(100, 125), drag(250, 125), drag(260, 130)},
       .selection = Rect(200, 100, 60, 50),
       .confirmed = true,
       .toolbars = 1},
      {.name = "a handle is hit 4 points beyond its square",
       .purpose = Purpose::allInOne,
       .steps = dragged({100, 100}, {200, 150}) + std::vector{down(91.5, 125), drag(50, 125), up(50, 125)},
       .selection = Rect(50, 100, 150, 50),
       .confirmed = true,
       .toolbars = 1},
      {.name = "just beyond the slop a press starts a new rectangle",
       .purpose = Purpose::allInOne,
       .steps = dragged({100, 100}, {200, 150}) + dragged({91.4, 125}, {60, 160}),
       .selection = Rect(60, 125, 32, 35),
       .confirmed = true,
       .toolbars = 2},
      {.name = "the bottom-right corner resizes both ways",
       .purpose = Purpose::allInOne,
       .steps = dragged({100, 100}, {200, 150}) +
                std::vector{down(203, 153), drag(320.2, 240.7), up(320.2, 240.7)},
       .selection = Rect(100, 100, 221, 141),
       .confirmed = true,
       .toolbars = 1},
      {.name = "the top edge moves only the top",
       .purpose = Purpose::allInOne,
       .steps = dragged({100, 100}, {200, 150}) + std::vector{down(150, 100), drag(400, 20)},
       .selection = Rect(100, 20, 100, 130),
       .confirmed = true,
       .toolbars = 1},
      {.name = "a double click outside a confirmed selection keeps it",
       .purpose = Purpose::allInOne,
       .steps = dragged({100, 100}, {200, 150}) + std::vector{down(500, 500, 2)},
       .selection = Rect(100, 100, 100, 50),
       .confirmed = true,
       .toolbars = 1},

      // Window pick.
      {.name = "allInOne: a picked window and Return give the window",
       .purpose = Purpose::allInOne,
       .steps = clicked(inMail) + std::vector{key(Key::enter)},
       .outcomes = {Win{11, display, mail, Action::capture()}},
       .selection = mail,
       .confirmed = true,
       .toolbars = 1},
      {.name = "allInOne: a window past the edge is selected clipped and reported whole",
       .purpose = Purpose::allInOne,
       .steps = clicked({700, 500}) + std::vector{key(Key::enter)},
       .outcomes = {Win{12, display, overEdge, Action::capture()}},
       .selection = Rect(600, 400, 200, 200),
       .confirmed = true,
       .toolbars = 1},
      {.name = "allInOne: a nudged window becomes an area",
       .purpose = Purpose::allInOne,
       .steps = clicked(inMail) + std::vector{key(Key::right), key(Key::enter)},
       .outcomes = {Area{display, {101, 100, 300, 200}, Action::capture()}},
       .selection = Rect(101, 100, 300, 200),
       .confirmed = true,
       .toolbars = 1},
      {.name = "a picked window pinned stays a window",
       .purpose = Purpose::allInOne,
       .steps = clicked(inMail) + std::vector{perform(Action::pin())},
       .outcomes = {Win{11, display, mail, Action::pin()}},
       .selection = mail,
       .confirmed = true,
       .toolbars = 1},
      {.name = "a picked window with a timer is an area",
       .purpose = Purpose::allInOne,
       .steps = clicked(inMail) + std::vector{perform(Action::timer(3))},
       .outcomes = {Area{display, mail, Action::timer(3)}},
       .selection = mail,
       .confirmed = true,
       .toolbars = 1},
      {.name = "window mode picks on the press",
       .purpose = Purpose::screenshot,
       .steps = {key(Key::space), down(150, 150)},
       .outcomes = {Win{11, display, mail, Action::capture()}},
       .mode = Mode::window},
      {.name = "window mode over the desktop does nothing",
       .purpose = Purpose::screenshot,
       .steps = {key(Key::space), down(50, 500), up(50, 500)},
       .mode = Mode::window},
      {.name = "a window picked in window mode for recording returns to area mode",
       .purpose = Purpose::record,
       .steps = {key(Key::space), down(150, 150), up(150, 150)},
       .selection = mail,
       .confirmed = true,
       .toolbars = 1},
      {.name = "Space toggles the mode back",
       .purpose = Purpose::screenshot,
       .steps = {key(Key::space), key(Key::space)}},
      {.name = "Space does nothing in scroll purpose",
       .purpose = Purpose::scroll,
       .steps = {key(Key::space)}},
      {.name = "Space does nothing during a drag",
       .purpose = Purpose::allInOne,
       .steps = {down(10, 10), key(Key::space)}},
      {.name = "Space does nothing on a confirmed selection",
       .purpose = Purpose::allInOne,
       .steps = dragged({10, 10}, {90, 90}) + std::vector{key(Key::space)},
       .selection = Rect(10, 10, 80, 80),
       .confirmed = true,
       .toolbars = 1},

      // Escape.
      {.name = "Escape cancels while choosing",
       .purpose = Purpose::screenshot,
       .steps = {key(Key::escape)},
       .outcomes = {Cancelled{}}},
      {.name = "Escape on a confirmed allInOne selection returns to choosing",
       .purpose = Purpose::allInOne,
       .steps = dragged({10, 10}, {90, 90}) + std::vector{key(Key::escape)},
       .toolbars = 1},
      {.name = "a second Escape cancels",
       .purpose = Purpose::allInOne,
       .steps = dragged({10, 10}, {90, 90}) + std::vector{key(Key::escape), key(Key::escape)},
       .outcomes = {Cancelled{}},
       .toolbars = 1},
      {.name = "Escape on a confirmed recording selection cancels",
       .purpose = Purpose::record,
       .steps = dragged({10, 10}, {90, 90}) + std::vector{key(Key::escape)},
       .outcomes = {Cancelled{}},
       .selection = Rect(10, 10, 80, 80),
       .confirmed = true,
       .toolbars = 1},

      // Return.
      {.name = "Return with nothing selected: screenshot takes the display",
       .purpose = Purpose::screenshot,
       .steps = {key(Key::enter)},
       .outcomes = {Full{display, Action::capture()}}},
      {.name = "Return with nothing selected: allInOne takes the display",
       .purpose = Purpose::allInOne,
       .steps = {key(Key::enter)},
       .outcomes = {Full{display, Action::capture()}}},
      {.name = "Return with nothing selected: record follows the format",
       .purpose = Purpose::record,
       .steps = {key(Key::enter)},
       .outcomes = {Full{display, Action::recordVideo()}}},
      {.name = "Return with nothing selected: record as GIF",
       .purpose = Purpose::record,
       .steps = {key(Key::enter)},
       .outcomes = {Full{display, Action::recordGIF()}},
       .recordsGIF = true},
      {.name = "Return with nothing selected: text does nothing",
       .purpose = Purpose::text,
       .steps = {key(Key::enter)}},
      {.name = "Return with nothing selected: scroll does nothing",
       .purpose = Purpose::scroll,
       .steps = {key(Key::enter)}},
      {.name = "Return on a scroll selection starts scrolling",
       .purpose = Purpose::scroll,
       .steps = dragged({10, 10}, {90, 90}) + std::vector{key(Key::enter)},
       .outcomes = {Area{display, {10, 10, 80, 80}, Action::scroll()}},
       .selection = Rect(10, 10, 80, 80),
       .confirmed = true,
       .toolbars = 1},
      {.name = "Return with a delay chosen gives the timer",
       .purpose = Purpose::allInOne,
       .steps = dragged({10, 10}, {90, 90}) + std::vector{timerSeconds(5), key(Key::enter)},
       .outcomes = {Area{display, {10, 10, 80, 80}, Action::timer(5)}},
       .selection = Rect(10, 10, 80, 80),
       .confirmed = true,
       .toolbars = 1},
      {.name = "Return uses the delay the toolbar shows over the one chosen before",
       .purpose = Purpose::allInOne,
       .steps = dragged({10, 10}, {90, 90}) + std::vector{timerSeconds(10), toolbarTimer(3), key(Key::enter),
                                                          toolbarTimer(0), key(Key::enter)},
       .outcomes = {Area{display, {10, 10, 80, 80}, Action::timer(3)},
                    Area{display, {10, 10, 80, 80}, Action::capture()}},
       .selection = Rect(10, 10, 80, 80),
       .confirmed = true,
       .toolbars = 1},
      {.name = "Return during a drag takes the display",
       .purpose = Purpose::screenshot,
       .steps = {down(10, 10), drag(90, 90), key(Key::enter)},
       .outcomes = {Full{display, Action::capture()}},
       .selection = Rect(10, 10, 80, 80)},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchPreferences prefs;
    // The settings are a view of the preferences and follow later changes, which is why the format
    // can still be set on the next line. Both are declared before the model and so are destroyed
    // after it.
    std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
    prefs->setRecordFormat(c.recordsGIF ? VideoFormat::gif : VideoFormat::mp4);
    SelectionModel model(c.purpose, display, {800, 600}, 1, windows, *selection);
    // Connected before the first step, so no signal is missed.
    Recorder recorder(model);
    run(model, c.steps);
    EXPECT_EQ(recorder.outcomes, c.outcomes);
    EXPECT_EQ(model.selection(), c.selection);
    EXPECT_EQ(model.confirmed(), c.confirmed);
    EXPECT_EQ(model.mode(), c.mode);
    // Counts requests, not whether a toolbar is showing now. Moving or resizing a confirmed
    // selection asks for no new one, but drawing another rectangle does, which makes 2.
    EXPECT_EQ(recorder.toolbars, c.toolbars);
  }
}

// The right display starts at x 1440, so window 1 at x 1300 is listed there at 1300 - 1440 = -140,
// and frames are shifted but not clipped. Window 4 is on neither: it begins exactly where the left
// display ends, and sharing an edge isn't touching, while its top at 850 is below the right
// display's bottom at 800.
TEST(SelectionModel, ListsTheWindowsTouchingADisplayInItsSpace) {
  const Display left{1, "Left", {0, 0, 1440, 900}, {0, 0, 1440, 900}, 1};
  const Display right{2, "Right", {1440, 0, 1280, 800}, {1440, 0, 2560, 1600}, 2};
  const std::vector<WindowInfo> listed{
      {.id = 1, .frame = {1300, 100, 400, 300}, .ownerName = "Both"},
      {.id = 2, .frame = {10, 10, 100, 100}, .ownerName = "Left"},
      {.id = 3, .frame = {2000, 700, 300, 300}, .ownerName = ""},
      {.id = 4, .frame = {1440, 850, 100, 100}, .ownerName = "Nowhere"},
  };
  EXPECT_EQ(SelectionModel::windowsOn(left, listed),
            (std::vector<SelectionModel::Window>{{1, {1300, 100, 400, 300}, "Both"},
                                                 {2, {10, 10, 100, 100}, "Left"}}));
  EXPECT_EQ(SelectionModel::windowsOn(right, listed),
            (std::vector<SelectionModel::Window>{{1, {-140, 100, 400, 300}, "Both"},
                                                 {3, {560, 700, 300, 300}, ""}}));
}

// Tells a press that begins a new rectangle from one that changes the confirmed one or picks a
// window, by counting selectionStarted.
TEST(SelectionModel, APressStartsASelectionOnlyInAreaMode) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionModel model(Purpose::allInOne, display, {800, 600}, 1, windows, *selection);
  Recorder recorder(model);
  run(model, dragged({10, 10}, {90, 90}));
  EXPECT_EQ(recorder.started, 1);
  // Moving and resizing the confirmed selection starts nothing new.
  run(model, {down(50, 50), drag(60, 60), up(60, 60), down(100, 100), drag(120, 120), up(120, 120)});
  EXPECT_EQ(recorder.started, 1);
  // The first drag left (10, 10, 80, 80). The move by 10 made it (20, 20, 80, 80), whose corner at
  // (100, 100) is where the next press lands, and pulling that corner to (120, 120) makes it 100 x
  // 100.
  EXPECT_EQ(model.selection(), Rect(20, 20, 100, 100));
  // Puts the model back to choosing, so that the press below picks a window instead of acting on a
  // confirmed rectangle.
  model.clearSelection();
  model.setMode(Mode::window);
  run(model, {down(150, 150)});
  EXPECT_EQ(recorder.started, 1);
  EXPECT_EQ(model.selectedWindow(), (SelectionModel::PickedWindow{11, mail}));
}

// The cursor depends on the mode, on what is under the pointer and on whether a press is held.
// Over a confirmed selection the middles of the edges show resize arrows and the inside an open
// hand, while the corners keep the crosshair although they resize too.
TEST(SelectionModel, CursorFollowsWhatAPressWouldDo) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionModel model(Purpose::allInOne, display, {800, 600}, 1, windows, *selection);
  run(model, {move(10, 10)});
  EXPECT_EQ(model.cursor(), Cursor::crosshair);
  model.keyPressed(Key::space, false);
  EXPECT_EQ(model.cursor(), Cursor::pointingHand);
  model.keyPressed(Key::space, false);
  run(model, dragged({100, 100}, {200, 200}));
  const struct {
    Point at;
    Cursor cursor;
  } cases[] = {
      {{100, 100}, Cursor::crosshair},       {{150, 96}, Cursor::resizeUpDown},
      {{150, 204}, Cursor::resizeUpDown},    {{96, 150}, Cursor::resizeLeftRight},
      {{204, 150}, Cursor::resizeLeftRight}, {{150, 150}, Cursor::openHand},
      {{300, 300}, Cursor::crosshair},
  };
  for (const auto& c : cases) {
    run(model, {move(c.at.x, c.at.y)});
    EXPECT_EQ(model.cursor(), c.cursor) << c.at.x << ", " << c.at.y;
  }
  // The button is left down on purpose, to see the state in the middle of a move. The release
  // comes only after the checks.
  run(model, {down(150, 150)});
  EXPECT_EQ(model.cursor(), Cursor::closedHand);
  EXPECT_TRUE(model.moving());
  EXPECT_FALSE(model.showsLoupe());
  run(model, {up(150, 150)});
  EXPECT_EQ(model.cursor(), Cursor::openHand);
  EXPECT_FALSE(model.moving());
}

TEST(SelectionModel, HandlesAreNinePointSquaresInOrder) {
  // The order runs clockwise from the top-left corner, and the index stands for the handle. The
  // loop goes over the squares, so centres needs an entry for each of them.
  const auto squares = SelectionModel::handleRects({100, 100, 200, 100});
  const Point centres[] = {{100, 100}, {200, 100}, {300, 100}, {300, 150},
                           {300, 200}, {200, 200}, {100, 200}, {100, 150}};
  for (std::size_t i = 0; i < squares.size(); ++i)
    EXPECT_EQ(squares[i], Rect(centres[i].x - 4.5, centres[i].y - 4.5, 9, 9)) << i;

  // Where squares overlap on a tiny selection, the first in order wins.
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionModel model(Purpose::allInOne, display, {800, 600}, 1, {}, *selection);
  // The handles of a 4 x 4 selection are 2 points apart, so their hit areas cover one another
  // almost entirely.
  model.setSelection(Rect(100, 100, 4, 4));
  EXPECT_EQ(model.handleAt({102, 102}), Handle::topLeft);
  // With a reach of 8.5 points, the top-left handle ends at x 108.5 and the top one at 110.5, both
  // short of 111. The top-right one reaches 112.5 and comes before the others on that side, so it
  // wins.
  EXPECT_EQ(model.handleAt({111, 98}), Handle::topRight);
  EXPECT_EQ(model.handleAt({200, 200}), std::nullopt);
}

TEST(SelectionModel, SizeTextCountsPixelsUnlessDownscaled) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  // Two pixels to a point, so 100 x 50 points read as 200 x 100 pixels.
  SelectionModel model(Purpose::allInOne, display, {800, 600}, 2, windows, *selection);
  EXPECT_EQ(model.sizeText({10, 10, 100, 50}), QStringLiteral("200 \u00D7 100"));
  // Changed while the model is in use, and the next text already follows it: the size is now in
  // points. It stays on for the window texts below.
  prefs->setDownscaleRetina(true);
  EXPECT_EQ(model.sizeText({10, 10, 100, 50}), QStringLiteral("100 \u00D7 50"));
  // A window highlighted in window mode is named first, when it has a name.
  model.setMode(Mode::window);
  model.mouseMoved({150, 150});
  EXPECT_EQ(model.hole(), mail);
  EXPECT_EQ(model.sizeText(mail), QStringLiteral("Mail  \u00B7  300 \u00D7 200"));
  model.mouseMoved({700, 500});
  // The hole is clipped to the display, where the window itself runs on to (1000, 700).
  EXPECT_EQ(model.hole(), Rect(600, 400, 200, 200));
  EXPECT_EQ(model.sizeText(*model.hole()), QStringLiteral("200 \u00D7 200"));
  model.mouseMoved({50, 50});
  EXPECT_EQ(model.hole(), std::nullopt);
}

TEST(SelectionModel, LabelLoupeAndToolbarStayOnTheDisplay) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionModel model(Purpose::allInOne, display, {800, 600}, 1, {}, *selection);
  // The size label goes inside the bottom once the selection is within 34 points of it.
  EXPECT_EQ(model.sizeLabelOrigin({10, 10, 100, 556}), Point(10, 574));
  // With the bottom edge at 566 exactly 34 points are left, and the label still goes 8 below it,
  // at 574. One point more leaves 33, and it moves to 30 above the edge, 567 - 30 = 537.
  EXPECT_EQ(model.sizeLabelOrigin({10, 10, 100, 557}), Point(10, 537));

  // The loupe sits down-right of the pointer, and flips on each side without room.
  const struct {
    Point mouse;
    Point topLeft;
  } loupes[] = {
      {{0, 0}, {22, 22}},       {{400, 300}, {422, 322}}, {{648, 300}, {670, 322}},
      {{649, 300}, {501, 322}}, {{400, 418}, {422, 440}}, {{400, 419}, {422, 241}},
      {{800, 600}, {652, 422}}, {{800, 0}, {652, 22}},    {{0, 600}, {22, 422}},
  };
  // The circle starts 22 points from the pointer and is 126 across. At x 648 it ends at 796 and
  // stays; at 649 it would end at 797, so it flips to 649 - 22 - 126 = 501. Downwards 30 more
  // points are kept free below the circle: at y 418 that ends at 596, and at 419 it flips to 419 -
  // 22 - 126 - 30 = 241. The two directions flip independently.
  for (const auto& l : loupes) {
    model.setMouse(l.mouse);
    EXPECT_EQ(model.loupeCircle(), Rect(l.topLeft.x, l.topLeft.y, 126, 126))
        << l.mouse.x << ", " << l.mouse.y;
  }

  // The toolbar: below, else above, else inside along the bottom; 8 points from the sides.
  const struct {
    Rect selection;
    Point topLeft;
  } toolbars[] = {
      {{100, 100, 200, 100}, {50, 212}}, {{0, 100, 100, 100}, {8, 212}},   {{700, 100, 100, 100}, {492, 212}},
      {{100, 500, 200, 60}, {50, 448}},  {{100, 20, 200, 560}, {50, 528}},
  };
  // The bar is centred on the selection with a gap of 12: 200 + 12 = 212 below the first. For the
  // fourth, 572 + 40 would pass 600, so it goes above, at 500 - 12 - 40 = 448. The last has no
  // room on either side and gets 580 - 12 - 40 = 528, inside. Sideways it is held between 8 and
  // 800 - 300 - 8 = 492.
  for (const auto& t : toolbars) {
    model.setSelection(t.selection);
    EXPECT_EQ(model.toolbarFrame({300, 40}), Rect(t.topLeft.x, t.topLeft.y, 300, 40));
  }
}

TEST(SelectionModel, TheLoupeAndHintFollowTheState) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionModel model(Purpose::allInOne, display, {800, 600}, 2, windows, *selection);
  model.mouseMoved({10.7, 20.2});
  // Scaled first and rounded down afterwards: 10.7 x 2 = 21.4 gives 21, where rounding first would
  // give 20.
  EXPECT_EQ(model.pixelUnderMouse(), Point(21, 40));
  EXPECT_TRUE(model.showsLoupe());
  EXPECT_TRUE(model.showsHint());
  run(model, {down(10, 10), drag(90, 90)});
  EXPECT_TRUE(model.showsLoupe());  // also while a new rectangle is dragged out
  EXPECT_FALSE(model.showsHint());
  run(model, {up(90, 90)});
  EXPECT_FALSE(model.showsLoupe());
  // A confirmed selection hides the loupe by itself, so it has to go before the preference can be
  // tested.
  model.clearSelection();
  prefs->setShowMagnifier(false);
  EXPECT_FALSE(model.showsLoupe());
  // Turned on again so that the next check fails unless window mode alone hides the loupe.
  prefs->setShowMagnifier(true);
  model.setMode(Mode::window);
  EXPECT_FALSE(model.showsLoupe());
  model.mouseMoved({150, 150});
  EXPECT_FALSE(model.showsHint());  // a window under the pointer
}

}  // namespace
}  // namespace tovi
