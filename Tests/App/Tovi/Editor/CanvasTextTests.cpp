// The canvas's inline text editor without a window: it opens from the pointer and the
// Return key, is styled and sized like its mark, and commits its trimmed text in at most one
// undo step. Keys go to the editor through QTest.
#include "Tovi/Editor/CanvasView.h"
#include "Tovi/Editor/InlineTextEditor.h"

#include "EditorTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "ToviKit/Imaging/TextLayout.h"

#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace tovi {
namespace {

using Kind = Annotation::Kind;

// Every call makes a new id, so a test keeps the mark it added in order to look it up later. The
// font size is in image pixels, not view points: 24 at scale 2 and zoom 1 shows as 12 in the
// editor.
Annotation text(QString content, Point start, RGBA color = RGBA::Red(),
                TextStyle::Background background = TextStyle::Background::none, double fontSize = 20) {
  TextStyle style;
  style.background = background;
  return Annotation(QUuid::createUuid(), Kind::text, start, std::nullopt, {}, color, 4, false, std::move(content),
                    fontSize, 0, std::nullopt, style);
}

// Returns a copy, so the result still holds the old values after the document changes. An empty
// result means that no mark with this id is left, which is how the tests recognise a removal.
std::optional<Annotation> find(const EditorModel& model, const QUuid& id) {
  for (const Annotation& a : model.document().annotations)
    if (a.id == id) return a;
  return std::nullopt;
}

// What the user does in an open editor: keys typed, then how the editor is left.
enum class Leave { escape, click, command };

struct CommitCase {
  const char* name;
  QString before;
  // Typed over the selected old text; "\n" is the Return key.
  QString typed;
  Leave leave;
  // Afterwards: the text, none when the mark is gone, and the undo steps it recorded.
  std::optional<QString> after;
  // Counted from just before the editor opens, so the step that added the mark is not in it.
  size_t steps;
};

// Sends each character as a key event of its own, so the editor sees typing and not a paste. The
// first key replaces the old text, which is selected when the editor opens.
void type(QWidget* editor, const QString& keys) {
  for (const QChar c : keys) {
    if (c == u'\n')
      QTest::keyClick(editor, Qt::Key_Return);
    else
      QTest::keyClicks(editor, QString(c));
  }
}

// Each case runs on a fresh canvas with one mark: open, type, leave in one of three ways, then
// compare the text and the undo count. Trimming comes before the comparison with the old text, so
// " Same\n" over "Same" records nothing, while "  Hi\n" over "Old" stores "Hi" in one step.
TEST(CanvasTextEditing, CommitsTheTrimmedTextInOneStep) {
  const CommitCase cases[] = {
      {"Escape keeps the typed text", "Old", "Hello", Leave::escape, "Hello", 1},
      {"a click elsewhere commits", "Old", "Hello", Leave::click, "Hello", 1},
      {"the window's commands commit", "Old", "Hi there", Leave::command, "Hi there", 1},
      {"leading blanks and a trailing line break are trimmed", "Old", "  Hi\n", Leave::escape, "Hi", 1},
      {"lines inside the text stay", "Old", "one\ntwo\n", Leave::escape, "one\ntwo", 1},
      {"unchanged after trimming records nothing", "Same", " Same\n", Leave::escape, "Same", 0},
      {"only blanks left remove the text", "Old", " \n ", Leave::escape, std::nullopt, 1},
  };
  for (const CommitCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchPreferences prefs;
    ScrolledCanvas canvas(*prefs, 1, 1);
    const Annotation mark = canvas.editor.add(text(c.before, {40, 40}));
    canvas.model().select(mark);
    // Read after the mark is added, because adding it records a step too.
    const size_t before = canvas.undoSteps();

    canvas.view->beginEditing(mark);
    ASSERT_NE(canvas.view->textEditor(), nullptr);
    type(canvas.view->textEditor(), c.typed);
    // Typing changes nothing in the document.
    EXPECT_EQ(find(canvas.model(), mark.id)->text, c.before);
    switch (c.leave) {
      case Leave::escape:
        QTest::keyClick(canvas.view->textEditor(), Qt::Key_Escape);
        break;
      case Leave::click:
        // With the text tool, a click on bare canvas would place a new text and record a step of
        // its own. Under the select tool the click at (150, 120), away from the mark, leaves only
        // the commit to count.
        canvas.model().setTool(EditorTool::select);
        canvas.send(QEvent::MouseButtonPress, {150, 120});
        canvas.send(QEvent::MouseButtonRelease, {150, 120});
        break;
      case Leave::command:
        canvas.view->endEditing();
        break;
    }

    EXPECT_EQ(canvas.view->textEditor(), nullptr);
    const std::optional<Annotation> after = find(canvas.model(), mark.id);
    // Past this check both sides are present or both are missing, so testing one is enough before
    // both are dereferenced.
    ASSERT_EQ(after.has_value(), c.after.has_value());
    if (after) {
      EXPECT_EQ(after->text, *c.after);
    }
    EXPECT_EQ(canvas.undoSteps() - before, c.steps);
    // A removed mark must not stay behind as the selection, or the model would point at an id the
    // document no longer has.
    if (!c.after) {
      EXPECT_FALSE(canvas.model().selectedID());
    }
    // A second close has nothing left to commit.
    canvas.view->endEditing();
    EXPECT_EQ(canvas.undoSteps() - before, c.steps);
  }
}

TEST(CanvasTextEditing, ANewTextLeftEmptyIsRemovedAndUnselected) {
  test::ScratchPreferences prefs;
  ScrolledCanvas canvas(*prefs, 2, 1);
  canvas.model().setTool(EditorTool::text);
  // The expected position below follows from this size, since the lift above the click is a share
  // of the font size.
  canvas.model().setSize(StrokeSize::medium);
  canvas.send(QEvent::MouseButtonPress, {100, 100});
  canvas.send(QEvent::MouseButtonRelease, {100, 100});

  // 0.6 x 20 points x scale 2 above the click, placed in one step and edited at once.
  ASSERT_EQ(canvas.model().document().annotations.size(), 1u);
  const Annotation placed = canvas.model().document().annotations.front();
  EXPECT_EQ(placed.kind, Kind::text);
  EXPECT_DOUBLE_EQ(placed.start.x, 100);
  // 0.6 x 20 x 2 = 24 and 100 - 24 = 76. Only y is shifted; x stays where the click was.
  EXPECT_DOUBLE_EQ(placed.start.y, 76);
  EXPECT_EQ(canvas.model().selectedID(), placed.id);
  EXPECT_EQ(canvas.undoSteps(), 1u);
  ASSERT_NE(canvas.view->textEditor(), nullptr);

  QTest::keyClick(canvas.view->textEditor(), Qt::Key_Escape);
  EXPECT_TRUE(canvas.model().document().annotations.empty());
  EXPECT_FALSE(canvas.model().selectedID());
  // Placing the text was the first step and removing it is the second: the two are not merged, and
  // the placing is not taken back.
  EXPECT_EQ(canvas.undoSteps(), 2u);
}

TEST(CanvasTextEditing, PointerAndReturnOpenTheEditorOnAText) {
  struct Case {
    const char* name;
    EditorTool tool;
    bool doubleClick;
    bool opens;
  };
  const Case cases[] = {
      {"one click of the text tool", EditorTool::text, false, true},
      {"a double click with the arrow tool", EditorTool::arrow, true, true},
      {"a double click with the select tool", EditorTool::select, true, true},
      {"one click of the arrow tool picks it up", EditorTool::arrow, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchPreferences prefs;
    ScrolledCanvas canvas(*prefs, 1, 1);
    const Annotation mark = canvas.editor.add(text("Note", {40, 40}));
    canvas.model().setTool(c.tool);
    // Inside the mark, whose text starts at (40, 40) with size 20, so the press hits the text and
    // not bare canvas.
    const Point on{50, 50};
    canvas.send(QEvent::MouseButtonPress, on);
    canvas.send(QEvent::MouseButtonRelease, on);
    // Qt delivers a double click as press, release, double-click event, release. The tool has
    // therefore already handled a full single click before the event that opens the editor
    // arrives.
    if (c.doubleClick) {
      canvas.send(QEvent::MouseButtonDblClick, on);
      canvas.send(QEvent::MouseButtonRelease, on);
    }
    EXPECT_EQ(canvas.view->textEditor() != nullptr, c.opens);
    EXPECT_EQ(canvas.model().selectedID(), mark.id);
    // No new mark and no step: the click picked the text, nothing moved it.
    EXPECT_EQ(canvas.model().document().annotations.size(), 1u);
    // The one step is the adding of the mark. An arrow drawn or a text moved by the clicks would
    // make it two.
    EXPECT_EQ(canvas.undoSteps(), 1u);
    if (c.opens) {
      EXPECT_EQ(canvas.view->textEditor()->toPlainText(), "Note");
    }
  }

  test::ScratchPreferences prefs;
  ScrolledCanvas canvas(*prefs, 1, 1);
  const Annotation mark = canvas.editor.add(text("Note", {40, 40}));
  canvas.model().select(mark);
  // Return goes to the canvas, not to an editor, and acts on the selected mark, hence the select()
  // before it.
  QTest::keyClick(canvas.view, Qt::Key_Return);
  ASSERT_NE(canvas.view->textEditor(), nullptr);
  // The old text is selected, so typing replaces it.
  QTest::keyClicks(canvas.view->textEditor(), "New");
  QTest::keyClick(canvas.view->textEditor(), Qt::Key_Escape);
  EXPECT_EQ(find(canvas.model(), mark.id)->text, "New");
}

TEST(CanvasTextEditing, AnEmptyEditorIsOneBlankPlusTwelveByTwoPointsAtTheZoom) {
  for (const double scale : {1.0, 2.0}) {
    for (const double zoom : {1.0, 2.0}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", zoom " << zoom);
      test::ScratchPreferences prefs;
      ScrolledCanvas canvas(*prefs, scale, zoom);
      const Annotation mark = canvas.editor.add(text("", {40, 30}, RGBA::Red(), TextStyle::Background::none, 24));
      canvas.view->beginEditing(mark);
      // Measured in image pixels, so it is divided by the scale to get points before the margins
      // of 12 and 2 are added. The zoom then multiplies the sum, margins included: at scale 2 and
      // zoom 2 the width is blank.width + 24.
      const Size blank = TextLayout::size(" ", 24, mark.style());
      // The view point does not include the zoom yet, so the checks multiply by it. They allow a
      // difference of 1 because the frame has whole-number coordinates.
      const Point origin = canvas.view->viewPoint(mark.start);
      const QRect frame = canvas.view->textEditor()->geometry();
      EXPECT_NEAR(frame.x(), origin.x * zoom, 1);
      EXPECT_NEAR(frame.y(), origin.y * zoom, 1);
      EXPECT_NEAR(frame.width(), (blank.width / scale + 12) * zoom, 1);
      EXPECT_NEAR(frame.height(), (blank.height / scale + 2) * zoom, 1);
      // The font follows the zoom as the frame does.
      EXPECT_NEAR(canvas.view->textEditor()->currentCharFormat().font().pixelSize(), 24 / scale * zoom, 1);
    }
  }
}

TEST(CanvasTextEditing, TheEditorGrowsWithAPastedTextAndCommitsAllOfIt) {
  test::ScratchPreferences prefs;
  ScrolledCanvas canvas(*prefs, 1, 1);
  const Annotation mark = canvas.editor.add(text("x", {10, 10}));
  canvas.view->beginEditing(mark);
  const QSize small = canvas.view->textEditor()->size();
  QString pasted;
  // Sixty lines of 200 equal letters, going through a to z and starting over. The last line break
  // and the two leading blanks added below must be gone after the commit.
  for (int line = 0; line < 60; ++line) pasted += QString(200, QChar(u'a' + line % 26)) + u'\n';
  canvas.view->textEditor()->insertPlainText(QStringLiteral("  ") + pasted);
  const QSize big = canvas.view->textEditor()->size();
  // The factors are loose lower bounds, as the small frame includes its margins. A width that
  // grows this much also shows that long lines are not wrapped.
  EXPECT_GT(big.width(), small.width() * 50);
  EXPECT_GT(big.height(), small.height() * 40);
  canvas.view->endEditing();
  EXPECT_EQ(find(canvas.model(), mark.id)->text, pasted.trimmed());
}

TEST(CanvasTextEditing, AMarkThatGoesAwayWhileEditedStaysGone) {
  // Both ways of closing are covered: changed text, which would normally be stored, and empty
  // text, which would normally remove the mark. With the mark gone, neither may touch the
  // document.
  for (const QString& typed : {QStringLiteral("kept?"), QString()}) {
    SCOPED_TRACE(typed.toStdString());
    test::ScratchPreferences prefs;
    ScrolledCanvas canvas(*prefs, 1, 1);
    const Annotation mark = canvas.editor.add(text("Note", {40, 40}));
    canvas.model().select(mark);
    canvas.view->beginEditing(mark);
    const QRect frame = canvas.view->textEditor()->geometry();
    // Takes back the adding of the mark while its editor stays open.
    canvas.model().undo();
    ASSERT_FALSE(find(canvas.model(), mark.id));
    // Restyling and resizing leave the editor as it was.
    canvas.model().setColor(RGBA::Blue());
    canvas.view->restyleEditor();
    EXPECT_EQ(canvas.view->textEditor()->geometry(), frame);
    canvas.view->textEditor()->setPlainText(typed);
    // Read after the undo and the colour change, so that only the closing is measured.
    const size_t steps = canvas.undoSteps();
    canvas.view->endEditing();
    EXPECT_TRUE(canvas.model().document().annotations.empty());
    EXPECT_EQ(canvas.undoSteps(), steps);
  }
}

TEST(CanvasTextEditing, TheEditorIsStyledLikeItsMark) {
  struct Case {
    const char* name;
    TextStyle::Background background;
    RGBA color;
    QColor ink;
    QColor backdrop;
  };
  const auto gray = [](int level, double alpha) {
    QColor c(level, level, level);
    c.setAlphaF(float(alpha));
    return c;
  };
  const QColor yellow = RGBA::Yellow().qColor();
  const QColor black = RGBA::Black().qColor();
  const QColor white = RGBA::White().qColor();
  const QColor blue = RGBA::Blue().qColor();
  const Case cases[] = {
      {"solid, light colour: black text on it", TextStyle::Background::solid, RGBA::Yellow(), black, yellow},
      {"solid, dark colour: white text on it", TextStyle::Background::solid, RGBA::Blue(), white, blue},
      {"translucent, light colour: on black at 62 %", TextStyle::Background::translucent, RGBA::Yellow(), yellow,
       gray(0, 0.62)},
      {"translucent, dark colour: on white at 78 %", TextStyle::Background::translucent, RGBA::Blue(), blue,
       gray(255, 0.78)},
      {"none: nothing behind", TextStyle::Background::none, RGBA::Blue(), blue, Qt::transparent},
      {"glow: nothing behind", TextStyle::Background::glow, RGBA::Yellow(), yellow, Qt::transparent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchPreferences prefs;
    ScrolledCanvas canvas(*prefs, 1, 1);
    const Annotation mark = canvas.editor.add(text("Styled", {20, 20}, c.color, c.background));
    canvas.view->beginEditing(mark);
    const InlineTextEditor* editor = canvas.view->textEditor();
    QTextCursor cursor(editor->document());
    // A cursor's character format is that of the character before it, so position 1 reads the
    // first letter.
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().foreground().color().rgba(), c.ink.rgba());
    // The format for text typed next is separate from that of the text already there, so both are
    // checked, and the palette as well.
    EXPECT_EQ(editor->currentCharFormat().foreground().color().rgba(), c.ink.rgba());
    EXPECT_EQ(editor->palette().color(QPalette::Text).rgba(), c.ink.rgba());
    const QColor base = editor->palette().color(QPalette::Base);
    EXPECT_NEAR(base.alphaF(), c.backdrop.alphaF(), 0.01);
    // A fully transparent backdrop has no visible colour, so only its alpha is compared. The rgb()
    // comparison leaves alpha out, which the check above covers.
    if (c.backdrop.alpha() != 0) {
      EXPECT_EQ(base.rgb(), c.backdrop.rgb());
    }
  }
}

TEST(CanvasTextEditing, StyleChangesWhileTypingReachTheEditor) {
  test::ScratchPreferences prefs;
  ScrolledCanvas canvas(*prefs, 1, 1);
  Annotation mark = text("Note", {20, 20});
  // Set before the mark is added, so the editor opens with these styles and does not get them from
  // a restyle.
  mark.textStyle->underline = true;
  mark.textStyle->alignment = TextStyle::Alignment::right;
  canvas.editor.add(mark);
  canvas.model().select(mark);
  canvas.view->beginEditing(mark);
  QTextCursor cursor(canvas.view->textEditor()->document());
  cursor.setPosition(1);
  EXPECT_TRUE(cursor.charFormat().fontUnderline());
  EXPECT_FALSE(cursor.charFormat().fontStrikeOut());
  EXPECT_EQ(cursor.blockFormat().alignment(), Qt::AlignRight);

  const int width = canvas.view->textEditor()->width();
  // Twice the size of 20 the mark was made with, so the same four letters need a wider editor.
  canvas.model().setTextSize(40);
  canvas.model().setColor(RGBA::Green());
  canvas.view->restyleEditor();
  cursor.setPosition(1);
  EXPECT_EQ(cursor.charFormat().foreground().color().rgba(), RGBA::Green().qColor().rgba());
  EXPECT_GT(canvas.view->textEditor()->width(), width);
  // The restyle is no typing: the text is still the mark's.
  canvas.view->endEditing();
  // Size and colour changed while the editor was open, yet closing it must leave the text alone.
  EXPECT_EQ(find(canvas.model(), mark.id)->text, "Note");
}

}  // namespace
}  // namespace tovi
