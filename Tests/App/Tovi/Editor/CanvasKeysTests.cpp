// The canvas's keys and pinch zoom without a window: QTest key clicks and native gesture
// events sent to a canvas in a scroll view that is never shown, and what they leave in the
// editor model.
#include "Tovi/Editor/CanvasView.h"
#include "Tovi/Editor/InlineTextEditor.h"

#include "EditorTestSupport.h"
#include "Support/ScratchPreferences.h"

#include <QCoreApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace tovi {
namespace {

// Drives a real canvas widget with synthetic key and pinch events, then reads back the tool,
// selection, marks, undo count and magnification. The key table builds its own QKeyEvent for each
// row, so that it can also check whether the event was accepted; the later key tests use QTest
// clicks. Preferences are created before the canvas built on them and so outlive it. Most setups
// go through the model directly, and the event under test comes last. Pinches go through two
// helpers that send one native gesture to the canvas.
struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  EditorTool tool = EditorTool::arrow;
  // Qt's keyboard modifiers have no Caps Lock flag, so this state reaches the canvas through a
  // separate source rather than in the event.
  bool capsLock = false;
  // Image pixels per view point. An arrow moves one view point, ten with Shift, so at scale 2 the
  // box moves 2 or 20 pixels.
  double pixelScale = 1;
  // Afterwards: the tool, how far the selected box moved (none: it is gone), whether the
  // box is still selected, the undo steps the key recorded, and whether the canvas took
  // the key (else it goes on to the parent).
  EditorTool toolAfter = EditorTool::arrow;
  // The default is a distance of zero, not none: a row that leaves it out expects the box to be
  // still there and unmoved.
  std::optional<Point> moved = Point{0, 0};
  bool selected = true;
  size_t steps = 0;
  bool taken = true;
};

TEST(CanvasKeys, TheKeyTable) {
  using T = EditorTool;
  const KeyCase cases[] = {
      {.name = "Delete deletes", .key = Qt::Key_Delete, .moved = std::nullopt, .selected = false, .steps = 1},
      {.name = "Backspace deletes", .key = Qt::Key_Backspace, .moved = std::nullopt, .selected = false, .steps = 1},
      {.name = "Ctrl+Delete deletes", .key = Qt::Key_Delete, .modifiers = Qt::ControlModifier,
       .moved = std::nullopt, .selected = false, .steps = 1},
      {.name = "Alt+Backspace deletes", .key = Qt::Key_Backspace, .modifiers = Qt::AltModifier,
       .moved = std::nullopt, .selected = false, .steps = 1},
      {.name = "Escape clears the selection", .key = Qt::Key_Escape, .selected = false},
      {.name = "Escape leaves the crop tool", .key = Qt::Key_Escape, .tool = T::crop, .toolAfter = T::select},
      {.name = "Right at scale 2 moves 2 pixels", .key = Qt::Key_Right, .pixelScale = 2, .moved = Point{2, 0},
       .steps = 1},
      {.name = "Shift+Right at scale 2 moves 20 pixels", .key = Qt::Key_Right, .modifiers = Qt::ShiftModifier,
       .pixelScale = 2, .moved = Point{20, 0}, .steps = 1},
      {.name = "Left", .key = Qt::Key_Left, .moved = Point{-1, 0}, .steps = 1},
      {.name = "Up", .key = Qt::Key_Up, .moved = Point{0, -1}, .steps = 1},
      {.name = "Shift+Down", .key = Qt::Key_Down, .modifiers = Qt::ShiftModifier, .moved = Point{0, 10}, .steps = 1},
      {.name = "an arrow with Ctrl still moves", .key = Qt::Key_Left, .modifiers = Qt::ControlModifier,
       .moved = Point{-1, 0}, .steps = 1},
      {.name = "R chooses the rectangle", .key = Qt::Key_R, .toolAfter = T::rectangle, .selected = false},
      {.name = "Shift+V chooses select", .key = Qt::Key_V, .modifiers = Qt::ShiftModifier, .toolAfter = T::select},
      {.name = "C chooses crop", .key = Qt::Key_C, .toolAfter = T::crop, .selected = false},
      {.name = "Ctrl+R is passed on", .key = Qt::Key_R, .modifiers = Qt::ControlModifier, .taken = false},
      {.name = "Alt+R is passed on", .key = Qt::Key_R, .modifiers = Qt::AltModifier, .taken = false},
      {.name = "Meta+R is passed on", .key = Qt::Key_R, .modifiers = Qt::MetaModifier, .taken = false},
      {.name = "a keypad letter is passed on", .key = Qt::Key_R, .modifiers = Qt::KeypadModifier, .taken = false},
      {.name = "R with Caps Lock is passed on", .key = Qt::Key_R, .capsLock = true, .taken = false},
      {.name = "a letter of no tool is passed on", .key = Qt::Key_Q, .taken = false},
      {.name = "Return on a box is passed on", .key = Qt::Key_Return, .taken = false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchPreferences prefs;
    ScrolledCanvas canvas(*prefs, c.pixelScale, 1);
    const Annotation box = addBox(canvas.model(), {20, 20}, {60, 50}, RGBA::Red());
    // The tool is set before the box is selected. The table expects choosing crop or rectangle to
    // drop the selection, so the reverse order could lose it before the key is sent.
    canvas.model().setTool(c.tool);
    canvas.model().select(box);
    canvas.view->setCapsLockSource([&] { return c.capsLock; });
    // Adding the box already recorded a step, so the steps are compared as a difference.
    const size_t before = canvas.undoSteps();

    // Qt's letter codes are the upper case characters, and adding 32 gives the lower case: Key_R
    // is 82, and 114 is "r". The other keys carry no text. Caps Lock does not change the text
    // here, so that row differs from a plain R just by the source's answer.
    const QString text = c.key >= Qt::Key_A && c.key <= Qt::Key_Z
                             ? QString(QChar(c.modifiers.testFlag(Qt::ShiftModifier) ? c.key : c.key + 32))
                             : QString();
    QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, text);
    QCoreApplication::sendEvent(canvas.view, &event);

    // Qt offers an ignored key press to the parent widgets in turn, so false means that none of
    // them took it either.
    EXPECT_EQ(event.isAccepted(), c.taken);
    EXPECT_EQ(canvas.model().tool(), c.toolAfter);
    EXPECT_EQ(canvas.model().selectedID().has_value(), c.selected);
    EXPECT_EQ(canvas.undoSteps() - before, c.steps);
    const auto& marks = canvas.model().document().annotations;
    // An assertion rather than an expectation, because front() on an empty list would be
    // undefined.
    ASSERT_EQ(marks.size(), c.moved ? 1u : 0u);
    if (c.moved) {
      EXPECT_DOUBLE_EQ(marks.front().start.x - box.start.x, c.moved->x);
      EXPECT_DOUBLE_EQ(marks.front().start.y - box.start.y, c.moved->y);
      // Both ends must shift alike: a key that moved just the start would resize the box.
      EXPECT_DOUBLE_EQ(marks.front().end.x - box.end.x, c.moved->x);
    }
  }
}

TEST(CanvasKeys, EachArrowPressIsOneUndoStep) {
  test::ScratchPreferences prefs;
  ScrolledCanvas canvas(*prefs, 1, 1);
  const Annotation box = addBox(canvas.model(), {20, 20}, {60, 50}, RGBA::Red());
  canvas.model().select(box);
  for (int i = 0; i < 3; ++i) QTest::keyClick(canvas.view, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(canvas.model().document().annotations.front().start.x, 23);
  // One step for adding the box and three for the presses. A single undo then takes back the last
  // pixel, from 23 to 22.
  EXPECT_EQ(canvas.undoSteps(), 4u);
  canvas.model().undo();
  EXPECT_DOUBLE_EQ(canvas.model().document().annotations.front().start.x, 22);
}

// The scroll view then takes them.
TEST(CanvasKeys, ArrowsWithoutASelectionMoveNothing) {
  test::ScratchPreferences prefs;
  ScrolledCanvas canvas(*prefs, 1, 1);
  const Annotation box = addBox(canvas.model(), {20, 20}, {60, 50}, RGBA::Red());
  QTest::keyClick(canvas.view, Qt::Key_Right);
  EXPECT_EQ(canvas.model().document().annotations.front().start, box.start);
  EXPECT_EQ(canvas.undoSteps(), 1u);
}

TEST(CanvasKeys, ReturnAppliesTheCropAndEscapeDropsIt) {
  test::ScratchPreferences prefs;
  {
    ScrolledCanvas canvas(*prefs, 1, 1);
    canvas.model().setTool(EditorTool::crop);
    canvas.model().setCropDraft(Rect(10, 10, 100, 80));
    // The keypad modifier makes the canvas pass on a tool's letter, but it must not stop Enter
    // from applying the crop.
    QTest::keyClick(canvas.view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(canvas.model().document().crop, Rect(10, 10, 100, 80));
    EXPECT_EQ(canvas.model().tool(), EditorTool::select);
  }
  ScrolledCanvas canvas(*prefs, 1, 1);
  canvas.model().setTool(EditorTool::crop);
  canvas.model().setCropDraft(Rect(10, 10, 100, 80));
  QTest::keyClick(canvas.view, Qt::Key_Escape);
  EXPECT_EQ(canvas.model().tool(), EditorTool::select);
  EXPECT_FALSE(canvas.model().cropDraft());
  EXPECT_FALSE(canvas.model().document().crop);
}

// Keys the open text editor does not use never move the text under it.
TEST(CanvasKeys, KeysLeftByTheTextEditorDoNotReachTheMarks) {
  test::ScratchPreferences prefs;
  ScrolledCanvas canvas(*prefs, 1, 1);
  Annotation note = canvas.model().newAnnotation(Annotation::Kind::text, {30, 30});
  note.text = QStringLiteral("Note");
  canvas.editor.add(note);
  // With the note selected, an arrow key that reached the canvas would move it. Without a
  // selection the test would pass even if keys leaked through.
  canvas.model().select(note);
  canvas.view->beginEditing(note);
  // End puts the caret behind the last character of a single line, so Right and Down have nowhere
  // to take it.
  QTest::keyClick(canvas.view->textEditor(), Qt::Key_End);
  QTest::keyClick(canvas.view->textEditor(), Qt::Key_Right);
  QTest::keyClick(canvas.view->textEditor(), Qt::Key_Down);
  EXPECT_EQ(canvas.model().document().annotations.front().start, note.start);
  EXPECT_EQ(canvas.undoSteps(), 1u);
}

// A pinch by `by` with the pointer at `at`, in the canvas widget's coordinates.
void pinch(ScrolledCanvas& canvas, double by, QPointF at) {
  // The value is relative: the magnification is multiplied by 1 + by, so 0.5 turns 2 into 3.
  QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                            canvas.view->mapToGlobal(at), by, QPointF());
  QCoreApplication::sendEvent(canvas.view, &event);
}

double pinched(double from, double by) {
  test::ScratchPreferences prefs;
  ScrolledCanvas canvas(*prefs, 1, from);
  pinch(canvas, by, QPointF(10, 10));
  return canvas.scroll.magnification();
}

TEST(CanvasKeys, PinchZoomIsClampedToATenthAndEight) {
  struct Case {
    const char* name;
    double from;
    double by;
    double to;
  };
  // Before clamping, 6 x 1.5 is 9 and 0.2 x 0.1 is 0.02, both outside the limits; the two rows
  // from 1 stay inside and come through unchanged.
  const Case cases[] = {
      {"out from 6 by a half stops at 8", 6, 0.5, 8.0},
      {"out from 1 by a half", 1, 0.5, 1.5},
      {"in from 1 by a half", 1, -0.5, 0.5},
      {"in below a tenth stops there", 0.2, -0.9, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(pinched(c.from, c.by), c.to);
  }
}

TEST(CanvasKeys, PinchZoomKeepsThePointUnderThePointer) {
  test::ScratchPreferences prefs;
  ScrolledCanvas canvas(*prefs, 1, 2);
  canvas.scroll.resize(300, 200);
  canvas.scroll.show();
  // The view point (100, 75) is under the pointer, at (200, 150) of the viewport.
  const QPoint pointer(200, 150);
  // Checks the starting point: nothing is scrolled yet, so widget and viewport coordinates agree.
  ASSERT_EQ(canvas.view->mapTo(canvas.scroll.viewport(), QPoint(200, 150)), pointer);
  pinch(canvas, 0.5, QPointF(200, 150));
  ASSERT_DOUBLE_EQ(canvas.scroll.magnification(), 3);
  // At magnification 3 the view point (100, 75) lies at (300, 225) in the widget. It stays under
  // the pointer if the view has scrolled by (100, 75).
  EXPECT_EQ(canvas.view->mapTo(canvas.scroll.viewport(), QPoint(300, 225)), pointer);
}

}  // namespace
}  // namespace tovi
