// The canvas's pointer gestures without a window: synthetic mouse events sent to a canvas in
// a scroll view that is never shown, and what they leave in the editor model (marks, undo
// steps, selection, crop draft). The smart pen's hold timer runs on a manual clock.
#include "Tovi/Editor/CanvasScrollView.h"
#include "Tovi/Editor/CanvasView.h"

#include "EditorTestSupport.h"
#include "MarkShapes.h"
#include "Platform/Async.h"
#include "Support/ScratchPreferences.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovi {
namespace {

using Kind = Annotation::Kind;

// One pointer event, at an image point; `ms` is its time stamp.
struct Step {
  QEvent::Type type;
  Point at;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  Qt::MouseButton button = Qt::LeftButton;
  // Left at 0 for most steps. The tests of the pointer filter set it, because the filter needs the
  // time between two events.
  ulong ms = 0;
};

Step press(Point at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {QEvent::MouseButtonPress, at, modifiers};
}
// What Qt sends in place of the second press of a double click.
Step doubleClick(Point at) { return {QEvent::MouseButtonDblClick, at}; }
Step drag(Point to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return {QEvent::MouseMove, to, modifiers}; }
// Where the button comes up does not matter: a mark ends where the last drag left it.
Step release() { return {QEvent::MouseButtonRelease, {}}; }

using test::describe;
using test::made;
using test::sameShapes;
using test::Shape;

// Pointer events go to the canvas at image points.
struct Canvas : ScrolledCanvas {
  using ScrolledCanvas::ScrolledCanvas;

  // This name hides the base's send, so the base has to be named in the call. Without that the
  // compiler would find only this one-argument version.
  void send(const Step& step) {
    ScrolledCanvas::send(step.type, step.at, step.modifiers, step.button, step.ms);
  }
  void run(const std::vector<Step>& steps) {
    for (const Step& step : steps) send(step);
  }
};

// One row of the table. The default initialisers let a case name only what differs, and the
// defaults are expectations too: a case without `after` must leave no marks, and one without
// `undoSteps` must record nothing.
struct GestureCase {
  const char* name;
  EditorTool tool;
  // Image pixels per view point. A press at x = 112 is 12 pixels from the arrow's end at 100: that
  // is 12 view points at scale 1, outside the reach of 8, but 6 at scale 2, inside it.
  double pixelScale = 1;
  // Shrinks the reach around a mark's outline in image pixels, but not the reach around a handle.
  double zoom = 1;
  // Before the press: the marks (added in one undo step), the selected one, the draft.
  std::vector<Shape> marks{};
  // An index into `marks`, not an id: the test looks the id up once the marks are in the document.
  std::optional<size_t> selectedBefore{};
  std::optional<Rect> draftBefore{};
  std::vector<Step> steps{};
  // Afterwards.
  std::vector<Shape> after{};
  // Counts what the gesture itself recorded. The step that put `marks` in place is already
  // subtracted.
  size_t undoSteps = 0;
  // An index into the marks afterwards. Left empty, it means that nothing may be selected, not
  // that the selection goes unchecked.
  std::optional<size_t> selected{};
  // Compared for the crop tool alone, where an empty value would mean that no draft is left.
  std::optional<Rect> draft{};
  // Compared only when given: the colour the model holds after a mark was picked up.
  std::optional<RGBA> color{};
};

// GoogleTest finds this overload by the argument's namespace and prints a failing case by its
// name. Without it the report would show the bytes of the struct.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

// A test's name from its case's name.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
  // GoogleTest accepts only letters, digits and underscores here and needs each name to be unique
  // within a suite. Two case names that differ in punctuation alone would therefore clash: "zoom
  // 2, 12" becomes "zoom_2__12".
  std::string name;
  // The cast below is needed because isalnum is undefined for negative values, which a plain char
  // can hold for characters outside ASCII.
  for (const char ch : std::string(info.param.name))
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

// An arrow from (20, 20) to (100, 60): its middle is (60, 40).
const Shape arrow{Kind::arrow, {20, 20}, {100, 60}};
// The same points as the arrow, in a colour of its own, so that a case can tell whether picking
// the mark up loaded its colour into the model.
const Shape blueArrow{Kind::arrow, {20, 20}, {100, 60}, {}, 0, RGBA::Blue()};
// Pressed in two ways: at (20, 60), the middle of its left side, to move it, and at (123, 18),
// near the top-right corner (120, 20), to resize it. After a drag to (150, 10) the corner lies
// exactly there: the 3 and 2 pixels by which the press missed it are not kept.
const Shape box{Kind::rectangle, {20, 20}, {120, 100}};
// Its two points are the same, as a click leaves them. It carries number 1, so the next counter
// drawn beside it is expected to get 2.
const Shape counter1{Kind::counter, {60, 60}, {60, 60}, {}, 1};
// The tolerance cases press at (100, 105), 5 pixels below it. On the screen that is 5 points at
// zoom 1, 10 at zoom 2, and 5 again at zoom 2 with pixel scale 2. With a tolerance of 6, only the
// second misses.
const Shape line{Kind::line, {20, 100}, {180, 100}};
// Spans x from 10 to 60 and y from 10 to 50. Moved right by 300, its left edge stops at 200 - 50 =
// 150. With its top-left corner dragged to (80, 70), the fixed corner (60, 50) becomes the new
// top-left and the draft is 20 by 20.
const Rect draft(10, 10, 50, 40);

// Diagonal at 45 degrees from (10, 10), as far from it as (40, 38).
const double diagonal = std::hypot(30.0, 28.0) / std::sqrt(2.0);
// Diagonal at 45 degrees from the arrow's end (100, 60), as far from it as (55, 22).
const double startDiagonal = std::hypot(45.0, 38.0) / std::sqrt(2.0);

// Shift on the arrow: the offset (40, 10) lies at about 14 degrees, nearest to 0, and keeps its
// length of 41.23, so the end is (61.23, 20). Shift on the rectangle: of the offsets -40 and 20
// the larger sets both sides, which gives (60, 140). The click limit goes by distance: (2, 2) is
// 2.83 pixels and leaves nothing, exactly 3 is kept. In the two-point pen stroke the middle point
// is dropped, being only 1.12 pixels from the first.
const std::vector<GestureCase> cases = {
    // Drawing.
    {.name = "a click with the rectangle tool leaves nothing and clears the selection",
     .tool = EditorTool::rectangle,
     .marks = {arrow},
     .selectedBefore = 0,
     .steps = {press({150, 120}), release()},
     .after = {arrow}},
    {.name = "a rectangle 100 wide and 0 high is kept",
     .tool = EditorTool::rectangle,
     .steps = {press({50, 120}), drag({150, 120}), release()},
     .after = {{Kind::rectangle, {50, 120}, {150, 120}}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "a rectangle dragged under 3 pixels is a click",
     .tool = EditorTool::rectangle,
     .steps = {press({50, 120}), drag({52, 122}), release()}},
    {.name = "an arrow with Shift ends at a multiple of 45 degrees",
     .tool = EditorTool::arrow,
     .steps = {press({20, 20}), drag({60, 30}, Qt::ShiftModifier), release()},
     .after = {{Kind::arrow, {20, 20}, {20 + std::hypot(40.0, 10.0), 20}}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "a rectangle with Shift is a square on the side the pointer went",
     .tool = EditorTool::rectangle,
     .steps = {press({100, 100}), drag({60, 120}, Qt::ShiftModifier), release()},
     .after = {{Kind::rectangle, {100, 100}, {60, 140}}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "the rectangle tool picks up an arrow, loads its colour and moves it",
     .tool = EditorTool::rectangle,
     .marks = {blueArrow},
     .steps = {press({60, 40}), drag({70, 50}), release()},
     .after = {{Kind::arrow, {30, 30}, {110, 70}}},
     .undoSteps = 1,
     .selected = 0,
     .color = RGBA::Blue()},
    {.name = "with Alt the rectangle tool draws over the arrow",
     .tool = EditorTool::rectangle,
     .marks = {blueArrow},
     .steps = {press({60, 40}, Qt::AltModifier), drag({90, 80}), release()},
     .after = {arrow, {Kind::rectangle, {60, 40}, {90, 80}}},
     .undoSteps = 1,
     .selected = 1},
    {.name = "a double click is a press: its drag draws",
     .tool = EditorTool::rectangle,
     .steps = {press({50, 50}), release(), doubleClick({50, 50}), drag({90, 80}), release()},
     .after = {{Kind::rectangle, {50, 50}, {90, 80}}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "a press before the last release ends the last gesture first",
     .tool = EditorTool::rectangle,
     .steps = {press({50, 50}), drag({90, 80}), press({150, 120}), release()},
     .after = {{Kind::rectangle, {50, 50}, {90, 80}}},
     .undoSteps = 1},
    {.name = "the right button does nothing",
     .tool = EditorTool::rectangle,
     .steps = {{QEvent::MouseButtonPress, {50, 50}, Qt::NoModifier, Qt::RightButton},
               {QEvent::MouseMove, {90, 80}, Qt::NoModifier, Qt::RightButton},
               {QEvent::MouseButtonRelease, {90, 80}, Qt::NoModifier, Qt::RightButton}}},
    {.name = "a mark drawn far off the canvas is kept where the pointer went",
     .tool = EditorTool::line,
     .steps = {press({190, 140}), drag({900, -400}), release()},
     .after = {{Kind::line, {190, 140}, {900, -400}}},
     .undoSteps = 1,
     .selected = 0},

    // Strokes.
    {.name = "a highlighter with Shift collapses to one segment, then goes on without it",
     .tool = EditorTool::highlighter,
     .steps = {press({10, 10}), drag({20, 12}), drag({40, 38}, Qt::ShiftModifier), drag({60, 50}), release()},
     .after = {{Kind::highlighter,
                {10, 10},
                {60, 50},
                {{10, 10}, {10 + diagonal, 10 + diagonal}, {60, 50}}}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "a pen click leaves nothing",
     .tool = EditorTool::pen,
     .steps = {press({50, 50}), release()}},
    {.name = "a pen stroke within 1.5 pixels leaves nothing",
     .tool = EditorTool::pen,
     .steps = {press({50, 50}), drag({51, 50.5}), drag({50.5, 51.2}), drag({49, 50}), release()}},
    {.name = "a pen stroke of two points is kept",
     .tool = EditorTool::pen,
     .steps = {press({50, 50}), drag({51, 50.5}), drag({52, 50}), release()},
     .after = {{Kind::pen, {50, 50}, {52, 50}, {{50, 50}, {52, 50}}}},
     .undoSteps = 1,
     .selected = 0},

    // Handles: 8 view points, whatever the zoom.
    {.name = "a press within 8 view points of the selected arrow's end drags that end, over a mark on top",
     .tool = EditorTool::rectangle,
     .marks = {arrow, {Kind::rectangle, {80, 58}, {130, 90}}},
     .selectedBefore = 0,
     .steps = {press({106, 60}), drag({140, 110}), release()},
     .after = {{Kind::arrow, {20, 20}, {140, 110}}, {Kind::rectangle, {80, 58}, {130, 90}}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "at pixel scale 2, 12 pixels are 6 view points: the end is grabbed",
     .tool = EditorTool::rectangle,
     .pixelScale = 2,
     .marks = {arrow},
     .selectedBefore = 0,
     .steps = {press({112, 60}), drag({140, 110}), release()},
     .after = {{Kind::arrow, {20, 20}, {140, 110}}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "at zoom 2, 12 pixels are still 12 view points: a new rectangle",
     .tool = EditorTool::rectangle,
     .zoom = 2,
     .marks = {arrow},
     .selectedBefore = 0,
     .steps = {press({112, 60}), drag({140, 110}), release()},
     .after = {arrow, {Kind::rectangle, {112, 60}, {140, 110}}},
     .undoSteps = 1,
     .selected = 1},
    {.name = "the top-right handle of a box moves its right and top sides",
     .tool = EditorTool::select,
     .marks = {box},
     .selectedBefore = 0,
     .steps = {press({123, 18}), drag({150, 10}), release()},
     .after = {{Kind::rectangle, {20, 10}, {150, 100}}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "an arrow's start dragged with Shift lies at 45 degrees around its end",
     .tool = EditorTool::select,
     .marks = {arrow},
     .selectedBefore = 0,
     .steps = {press({20, 20}), drag({55, 22}, Qt::ShiftModifier), release()},
     .after = {{Kind::arrow, {100 - startDiagonal, 60 - startDiagonal}, {100, 60}}},
     .undoSteps = 1,
     .selected = 0},

    // Hit tolerance: 6 points on the screen.
    {.name = "at zoom 1 a press 5 pixels off a line picks it up",
     .tool = EditorTool::select,
     .marks = {line},
     .steps = {press({100, 105}), drag({100, 125}), release()},
     .after = {{Kind::line, {20, 120}, {180, 120}}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "at zoom 2 a press 5 pixels off a line misses it",
     .tool = EditorTool::select,
     .zoom = 2,
     .marks = {line},
     .steps = {press({100, 105}), drag({100, 125}), release()},
     .after = {line}},
    {.name = "at zoom 2 and pixel scale 2 a press 5 pixels off a line picks it up",
     .tool = EditorTool::select,
     .pixelScale = 2,
     .zoom = 2,
     .marks = {line},
     .steps = {press({100, 105}), drag({100, 125}), release()},
     .after = {{Kind::line, {20, 120}, {180, 120}}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "the select tool on nothing clears the selection",
     .tool = EditorTool::select,
     .marks = {line},
     .selectedBefore = 0,
     .steps = {press({100, 20}), drag({120, 30}), release()},
     .after = {line}},

    // Moving.
    {.name = "Shift-move by (10, 10) is vertical",
     .tool = EditorTool::select,
     .marks = {box},
     .steps = {press({20, 60}), drag({30, 70}, Qt::ShiftModifier), release()},
     .after = {{Kind::rectangle, {20, 30}, {120, 110}}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "Shift-move by (10, 9) is horizontal",
     .tool = EditorTool::select,
     .marks = {box},
     .steps = {press({20, 60}), drag({30, 69}, Qt::ShiftModifier), release()},
     .after = {{Kind::rectangle, {30, 20}, {130, 100}}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "a click on a mark without moving records nothing",
     .tool = EditorTool::select,
     .marks = {box},
     .steps = {press({20, 60}), release()},
     .after = {box},
     .selected = 0},

    // Counters.
    {.name = "a counter click on a rectangle adds a counter on top",
     .tool = EditorTool::counter,
     .marks = {box},
     .steps = {press({20, 60}), release()},
     .after = {box, {Kind::counter, {20, 60}, {20, 60}, {}, 1}},
     .undoSteps = 1,
     .selected = 1},
    {.name = "a counter click on a counter selects it and a drag moves it",
     .tool = EditorTool::counter,
     .marks = {counter1},
     .steps = {press({60, 60}), drag({80, 90}), release()},
     .after = {{Kind::counter, {80, 90}, {80, 90}, {}, 1}},
     .undoSteps = 1,
     .selected = 0},
    {.name = "Alt on a counter starts a new one, kept when dragged 3 pixels",
     .tool = EditorTool::counter,
     .marks = {counter1},
     .steps = {press({60, 60}, Qt::AltModifier), drag({63, 60}), release()},
     .after = {counter1, {Kind::counter, {60, 60}, {63, 60}, {}, 2}},
     .undoSteps = 1,
     .selected = 1},
    {.name = "Alt on a counter dragged under 3 pixels leaves nothing",
     .tool = EditorTool::counter,
     .marks = {counter1},
     .steps = {press({60, 60}, Qt::AltModifier), drag({62, 61}), release()},
     .after = {counter1}},

    // Crop drafts: always inside the 200 x 150 image, never an undo step.
    {.name = "a crop draft dragged past the right edge stops flush at its size",
     .tool = EditorTool::crop,
     .draftBefore = draft,
     .steps = {press({30, 30}), drag({330, 30}), release()},
     .draft = Rect(150, 10, 50, 40)},
    {.name = "a crop corner dragged past the opposite one turns the draft over",
     .tool = EditorTool::crop,
     .draftBefore = draft,
     .steps = {press({13, 8}), drag({80, 70}), release()},
     .draft = Rect(60, 50, 20, 20)},
    {.name = "a click inside the crop draft changes nothing",
     .tool = EditorTool::crop,
     .draftBefore = draft,
     .steps = {press({30, 30}), release()},
     .draft = draft},
    {.name = "a click outside the crop draft changes nothing",
     .tool = EditorTool::crop,
     .draftBefore = draft,
     .steps = {press({120, 100}), release()},
     .draft = draft},
    {.name = "a new crop draft dragged off the canvas is clipped to the image",
     .tool = EditorTool::crop,
     .draftBefore = draft,
     .steps = {press({100, 100}), drag({500, -300}), release()},
     .draft = Rect(100, 0, 100, 100)},
    {.name = "a crop corner dragged far off the canvas is clipped to the image",
     .tool = EditorTool::crop,
     .zoom = 2,
     .draftBefore = draft,
     .steps = {press({60, 50}), drag({-300, 900}), release()},
     .draft = Rect(0, 10, 10, 140)},
    {.name = "a crop draft spanned wholly off the image leaves the draft as it was",
     .tool = EditorTool::crop,
     .draftBefore = draft,
     .steps = {press({205, 75}), drag({260, 100}), release()},
     .draft = draft},
};

class CanvasGestures : public testing::TestWithParam<GestureCase> {};

TEST_P(CanvasGestures, EdgeCases) {
  // The order of the setup matters: marks first, then the selection that needs their ids, and the
  // reference copies last, just before the events.
  const GestureCase& c = GetParam();
  test::ScratchPreferences prefs;
  Canvas canvas(*prefs, c.pixelScale, c.zoom);
  EditorModel& model = canvas.model();
  // The pen draws plain strokes here; the smart pen's steps are SmartPen's.
  model.setSmartPen(false);
  model.setTool(c.tool);
  if (!c.marks.empty()) {
    // The marks go in with one change to the model, and so in one undo step, however many there
    // are.
    EditorDocument document;
    for (const Shape& shape : c.marks) document.annotations.push_back(made(shape));
    model.change(document);
  }
  if (c.selectedBefore) model.setSelectedID(model.document().annotations[*c.selectedBefore].id);
  if (c.draftBefore) model.setCropDraft(c.draftBefore);
  canvas.view->updateFrame();
  // Taken after the setup, so the undo at the end is expected to bring back the marks the case
  // began with, not an empty document.
  const EditorDocument before = model.document();
  const size_t stepsBefore = canvas.undoSteps();

  canvas.run(c.steps);

  const std::vector<Annotation>& marks = model.document().annotations;
  EXPECT_TRUE(sameShapes(marks, c.after)) << describe(marks);
  EXPECT_EQ(canvas.undoSteps() - stepsBefore, c.undoSteps);
  EXPECT_FALSE(model.liveStart()) << "the gesture was left open";
  // at() throws when the gesture left fewer marks than expected. The comparison of shapes above
  // only notes a failure and goes on, so a plain index could read past the end.
  if (c.selected)
    EXPECT_EQ(model.selectedID(), marks.at(*c.selected).id);
  else
    EXPECT_EQ(model.selectedID(), std::nullopt);
  // A crop gesture edits the draft and not the document, which is why these cases expect no undo
  // step and have their result checked here.
  if (c.tool == EditorTool::crop) {
    EXPECT_EQ(model.cropDraft(), c.draft);
  }
  if (c.color) {
    EXPECT_EQ(model.color(), *c.color);
  }
  // Every shared view followed the gesture.
  EXPECT_EQ(canvas.editor.item->document, model.document());

  // The gesture is one step: one undo brings back the document from before the press.
  if (c.undoSteps == 1) {
    // Left out when no step was recorded: the undo would then take away the marks of the setup and
    // the comparison would fail for no reason.
    model.undo();
    EXPECT_EQ(model.document(), before);
  }
}

// The last argument turns the case names into test names, so a single row can be run with a
// filter.
INSTANTIATE_TEST_SUITE_P(Table, CanvasGestures, testing::ValuesIn(cases), caseName<GestureCase>);

// Ctrl+Z or the Delete key while the button is down: no step acts on a mark that is gone,
// and the release still ends the gesture, so the next one starts clean.
TEST(CanvasGesturesUnderChange, TheDocumentChangesDuringADrag) {
  struct Case {
    const char* name;
    EditorTool tool;
    // The press, on the arrow or its selected end, or on nothing.
    Point at;
    // True for an undo in the middle of the drag, false for deleting the arrow.
    bool undo;
  };
  // The three places decide the gesture: (150, 120) is clear of the arrow, so the rectangle tool
  // draws; (60, 40) is the arrow's middle, so it moves; (100, 60) is its end, so the handle is
  // dragged.
  const std::vector<Case> changes = {
      {"undo while drawing", EditorTool::rectangle, {150, 120}, true},
      {"undo while moving", EditorTool::select, {60, 40}, true},
      {"undo while dragging a handle", EditorTool::select, {100, 60}, true},
      {"delete while moving", EditorTool::select, {60, 40}, false},
      {"delete while dragging a handle", EditorTool::select, {100, 60}, false},
  };
  for (const Case& c : changes) {
    SCOPED_TRACE(c.name);
    test::ScratchPreferences prefs;
    Canvas canvas(*prefs, 1, 1);
    EditorModel& model = canvas.model();
    model.setTool(c.tool);
    const Annotation shown = canvas.editor.add(made(arrow));
    // Handles belong to the selected mark, so the cases that press on the arrow's end need it
    // selected beforehand.
    model.setSelectedID(shown.id);

    // There is no release, so the gesture is still open when the document changes under it.
    canvas.run({press(c.at), drag({170, 130})});
    // Guards the test itself: if no live edit were running, the undo or delete below would
    // interrupt nothing and the checks would pass without meaning.
    ASSERT_TRUE(model.liveStart());
    if (c.undo) {
      model.undo();
    } else {
      // Selected again so that the delete is sure to take the arrow, whatever the press did to the
      // selection.
      model.setSelectedID(shown.id);
      model.deleteSelection();
    }
    // The state that the undo or delete left. The drag and the release that follow still reach the
    // canvas, but neither may bring the mark back or change anything else.
    const EditorDocument changed = model.document();
    canvas.run({drag({180, 140}), release()});
    EXPECT_EQ(model.document(), changed) << describe(model.document().annotations);
    EXPECT_FALSE(model.liveStart());

    // A fresh gesture draws, and one undo takes back only what it drew.
    model.setTool(EditorTool::line);
    const EditorDocument beforeLine = model.document();
    canvas.run({press({10, 140}), drag({60, 140}), release()});
    // Ends the test if no mark was added, because back() on an empty list is undefined.
    ASSERT_EQ(model.document().annotations.size(), beforeLine.annotations.size() + 1);
    EXPECT_EQ(model.document().annotations.back().end, (Point{60, 140}));
    // If the interrupted gesture had left something open, this undo would go back further than the
    // line or not far enough.
    model.undo();
    EXPECT_EQ(model.document(), beforeLine);
  }
}

// Between the press and the release every drag is a live edit: the shared capture follows
// the pointer while undo stays as it was.
TEST(CanvasGesturesUnderChange, DragsAreLiveEdits) {
  test::ScratchPreferences prefs;
  Canvas canvas(*prefs, 1, 1);
  EditorModel& model = canvas.model();
  model.setTool(EditorTool::ellipse);
  const EditorDocument before = model.document();
  canvas.run({press({20, 20}), drag({80, 60})});
  ASSERT_EQ(canvas.editor.item->document.annotations.size(), 1u);
  EXPECT_EQ(canvas.editor.item->document.annotations[0].end, (Point{80, 60}));
  EXPECT_EQ(canvas.undoSteps(), 0u);
  // The live edit keeps the document from before the press, which is what the single undo step
  // will return to.
  EXPECT_EQ(model.liveStart(), before);
  // A second drag before the release: two drags still make one step, and the mark ends at the
  // later position.
  canvas.run({drag({90, 70}), release()});
  EXPECT_EQ(canvas.undoSteps(), 1u);
  EXPECT_EQ(canvas.editor.item->document.annotations.at(0).end, (Point{90, 70}));
}

// The smart pen. Events without time stamps pass the filter unchanged, so those strokes
// hold the points the pointer went through.

// The pointer resting for `ms` on the manual clock; `becomes` is the kind the stroke has
// right after, or nothing when the rest changes nothing.
struct Hold {
  int ms;
  // Left empty, the whole document has to be the same after the rest as before it, not just the
  // kind of the mark.
  std::optional<Kind> becomes{};
};
using Action = std::variant<Step, Hold>;

// Drags through the points of handDrawn().
std::vector<Action> along(const std::vector<Point>& corners, double spacing, double wobble = 0,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  std::vector<Action> drags;
  // The modifiers go on each drag, so a stroke made with Shift has it held the whole way.
  for (const Point at : handDrawn(corners, spacing, wobble)) drags.push_back(drag(at, modifiers));
  return drags;
}

// Lets a case be written in the order it happens: press, drags, rest, release. The left list is
// taken by value and moved out again, so a chain of additions keeps extending one list. The
// operands have to be lists of Action already, as a bare brace list cannot be added.
std::vector<Action> operator+(std::vector<Action> a, const std::vector<Action>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A rough rectangle from (40, 30) to (160, 110), closed near its start, and its first two
// sides alone.
const std::vector<Point> roughBox{{40, 30}, {160, 30}, {160, 110}, {40, 110}, {42, 34}};
const std::vector<Point> twoSides{{40, 30}, {160, 30}, {160, 110}};
// Begins at (160, 110), where twoSides ends, so the two drawn one after the other follow roughBox,
// with room for a rest at that corner.
const std::vector<Point> otherTwoSides{{160, 110}, {40, 110}, {42, 34}};
// Swings between y = 50 and y = 100 while x moves on by 15 each time, so it comes near neither a
// line nor a box. It begins and ends at y = 75, the two points expected of the finished stroke.
const std::vector<Point> zigzag{{30, 75},  {45, 50},   {60, 100}, {75, 50}, {90, 100},
                                {105, 50}, {120, 100}, {135, 50}, {150, 75}};

// What a mark should be: its kind and its ends within 3 pixels (a box's first and
// opposite corner; a stroke's first and last point).
struct Expected {
  Kind kind;
  Point start;
  Point end;
};

// The size of `after` is also the number of undo steps expected: no mark means no step, one mark
// means one.
struct SmartCase {
  const char* name;
  double pixelScale = 1;
  std::vector<Action> actions{};
  std::vector<Expected> after{};
};

void PrintTo(const SmartCase& c, std::ostream* os) { *os << c.name; }

// The rests show how the wait is counted. A rest of 300 ms, a tremor and 250 ms more add up to 550
// ms and snap. If the move between them is too large, the same 250 ms do nothing and it takes
// another 300. From (120, 75), a drag to (122, 76) is 2.24 points and counts as a tremor, one to
// (124, 75) is 4 and does not. At pixel scale 2, 5 pixels are 2.5 points, a tremor again.
const std::vector<SmartCase> smartCases = {
    {.name = "a press held still never snaps and the release leaves nothing",
     .actions = {press({60, 60}), Hold{1000}, release()}},
    {.name = "a rough rectangle and a rest become a rectangle at once that later drags leave as it is",
     .actions = std::vector<Action>{press({40, 30})} + along(roughBox, 6, 1.5) +
                std::vector<Action>{Hold{550, Kind::rectangle}, drag({190, 140}), drag({10, 140}), release()},
     .after = {{Kind::rectangle, {40, 30}, {160, 110}}}},
    {.name = "Shift changes nothing: a rough rectangle drawn with it still snaps",
     .actions = std::vector<Action>{press({40, 30})} + along(roughBox, 6, 1.5, Qt::ShiftModifier) +
                std::vector<Action>{Hold{550, Kind::rectangle}, release()},
     .after = {{Kind::rectangle, {40, 30}, {160, 110}}}},
    {.name = "a rest on a stroke that is no shape yet changes nothing, and a later rest snaps",
     .actions = std::vector<Action>{press({40, 30})} + along(twoSides, 6, 1.5) +
                std::vector<Action>{Hold{550}} + along(otherTwoSides, 6, 1.5) +
                std::vector<Action>{Hold{550, Kind::rectangle}, release()},
     .after = {{Kind::rectangle, {40, 30}, {160, 110}}}},
    {.name = "a scribble and a rest stay a stroke, refitted at the release",
     .actions =
         std::vector<Action>{press({30, 75})} + along(zigzag, 5) + std::vector<Action>{Hold{550}, release()},
     .after = {{Kind::pen, {30, 75}, {150, 75}}}},
    {.name = "a straight chord of 50 pixels and a rest become a line",
     .actions = std::vector<Action>{press({40, 75})} + along({{40, 75}, {90, 75}}, 5) +
                std::vector<Action>{Hold{550, Kind::line}, release()},
     .after = {{Kind::line, {40, 75}, {90, 75}}}},
    {.name = "a straight chord of 50 pixels released without a rest stays a stroke",
     .actions = std::vector<Action>{press({40, 75})} + along({{40, 75}, {90, 75}}, 5) +
                std::vector<Action>{release()},
     .after = {{Kind::pen, {40, 75}, {90, 75}}}},
    {.name = "at pixel scale 2 a chord of 100 pixels and a rest become a line",
     .pixelScale = 2,
     .actions = std::vector<Action>{press({40, 75})} + along({{40, 75}, {140, 75}}, 5) +
                std::vector<Action>{Hold{550, Kind::line}, release()},
     .after = {{Kind::line, {40, 75}, {140, 75}}}},
    {.name = "at pixel scale 2 a chord of 100 pixels released without a rest stays a stroke",
     .pixelScale = 2,
     .actions = std::vector<Action>{press({40, 75})} + along({{40, 75}, {140, 75}}, 5) +
                std::vector<Action>{release()},
     .after = {{Kind::pen, {40, 75}, {140, 75}}}},
    {.name = "a tremor under 3 points keeps the wait running",
     .actions = std::vector<Action>{press({40, 75})} + along({{40, 75}, {120, 75}}, 5) +
                std::vector<Action>{Hold{300}, drag({122, 76}), Hold{250, Kind::line}, release()},
     .after = {{Kind::line, {40, 75}, {122, 76}}}},
    {.name = "a move over 3 points starts the wait again",
     .actions = std::vector<Action>{press({40, 75})} + along({{40, 75}, {120, 75}}, 5) +
                std::vector<Action>{Hold{300}, drag({124, 75}), Hold{250}, Hold{300, Kind::line}, release()},
     .after = {{Kind::line, {40, 75}, {124, 75}}}},
    {.name = "at pixel scale 2 a move of 5 pixels is a tremor",
     .pixelScale = 2,
     .actions = std::vector<Action>{press({40, 75})} + along({{40, 75}, {140, 75}}, 7) +
                std::vector<Action>{Hold{300}, drag({145, 75}), Hold{250, Kind::line}, release()},
     .after = {{Kind::line, {40, 75}, {145, 75}}}},
    {.name = "the release stops the wait: nothing snaps after it",
     .actions = std::vector<Action>{press({40, 75})} + along({{40, 75}, {90, 75}}, 5) +
                std::vector<Action>{Hold{300}, release(), Hold{1000}},
     .after = {{Kind::pen, {40, 75}, {90, 75}}}},
};

class SmartPen : public testing::TestWithParam<SmartCase> {};

TEST_P(SmartPen, EdgeCases) {
  const SmartCase& c = GetParam();
  // Made before the canvas, so it is there when the pen starts its first wait and outlives the
  // canvas at the end. Time then passes only where a test moves it, however slow the machine.
  Async::ManualClock clock;
  test::ScratchPreferences prefs;
  Canvas canvas(*prefs, c.pixelScale, 1);
  EditorModel& model = canvas.model();
  model.setTool(EditorTool::pen);
  // Every case depends on this default, so the test stops here if the fresh preferences do not
  // give it. The cases never switch the smart pen on themselves.
  ASSERT_TRUE(model.smartPen()) << "the smart pen is on for a new user";
  const EditorDocument before = model.document();

  for (const Action& action : c.actions) {
    if (const auto* step = std::get_if<Step>(&action)) {
      canvas.send(*step);
      continue;
    }
    const Hold& hold = std::get<Hold>(action);
    // A copy from before the clock moves, to compare with when the rest is expected to change
    // nothing.
    const EditorDocument resting = model.document();
    clock.advance(std::chrono::milliseconds(hold.ms));
    if (hold.becomes) {
      // Checked before the first mark is read. It also shows that the snap replaces the stroke,
      // where adding the shape beside it would leave two marks.
      ASSERT_EQ(model.document().annotations.size(), 1u);
      // Read right after the clock moves, with no event in between: the snap has to come from the
      // wait itself, not from the next drag or the release.
      EXPECT_EQ(model.document().annotations[0].kind, *hold.becomes)
          << describe(model.document().annotations);
    } else {
      EXPECT_EQ(model.document(), resting) << describe(model.document().annotations);
    }
  }

  const std::vector<Annotation>& marks = model.document().annotations;
  // Stops on a different count, since the loop below uses one index for both lists.
  ASSERT_EQ(marks.size(), c.after.size()) << describe(marks);
  for (size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(marks[i].kind, c.after[i].kind) << describe(marks);
    // The ends need not match exactly, because the strokes are drawn with a wobble of up to 1.5
    // and the marks are fitted to them.
    EXPECT_LE(marks[i].start.distance(c.after[i].start), 3) << describe(marks);
    EXPECT_LE(marks[i].end.distance(c.after[i].end), 3) << describe(marks);
    // A shape's points are gone; a stroke stays smart.
    EXPECT_EQ(marks[i].points.empty(), marks[i].kind != Kind::pen);
    if (marks[i].kind == Kind::pen) {
      EXPECT_TRUE(marks[i].smart);
    }
  }
  EXPECT_FALSE(model.liveStart()) << "the gesture was left open";
  EXPECT_EQ(canvas.editor.item->document, model.document());
  // The whole stroke is one step: one undo takes it away entirely.
  EXPECT_EQ(canvas.undoSteps(), c.after.size());
  if (!c.after.empty()) {
    model.undo();
    EXPECT_EQ(model.document(), before);
  }
  // Stopped waits end on the next turn of the event loop.
  QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Table, SmartPen, testing::ValuesIn(smartCases), caseName<SmartCase>);

// The stroke follows the filtered pointer, which lags behind a fast move; the release
// still takes the stroke to where the pointer was dragged.
TEST(SmartPenFilter, TheStrokeLagsBehindThePointerAndTheReleaseCatchesUp) {
  Async::ManualClock clock;
  test::ScratchPreferences prefs;
  Canvas canvas(*prefs, 1, 1);
  EditorModel& model = canvas.model();
  model.setTool(EditorTool::pen);

  // 20 pixels in 10 ms: velocity 2000 px/s, filtered by 1 Hz over 0.01 s to 118.23 px/s;
  // the cut-off 1.6 + 0.012 x 118.23 = 3.0188 Hz lets 0.15944 of the move through.
  const Point filtered{40 + 20 * 0.15944, 75};
  // The stamps are 10 ms apart and not zero, which is what brings the filter into play. The
  // pointer goes from x = 40 to 60, while the filtered point only gets to about 43.19.
  canvas.send({QEvent::MouseButtonPress, {40, 75}, Qt::NoModifier, Qt::LeftButton, 1000});
  canvas.send({QEvent::MouseMove, {60, 75}, Qt::NoModifier, Qt::LeftButton, 1010});
  ASSERT_EQ(model.document().annotations.size(), 1u);
  const Annotation drawing = model.document().annotations[0];
  // Checked before the points are read: the press gives the first and the single move the second.
  ASSERT_EQ(drawing.points.size(), 2u);
  EXPECT_EQ(drawing.points[0], (Point{40, 75})) << "the press point is the stroke's first point";
  // The allowance of 0.01 covers the rounding of the factor 0.15944, which shifts the result by
  // about 0.0001 at most over 20 pixels.
  EXPECT_LE(drawing.points[1].distance(filtered), 0.01);
  EXPECT_LE(drawing.end.distance(filtered), 0.01);
  EXPECT_EQ(clock.pending(), 1u) << "the move left the hold radius, so the wait runs";

  // This release carries the position (0, 0) and no time. The stroke still has to end at (60, 75),
  // so the catching up goes by the last drag and not by the release.
  canvas.send(release());
  ASSERT_EQ(model.document().annotations.size(), 1u);
  const Annotation finished = model.document().annotations[0];
  EXPECT_EQ(finished.kind, Kind::pen);
  EXPECT_LE(finished.end.distance({60, 75}), 0.01) << "the last pointer position was not added";
  // Lets the wait that the release stopped come to its end while the clock and the canvas still
  // exist.
  QCoreApplication::processEvents();
}

// With the smart-pen switch off the pen draws as before: every point the pointer went
// through, no wait and no finishing.
TEST(SmartPenFilter, OffDrawsAPlainStrokeWithNoWait) {
  Async::ManualClock clock;
  test::ScratchPreferences prefs;
  Canvas canvas(*prefs, 1, 1);
  EditorModel& model = canvas.model();
  // Switched off before the press. The stroke below is the one the smart-pen cases turn into a
  // rectangle, so any trace of snapping would show.
  model.setSmartPen(false);
  model.setTool(EditorTool::pen);
  const std::vector<Action> drags = along(roughBox, 6, 1.5);
  // Begins with the press point, because a stroke's first point is where the button went down.
  std::vector<Point> went{{40, 30}};
  canvas.send({QEvent::MouseButtonPress, {40, 30}, Qt::NoModifier, Qt::LeftButton, 1000});
  ulong ms = 1000;
  for (const Action& action : drags) {
    // The get cannot throw, as along() returns nothing but drags. The step is copied so that it
    // can be given a time.
    Step step = std::get<Step>(action);
    // The first drag gets 1016, the next 1032. With real times a filter left running would shift
    // the points. Without them it would let them through unchanged, and the test could not tell.
    step.ms = ms += 16;
    went.push_back(step.at);
    canvas.send(step);
  }
  // Read before the release, while a wait started by the drags would still be pending.
  EXPECT_EQ(clock.pending(), 0u);
  // Longer than the 550 ms after which this stroke snaps with the smart pen on, and the button is
  // still down.
  clock.advance(std::chrono::seconds(1));
  canvas.send(release());
  ASSERT_EQ(model.document().annotations.size(), 1u);
  const Annotation stroke = model.document().annotations[0];
  EXPECT_EQ(stroke.kind, Kind::pen);
  EXPECT_FALSE(stroke.smart);
  // An exact match in value and number: nothing smoothed, fitted or left out. It relies on the
  // spacing of 6, since the plain pen does drop points that lie too close to the last one.
  EXPECT_EQ(stroke.points, went);
}

}  // namespace
}  // namespace tovi
