// What the canvas does with the pointer and the keys, without any widget: plain events at
// image points go to a CanvasModel, and the editor model shows what they did (marks, undo
// steps, selection, crop draft, the text being edited). The smart pen's rests are timed by
// a manual clock, and its filter by the events' own times.
#include "Tovi/Editor/CanvasModel.h"

#include "EditorTestSupport.h"
#include "MarkShapes.h"
#include "Platform/Async.h"
#include "Support/ScratchPreferences.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovi {
namespace {

using Kind = Annotation::Kind;
using Press = CanvasModel::Press;
using Motion = CanvasModel::Motion;
using KeyPress = CanvasModel::KeyPress;

// The release of the button.
struct Up {};
using Step = std::variant<Press, Motion, Up>;

using test::describe;
using test::made;
using test::sameShapes;
using test::Shape;

// A 200 x 150 capture in an editor and the canvas model over it, noting what the model
// asks of its view.
struct Canvas {
  explicit Canvas(Preferences& preferences, double pixelScale = 1)
      : editor(preferences, plain(200, 150), pixelScale), canvas(editor.model) {
    QObject::connect(&canvas, &CanvasModel::repaint, [this] { ++repaints; });
    QObject::connect(&canvas, &CanvasModel::editingBegan,
                     [this](const Annotation& mark) { opened.push_back(mark); });
    QObject::connect(&canvas, &CanvasModel::editingEnded, [this] { ++closed; });
  }

  EditorModel& model() { return editor.model; }
  size_t undoSteps() const { return editor.model.undoStack().past.size(); }
  void run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      if (const auto* press = std::get_if<Press>(&step))
        canvas.mouseDown(*press);
      else if (const auto* motion = std::get_if<Motion>(&step))
        canvas.mouseDragged(*motion);
      else
        canvas.mouseUp();
    }
  }
  // A mark added in one undo step.
  Annotation add(const Shape& shape, QString text = QString()) {
    return editor.add(made(shape, std::move(text)));
  }

  Editor editor;
  CanvasModel canvas;
  int repaints = 0;
  std::vector<Annotation> opened;
  int closed = 0;
};

// ---- Gestures

struct ToolCase {
  std::string name;
  EditorTool tool;
  double pixelScale = 1;
  bool smartPen = false;
  std::optional<Rect> draftBefore{};
  // Afterwards: the marks, the undo steps, the selected mark, the mark being edited and the
  // crop draft.
  std::vector<Shape> after{};
  size_t undoSteps = 0;
  std::optional<size_t> selected{};
  std::optional<size_t> edited{};
  std::optional<Rect> draft{};
};

// Every tool, pressed at (40, 30), dragged through (80, 60) to (120, 90) and released.
TEST(CanvasModelGestures, EveryToolDragged) {
  const std::vector<Point> path{{40, 30}, {80, 60}, {120, 90}};
  std::vector<ToolCase> cases = {
      {.name = "select on nothing", .tool = EditorTool::select},
      {.name = "highlighter keeps every point",
       .tool = EditorTool::highlighter,
       .after = {{Kind::highlighter, {40, 30}, {120, 90}, path}},
       .undoSteps = 1,
       .selected = 0},
      {.name = "pen without the smart pen keeps every point",
       .tool = EditorTool::pen,
       .after = {{Kind::pen, {40, 30}, {120, 90}, path}},
       .undoSteps = 1,
       .selected = 0},
      {.name = "counter: placed at the press, the drag moves nothing",
       .tool = EditorTool::counter,
       .after = {{Kind::counter, {40, 30}, {40, 30}, {}, 1}},
       .undoSteps = 1,
       .selected = 0},
      {.name = "text: placed 0.6 x 20 above the press and edited",
       .tool = EditorTool::text,
       .after = {{Kind::text, {40, 18}, {40, 18}}},
       .undoSteps = 1,
       .selected = 0,
       .edited = 0},
      {.name = "text at pixel scale 2: 0.6 x 20 x 2 above",
       .tool = EditorTool::text,
       .pixelScale = 2,
       .after = {{Kind::text, {40, 6}, {40, 6}}},
       .undoSteps = 1,
       .selected = 0,
       .edited = 0},
      {.name = "crop: a press outside the draft spans a new one",
       .tool = EditorTool::crop,
       .draftBefore = Rect(150, 100, 40, 40),
       .draft = Rect(40, 30, 80, 60)},
      {.name = "crop: a press inside the draft slides it",
       .tool = EditorTool::crop,
       .draftBefore = Rect(20, 20, 60, 40),
       .draft = Rect(100, 80, 60, 40)},
  };
  // The tools that draw a mark from the press to where the pointer went.
  for (const EditorTool tool :
       {EditorTool::arrow, EditorTool::line, EditorTool::rectangle, EditorTool::ellipse, EditorTool::blur,
        EditorTool::pixelate, EditorTool::magnifier, EditorTool::spotlight}) {
    cases.push_back({.name = rawValue(tool).toStdString(),
                     .tool = tool,
                     .after = {{*kind(tool), {40, 30}, {120, 90}}},
                     .undoSteps = 1,
                     .selected = 0});
  }
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchPreferences prefs;
    Canvas canvas(*prefs, c.pixelScale);
    EditorModel& model = canvas.model();
    model.setSmartPen(c.smartPen);
    model.setTool(c.tool);
    model.setCropDraft(c.draftBefore);
    const EditorDocument before = model.document();

    canvas.run({Press{.at = path[0]}, Motion{.at = path[1]}, Motion{.at = path[2]}, Up{}});

    const std::vector<Annotation>& marks = model.document().annotations;
    EXPECT_TRUE(sameShapes(marks, c.after)) << describe(marks);
    EXPECT_EQ(canvas.undoSteps(), c.undoSteps);
    EXPECT_FALSE(model.liveStart()) << "the gesture was left open";
    EXPECT_FALSE(canvas.canvas.dragging());
    EXPECT_EQ(model.selectedID(), c.selected ? std::optional(marks.at(*c.selected).id) : std::nullopt);
    EXPECT_EQ(canvas.canvas.editingID(), c.edited ? std::optional(marks.at(*c.edited).id) : std::nullopt);
    EXPECT_EQ(canvas.opened.size(), c.edited ? 1u : 0u);
    EXPECT_EQ(model.cropDraft(), c.draft);
    EXPECT_EQ(canvas.editor.item->document, model.document());
    if (c.undoSteps == 1) {
      model.undo();
      EXPECT_EQ(model.document(), before);
    }
  }
}

struct ReachCase {
  const char* name;
  EditorTool tool;
  double pixelScale;
  double zoom;
  // Before: the marks, the first one selected when asked.
  std::vector<Shape> marks;
  bool selectFirst;
  // Pressed here, then dragged to `to` and released.
  Point press;
  Point to;
  std::vector<Shape> after;
};

// How near a press must come: 8 view points (8 x pixel scale image pixels) to grab a
// handle or a crop corner, whatever the zoom; 6 points on the screen to hit a mark, so the
// zoom counts there, down to a tenth.
TEST(CanvasModelGestures, GrabAndHitDistances) {
  const Shape arrow{Kind::arrow, {20, 20}, {100, 60}};
  const Shape line{Kind::line, {20, 100}, {180, 100}};
  const ReachCase cases[] = {
      {"8 pixels from the selected arrow's end grab it",
       EditorTool::rectangle,
       1,
       1,
       {arrow},
       true,
       {108, 60},
       {150, 120},
       {{Kind::arrow, {20, 20}, {150, 120}}}},
      {"8.5 pixels from it draw a new rectangle",
       EditorTool::rectangle,
       1,
       1,
       {arrow},
       true,
       {108.5, 60},
       {150, 120},
       {arrow, {Kind::rectangle, {108.5, 60}, {150, 120}}}},
      {"at pixel scale 2, 16 pixels grab the end",
       EditorTool::rectangle,
       2,
       1,
       {arrow},
       true,
       {116, 60},
       {150, 120},
       {{Kind::arrow, {20, 20}, {150, 120}}}},
      {"at pixel scale 2, 17 pixels draw",
       EditorTool::rectangle,
       2,
       1,
       {arrow},
       true,
       {117, 60},
       {150, 120},
       {arrow, {Kind::rectangle, {117, 60}, {150, 120}}}},
      {"at zoom 4, 8 pixels still grab the end",
       EditorTool::rectangle,
       1,
       4,
       {arrow},
       true,
       {108, 60},
       {150, 120},
       {{Kind::arrow, {20, 20}, {150, 120}}}},
      {"an unselected arrow has no handles to grab",
       EditorTool::rectangle,
       1,
       1,
       {arrow},
       false,
       {107, 60},
       {150, 120},
       {arrow, {Kind::rectangle, {107, 60}, {150, 120}}}},
      {"5.5 pixels off a line at zoom 1 pick it up",
       EditorTool::select,
       1,
       1,
       {line},
       false,
       {100, 105.5},
       {100, 125.5},
       {{Kind::line, {20, 120}, {180, 120}}}},
      {"6.5 pixels off it miss it",
       EditorTool::select,
       1,
       1,
       {line},
       false,
       {100, 106.5},
       {100, 126.5},
       {line}},
      {"at zoom 0.5, 11 pixels off it pick it up",
       EditorTool::select,
       1,
       0.5,
       {line},
       false,
       {100, 111},
       {100, 131},
       {{Kind::line, {20, 120}, {180, 120}}}},
      {"at zoom 0.05 the tolerance stops at that of zoom 0.1: 55 pixels hit",
       EditorTool::select,
       1,
       0.05,
       {line},
       false,
       {100, 155},
       {100, 175},
       {{Kind::line, {20, 120}, {180, 120}}}},
      {"at zoom 0.05, 65 pixels miss",
       EditorTool::select,
       1,
       0.05,
       {line},
       false,
       {100, 165},
       {100, 185},
       {line}},
  };
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchPreferences prefs;
    Canvas canvas(*prefs, c.pixelScale);
    EditorModel& model = canvas.model();
    model.setTool(c.tool);
    for (const Shape& shape : c.marks) canvas.add(shape);
    if (c.selectFirst) model.setSelectedID(model.document().annotations.front().id);

    canvas.run({Press{.at = c.press, .zoom = c.zoom}, Motion{.at = c.to}, Up{}});

    EXPECT_TRUE(sameShapes(model.document().annotations, c.after)) << describe(model.document().annotations);
  }
}

// Crop corners are grabbed within 8 view points too, and dragged against the opposite
// corner; a press just further away, outside the draft, spans a new one. Drafts stay on
// the image.
TEST(CanvasModelGestures, CropCornersAreGrabbedWithinEightViewPoints) {
  struct Case {
    double pixelScale;
    Point press;
    Rect after;
  };
  // Its top-left corner is (40, 30), the opposite one (140, 110).
  const Rect draft(40, 30, 100, 80);
  const Case cases[] = {
      {1, {40, 22}, Rect(20, 2, 120, 108)},
      {2, {40, 14}, Rect(20, 0, 120, 110)},
      {1, {40, 21.5}, Rect(20, 1.5, 20, 20)},
      {2, {40, 13.5}, Rect(20, 0, 20, 13.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.pixelScale << " at " << c.press.y);
    test::ScratchPreferences prefs;
    Canvas canvas(*prefs, c.pixelScale);
    canvas.model().setTool(EditorTool::crop);
    canvas.model().setCropDraft(draft);
    canvas.run({Press{.at = c.press}, Motion{.at = c.press + Point{-20, -20}}, Up{}});
    EXPECT_EQ(canvas.model().cropDraft(), c.after);
    EXPECT_EQ(canvas.undoSteps(), 0u);
  }
}

// The view repaints after every step that shows something new, and only then: a press on a
// handle or in crop mode changes nothing yet, and a drag without a gesture nothing at all.
TEST(CanvasModelGestures, RepaintsFollowWhatIsShown) {
  test::ScratchPreferences prefs;
  Canvas canvas(*prefs);
  EditorModel& model = canvas.model();
  const Annotation arrow = canvas.add({Kind::arrow, {20, 20}, {100, 60}});
  model.setTool(EditorTool::select);
  model.setSelectedID(arrow.id);

  canvas.canvas.mouseDragged({.at = {50, 50}});
  EXPECT_EQ(canvas.repaints, 0) << "a drag without a gesture";
  canvas.canvas.mouseDown({.at = {100, 60}});
  EXPECT_EQ(canvas.repaints, 0) << "a press on a handle";
  canvas.canvas.mouseDragged({.at = {120, 70}});
  EXPECT_EQ(canvas.repaints, 1);
  canvas.canvas.mouseUp();
  EXPECT_EQ(canvas.repaints, 2);

  model.setTool(EditorTool::crop);
  model.setCropDraft(Rect(100, 80, 50, 40));
  canvas.canvas.mouseDown({.at = {10, 10}});
  EXPECT_EQ(canvas.repaints, 2) << "a press in crop mode";
  canvas.canvas.mouseDragged({.at = {60, 50}});
  EXPECT_EQ(canvas.repaints, 3);
  EXPECT_EQ(model.cropDraft(), Rect(10, 10, 50, 40));
}

// ---- Inline text

enum class Leave { endEditing, press, escapeKey };

struct CommitCase {
  const char* name;
  QString before;
  QString typed;
  Leave leave;
  // Afterwards: the text, none when the mark is gone, the undo steps and the selection.
  std::optional<QString> after;
  size_t steps;
  bool selected;
};

TEST(CanvasModelText, CommitsWhatWasTypedWhenTheEditorCloses) {
  const CommitCase cases[] = {
      {"trimmed of blanks and line breaks", "Note", "  Hello\n", Leave::endEditing, "Hello", 1, true},
      {"by a press elsewhere", "Note", "Hello", Leave::press, "Hello", 1, false},
      {"the same text after trimming records nothing", "Note", " Note\n\n", Leave::endEditing, "Note", 0,
       true},
      {"nothing typed records nothing", "Note", "Note", Leave::endEditing, "Note", 0, true},
      {"only blanks remove the mark", "Note", " \n ", Leave::endEditing, std::nullopt, 1, false},
      {"a new text left empty is removed", "", "", Leave::endEditing, std::nullopt, 1, false},
      {"a key while the editor is open goes to the editor, not the canvas", "Note", "Hello", Leave::escapeKey,
       "Hello", 1, true},
  };
  for (const CommitCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchPreferences prefs;
    Canvas canvas(*prefs);
    EditorModel& model = canvas.model();
    model.setTool(EditorTool::select);
    const Annotation note = canvas.add({Kind::text, {30, 30}, {30, 30}}, c.before);
    model.select(note);
    const size_t stepsBefore = canvas.undoSteps();

    canvas.canvas.beginEditing(note);
    ASSERT_EQ(canvas.opened.size(), 1u);
    EXPECT_EQ(canvas.opened[0].id, note.id);
    EXPECT_EQ(canvas.canvas.editedText(), c.before);
    canvas.canvas.setEditedText(c.typed);
    EXPECT_EQ(model.document().annotations.front().text, c.before) << "typing reaches the document";

    switch (c.leave) {
      case Leave::endEditing:
        canvas.canvas.endEditing();
        break;
      case Leave::press:
        canvas.run({Press{.at = {150, 120}}, Up{}});
        break;
      case Leave::escapeKey:
        // The editor's own Escape ends it; the canvas leaves the key alone.
        EXPECT_FALSE(canvas.canvas.keyDown({.key = Qt::Key_Escape}));
        EXPECT_EQ(model.selectedID(), note.id);
        canvas.canvas.endEditing();
        break;
    }

    EXPECT_EQ(canvas.closed, 1);
    EXPECT_FALSE(canvas.canvas.editingID());
    const std::vector<Annotation>& marks = model.document().annotations;
    if (c.after) {
      ASSERT_EQ(marks.size(), 1u);
      EXPECT_EQ(marks[0].text, *c.after);
    } else {
      EXPECT_TRUE(marks.empty());
    }
    EXPECT_EQ(canvas.undoSteps() - stepsBefore, c.steps);
    EXPECT_EQ(model.selectedID().has_value(), c.selected);
    // A second close does nothing.
    canvas.canvas.endEditing();
    EXPECT_EQ(canvas.closed, 1);
    EXPECT_EQ(canvas.undoSteps() - stepsBefore, c.steps);
  }
}

TEST(CanvasModelText, OpeningAnotherTextCommitsTheFirst) {
  test::ScratchPreferences prefs;
  Canvas canvas(*prefs);
  const Annotation first = canvas.add({Kind::text, {30, 30}, {30, 30}}, QStringLiteral("One"));
  const Annotation second = canvas.add({Kind::text, {30, 90}, {30, 90}}, QStringLiteral("Two"));
  canvas.canvas.beginEditing(first);
  canvas.canvas.setEditedText(QStringLiteral("First"));
  canvas.canvas.beginEditing(second);

  EXPECT_EQ(canvas.model().document().annotations[0].text, QStringLiteral("First"));
  EXPECT_EQ(canvas.closed, 1);
  ASSERT_EQ(canvas.opened.size(), 2u);
  EXPECT_EQ(canvas.canvas.editingID(), second.id);
  EXPECT_EQ(canvas.canvas.editedText(), QStringLiteral("Two"))
      << "the second editor starts from its own text";
}

// Undone while it is typed: the mark stays gone and the typing is dropped.
TEST(CanvasModelText, AMarkGoneWhileEditedIsNotBroughtBack) {
  test::ScratchPreferences prefs;
  Canvas canvas(*prefs);
  EditorModel& model = canvas.model();
  const Annotation note = canvas.add({Kind::text, {30, 30}, {30, 30}}, QStringLiteral("Note"));
  canvas.canvas.beginEditing(note);
  canvas.canvas.setEditedText(QStringLiteral("Changed"));
  model.undo();
  EXPECT_FALSE(canvas.canvas.editedMark());
  canvas.canvas.endEditing();
  EXPECT_TRUE(model.document().annotations.empty());
  EXPECT_EQ(canvas.undoSteps(), 0u);
  EXPECT_TRUE(model.canRedo());
}

TEST(CanvasModelText, ThePointerAndReturnOpenTheEditorOnAText) {
  test::ScratchPreferences prefs;
  Canvas canvas(*prefs);
  EditorModel& model = canvas.model();
  const Annotation note = canvas.add({Kind::text, {30, 30}, {30, 30}}, QStringLiteral("Note"));
  // Somewhere on the text's first line.
  const Point onNote = note.bounds().center();

  // The text tool edits the text it is pressed on, and adds nothing.
  model.setTool(EditorTool::text);
  canvas.run({Press{.at = onNote}, Up{}});
  EXPECT_EQ(canvas.canvas.editingID(), note.id);
  EXPECT_EQ(model.document().annotations.size(), 1u);
  canvas.canvas.endEditing();

  // Another tool picks it up on the first click of a double click and edits it on the
  // second, without moving it.
  model.setTool(EditorTool::arrow);
  const size_t steps = canvas.undoSteps();
  canvas.run({Press{.at = onNote}, Up{}});
  EXPECT_FALSE(canvas.canvas.editingID());
  EXPECT_EQ(model.selectedID(), note.id);
  canvas.run({Press{.at = onNote, .clickCount = 2}, Up{}});
  EXPECT_EQ(canvas.canvas.editingID(), note.id);
  canvas.canvas.endEditing();
  EXPECT_EQ(model.document().annotations.front(), note);
  EXPECT_EQ(canvas.undoSteps(), steps);

  // Return on the selected text.
  EXPECT_TRUE(canvas.canvas.keyDown({.key = Qt::Key_Return}));
  EXPECT_EQ(canvas.canvas.editingID(), note.id);
  EXPECT_EQ(canvas.opened.size(), 3u);
}

// ---- Keys

struct KeyCase {
  const char* name;
  KeyPress key;
  EditorTool tool = EditorTool::arrow;
  double pixelScale = 1;
  // The box is selected before the key.
  bool selected = true;
  // Afterwards: whether the canvas took the key, how far the box moved (none: it is gone),
  // the undo steps the key recorded, the tool and whether anything is selected.
  bool taken = true;
  std::optional<Point> moved = Point{0, 0};
  size_t steps = 0;
  EditorTool toolAfter = EditorTool::arrow;
  bool selectedAfter = true;
};

TEST(CanvasModelKeys, TheKeyTable) {
  using T = EditorTool;
  const KeyCase cases[] = {
      {.name = "Delete",
       .key = {.key = Qt::Key_Delete},
       .moved = std::nullopt,
       .steps = 1,
       .selectedAfter = false},
      {.name = "Backspace with Ctrl",
       .key = {.key = Qt::Key_Backspace, .modifiers = Qt::ControlModifier},
       .moved = std::nullopt,
       .steps = 1,
       .selectedAfter = false},
      {.name = "Delete without a selection is taken and changes nothing",
       .key = {.key = Qt::Key_Delete},
       .selected = false,
       .selectedAfter = false},
      {.name = "Escape clears the selection", .key = {.key = Qt::Key_Escape}, .selectedAfter = false},
      {.name = "Escape leaves the crop tool",
       .key = {.key = Qt::Key_Escape},
       .tool = T::crop,
       .toolAfter = T::select},
      {.name = "Right", .key = {.key = Qt::Key_Right}, .moved = Point{1, 0}, .steps = 1},
      {.name = "Shift+Up",
       .key = {.key = Qt::Key_Up, .modifiers = Qt::ShiftModifier},
       .moved = Point{0, -10},
       .steps = 1},
      {.name = "Down at pixel scale 2",
       .key = {.key = Qt::Key_Down},
       .pixelScale = 2,
       .moved = Point{0, 2},
       .steps = 1},
      {.name = "Shift+Left at pixel scale 2",
       .key = {.key = Qt::Key_Left, .modifiers = Qt::ShiftModifier},
       .pixelScale = 2,
       .moved = Point{-20, 0},
       .steps = 1},
      {.name = "an arrow without a selection is left to others",
       .key = {.key = Qt::Key_Left},
       .selected = false,
       .taken = false,
       .selectedAfter = false},
      {.name = "Return on a box is left to others", .key = {.key = Qt::Key_Return}, .taken = false},
      {.name = "a letter of no tool is left to others",
       .key = {.key = Qt::Key_Q, .text = "q"},
       .taken = false},
      {.name = "a key that types nothing is left to others", .key = {.key = Qt::Key_F5}, .taken = false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchPreferences prefs;
    Canvas canvas(*prefs, c.pixelScale);
    EditorModel& model = canvas.model();
    const Annotation box = addBox(model, {20, 20}, {60, 50}, RGBA::Red());
    model.setTool(c.tool);
    if (c.selected) model.select(box);
    const size_t before = canvas.undoSteps();

    EXPECT_EQ(canvas.canvas.keyDown(c.key), c.taken);

    EXPECT_EQ(model.tool(), c.toolAfter);
    EXPECT_EQ(model.selectedID().has_value(), c.selectedAfter);
    EXPECT_EQ(canvas.undoSteps() - before, c.steps);
    const std::vector<Annotation>& marks = model.document().annotations;
    ASSERT_EQ(marks.size(), c.moved ? 1u : 0u);
    if (c.moved) {
      EXPECT_EQ(marks[0].start - box.start, *c.moved);
      EXPECT_EQ(marks[0].end - box.end, *c.moved);
    }
  }
}

TEST(CanvasModelKeys, ReturnAppliesTheCropAndEscapeDropsIt) {
  test::ScratchPreferences prefs;
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
    SCOPED_TRACE(key);
    Canvas canvas(*prefs);
    EditorModel& model = canvas.model();
    model.setTool(EditorTool::crop);
    model.setCropDraft(Rect(10, 10, 100, 80));
    EXPECT_TRUE(canvas.canvas.keyDown({.key = key}));
    EXPECT_EQ(model.tool(), EditorTool::select);
    EXPECT_FALSE(model.cropDraft());
    EXPECT_EQ(model.document().crop,
              key == Qt::Key_Escape ? std::nullopt : std::optional<Rect>(Rect(10, 10, 100, 80)));
  }
}

// Each tool's letter, lower or upper case; never with another modifier or Caps Lock.
TEST(CanvasModelKeys, EachToolHasItsLetter) {
  const std::pair<EditorTool, const char*> letters[] = {
      {EditorTool::select, "v"},      {EditorTool::arrow, "a"},    {EditorTool::line, "l"},
      {EditorTool::rectangle, "r"},   {EditorTool::ellipse, "o"},  {EditorTool::text, "t"},
      {EditorTool::highlighter, "h"}, {EditorTool::pen, "p"},      {EditorTool::counter, "n"},
      {EditorTool::blur, "b"},        {EditorTool::pixelate, "x"}, {EditorTool::magnifier, "m"},
      {EditorTool::spotlight, "s"},   {EditorTool::crop, "c"},
  };
  for (const auto& [tool, letter] : letters) {
    SCOPED_TRACE(letter);
    const QString lower = QString::fromLatin1(letter);
    const int code = Qt::Key_A + (lower[0].unicode() - u'a');
    test::ScratchPreferences prefs;
    Canvas canvas(*prefs);
    EditorModel& model = canvas.model();
    const EditorTool other = tool == EditorTool::select ? EditorTool::arrow : EditorTool::select;

    model.setTool(other);
    EXPECT_TRUE(canvas.canvas.keyDown({.key = code, .text = lower}));
    EXPECT_EQ(model.tool(), tool);

    model.setTool(other);
    EXPECT_TRUE(
        canvas.canvas.keyDown({.key = code, .modifiers = Qt::ShiftModifier, .text = lower.toUpper()}));
    EXPECT_EQ(model.tool(), tool);

    model.setTool(other);
    for (const Qt::KeyboardModifier held :
         {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier, Qt::KeypadModifier}) {
      EXPECT_FALSE(canvas.canvas.keyDown({.key = code, .modifiers = held, .text = lower}));
    }
    EXPECT_FALSE(canvas.canvas.keyDown({.key = code, .text = lower, .capsLock = true}));
    EXPECT_EQ(model.tool(), other);
  }
}

// While a text is typed, no key reaches the marks: the arrows move the caret, Delete
// deletes characters, letters are typed.
TEST(CanvasModelKeys, NoneWhileATextIsEdited) {
  test::ScratchPreferences prefs;
  Canvas canvas(*prefs);
  EditorModel& model = canvas.model();
  model.setTool(EditorTool::arrow);
  const Annotation note = canvas.add({Kind::text, {30, 30}, {30, 30}}, QStringLiteral("Note"));
  model.select(note);
  canvas.canvas.beginEditing(note);
  for (const KeyPress& key : {KeyPress{.key = Qt::Key_Right}, KeyPress{.key = Qt::Key_Delete},
                              KeyPress{.key = Qt::Key_R, .text = "r"}, KeyPress{.key = Qt::Key_Return}}) {
    EXPECT_FALSE(canvas.canvas.keyDown(key));
  }
  EXPECT_EQ(model.document().annotations, std::vector<Annotation>{note});
  EXPECT_EQ(model.tool(), EditorTool::arrow);
  EXPECT_EQ(canvas.opened.size(), 1u);
}

// ---- The smart pen

// The pointer resting for `ms` on the manual clock; `becomes` is the kind the stroke has
// right after, or nothing when the rest changes nothing.
struct Rest {
  int ms;
  std::optional<Kind> becomes{};
};
using Action = std::variant<Step, Rest>;

// A straight stroke from (40, 75) to the right in steps of 5 pixels up to `toX`; the wait
// last starts at (toX, 75) at pixel scales 1 and 2. Events without times pass the filter
// unchanged.
std::vector<Action> straight(double toX) {
  std::vector<Action> actions{Step(Press{.at = {40, 75}})};
  for (double x = 45; x <= toX; x += 5) actions.push_back(Step(Motion{.at = {x, 75}}));
  return actions;
}

std::vector<Action> operator+(std::vector<Action> a, const std::vector<Action>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct HoldCase {
  const char* name;
  double pixelScale;
  std::vector<Action> actions;
  // The stroke's kind at the end.
  Kind after;
};

// The wait is 550 ms on the clock and starts again on every move of more than 3 points
// from where it last started.
TEST(CanvasModelSmartPen, TheRestIsTimedByTheClock) {
  const std::vector<Action> up{Step(Up{})};
  // Chords of 50 points: a line after a rest, but still a stroke at a release without one.
  const HoldCase cases[] = {
      {"549 ms are no rest, 550 are", 1,
       straight(90) + std::vector<Action>{Rest{549}, Rest{1, Kind::line}} + up, Kind::line},
      {"a tremor of exactly 3 points keeps the wait", 1,
       straight(90) +
           std::vector<Action>{Rest{300}, Step(Motion{.at = {93, 75}}), Rest{249}, Rest{1, Kind::line}} + up,
       Kind::line},
      {"a move just over 3 points starts it again", 1,
       straight(90) +
           std::vector<Action>{Rest{300}, Step(Motion{.at = {93.01, 75}}), Rest{250}, Rest{299},
                               Rest{1, Kind::line}} +
           up,
       Kind::line},
      {"at pixel scale 2 a tremor of exactly 6 pixels keeps the wait", 2,
       straight(140) + std::vector<Action>{Rest{300}, Step(Motion{.at = {146, 75}}), Rest{250, Kind::line}} +
           up,
       Kind::line},
      {"at pixel scale 2 a move just over 6 pixels starts it again", 2,
       straight(140) +
           std::vector<Action>{Rest{300}, Step(Motion{.at = {146.01, 75}}), Rest{250},
                               Rest{300, Kind::line}} +
           up,
       Kind::line},
      {"once snapped the shape stays as it is while dragged on", 1,
       straight(90) + std::vector<Action>{Rest{550, Kind::line}, Step(Motion{.at = {150, 140}}), Rest{550}} +
           up,
       Kind::line},
      {"a release at 549 ms stops the wait: nothing snaps after it", 1,
       straight(90) + std::vector<Action>{Rest{549}} + up + std::vector<Action>{Rest{1000}}, Kind::pen},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    Async::ManualClock clock;
    test::ScratchPreferences prefs;
    Canvas canvas(*prefs, c.pixelScale);
    EditorModel& model = canvas.model();
    model.setTool(EditorTool::pen);
    model.setSmartPen(true);
    const EditorDocument before = model.document();

    for (const Action& action : c.actions) {
      if (const auto* step = std::get_if<Step>(&action)) {
        canvas.run({*step});
        continue;
      }
      const Rest& rest = std::get<Rest>(action);
      const EditorDocument resting = model.document();
      clock.advance(std::chrono::milliseconds(rest.ms));
      if (rest.becomes) {
        ASSERT_EQ(model.document().annotations.size(), 1u);
        EXPECT_EQ(model.document().annotations[0].kind, *rest.becomes)
            << describe(model.document().annotations);
      } else {
        EXPECT_EQ(model.document(), resting) << "after a rest of " << rest.ms << " ms";
      }
    }

    const std::vector<Annotation>& marks = model.document().annotations;
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].kind, c.after) << describe(marks);
    EXPECT_FALSE(model.liveStart());
    EXPECT_EQ(canvas.undoSteps(), 1u) << "the whole stroke is one step";
    model.undo();
    EXPECT_EQ(model.document(), before);
    // Stopped waits end on the next turn of the event loop.
    QCoreApplication::processEvents();
  }
}

// The stroke follows the pointer through the filter, paced by the events' own times: from
// (40, 75), 20 pixels to the right. With the filter's settings (minimum cut-off 1.6 Hz,
// beta 0.012, velocity cut-off 1 Hz) and alpha(f, dt) = 1 / (1 + 1 / (2 pi f dt)):
// over 10 ms the speed 2000 px/s filters to 118.235, the cut-off is 3.01882 Hz and 0.159436
// of the move comes through; over 100 ms 200 px/s filters to 77.174, the cut-off is
// 2.52609 Hz and 0.613480 comes through. A move at the press's own time starts the filter
// again and comes through whole.
TEST(CanvasModelSmartPen, TheFilterIsPacedByTheEventTimes) {
  struct Case {
    double dt;
    double x;
  };
  const Case cases[] = {{0.01, 40 + 20 * 0.159436}, {0.1, 40 + 20 * 0.613480}, {0, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    Async::ManualClock clock;
    test::ScratchPreferences prefs;
    Canvas canvas(*prefs);
    EditorModel& model = canvas.model();
    model.setTool(EditorTool::pen);
    model.setSmartPen(true);
    canvas.run({Press{.at = {40, 75}, .time = 3}, Motion{.at = {60, 75}, .time = 3 + c.dt}});
    ASSERT_EQ(model.document().annotations.size(), 1u);
    const Annotation stroke = model.document().annotations[0];
    ASSERT_EQ(stroke.points.size(), 2u);
    EXPECT_EQ(stroke.points[0], (Point{40, 75}));
    EXPECT_NEAR(stroke.points[1].x, c.x, 1e-4);
    EXPECT_NEAR(stroke.end.x, c.x, 1e-4);
    canvas.run({Up{}});
    QCoreApplication::processEvents();
  }
}

// The wait holds the canvas model only weakly: a rest that ends after the model is gone
// touches nothing.
TEST(CanvasModelSmartPen, AWaitOutlivingTheModelDoesNothing) {
  Async::ManualClock clock;
  test::ScratchPreferences prefs;
  Editor editor(*prefs, plain(200, 150));
  editor.model.setTool(EditorTool::pen);
  editor.model.setSmartPen(true);
  {
    CanvasModel canvas(editor.model);
    canvas.mouseDown({.at = {40, 75}});
    for (double x = 45; x <= 120; x += 5) canvas.mouseDragged({.at = {x, 75}});
  }
  const EditorDocument left = editor.model.document();
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(editor.model.document(), left);
  ASSERT_EQ(left.annotations.size(), 1u);
  EXPECT_EQ(left.annotations[0].kind, Kind::pen);
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace tovi
