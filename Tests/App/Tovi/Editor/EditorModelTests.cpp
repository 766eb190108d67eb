// The editor model: undo and redo, continuous changes, the two-way style controls, new
// marks per kind, tool changes, and the document written through to the shared capture.
#include "Tovi/Editor/EditorModel.h"

#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"

#include "EditorTestSupport.h"
#include "Support/ScratchPreferences.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tovi {
namespace {

using Kind = Annotation::Kind;

// A mark with every style field given, as an earlier editor or the redactor leaves it.
Annotation styled(Kind kind, RGBA color, bool filled = false, double lineWidth = 4, double fontSize = 20) {
  // The mark has a new id on each call, fixed corners, number 0 and no text style. Tests that need
  // a text style set it afterwards, and tests that compare ids must keep the returned mark.
  return Annotation(QUuid::createUuid(), kind, {5, 5}, Point{25, 20}, {}, color, lineWidth, filled, QString(),
                    fontSize, 0);
}

// Counts one signal's emissions while it lives.
struct Emissions {
  // Works for any of the model's signals, whatever its arguments, because the lambda takes none.
  // The model is also the context object, so Qt drops the connection if the model goes first.
  template <typename Signal>
  Emissions(EditorModel& model, Signal signal)
      : connection(QObject::connect(&model, signal, &model, [this] { ++count; })) {}
  // The lambda writes to this object's count, so the connection must not outlast it.
  ~Emissions() { QObject::disconnect(connection); }
  // A copy would keep a count that the lambda never raises, and its destructor would cut the
  // original's connection.
  Emissions(const Emissions&) = delete;
  Emissions& operator=(const Emissions&) = delete;

  QMetaObject::Connection connection;
  int count = 0;
};

// Each test gets its own preferences, but the cases looped over inside one test share them, so a
// text or pen setting made in one case is still there in the next.
class EditorModelTest : public ::testing::Test {
 protected:
  test::ScratchPreferences prefs;
};

using EditorModelStart = EditorModelTest;

// The document comes from the item and the text and pen settings from the preferences, while tool,
// colour, stroke size and fill start at fixed values. The preferences are given unusual values so
// that a default cannot pass for them.
TEST_F(EditorModelStart, FromTheItemAndThePreferences) {
  TextStyle serif;
  serif.font = TextStyle::Font::serif;
  prefs->setTextStyle(serif);
  prefs->setTextSize(33);
  prefs->setSmartPen(false);
  const auto item =
      std::make_shared<CaptureItem>(CaptureKind::area, plain(40, 30), 2, std::nullopt, QDateTime());
  // The item is filled before the model is built, as the model takes its document over at
  // construction.
  item->document.annotations.push_back(styled(Kind::arrow, RGBA::Blue()));
  item->document.crop = Rect(1, 2, 20, 10);

  test::FakeNotifier notifier;
  // The settings and the notifier are declared before the model, so they are destroyed after it.
  const auto settings = PreferenceViews::editor(*prefs);
  EditorModel model(item, *settings, notifier);
  EXPECT_EQ(model.document(), item->document);
  EXPECT_EQ(model.tool(), EditorTool::arrow);
  EXPECT_EQ(model.color(), RGBA::Red());
  EXPECT_EQ(model.size(), StrokeSize::medium);
  EXPECT_FALSE(model.filled());
  EXPECT_EQ(model.textStyle(), serif);
  EXPECT_EQ(model.textSize(), 33);
  EXPECT_FALSE(model.smartPen());
  // Marks that came with the item are not history: there is nothing to undo although the document
  // is not empty.
  EXPECT_FALSE(model.canUndo());
  EXPECT_FALSE(model.canRedo());
  EXPECT_EQ(model.selectedID(), std::nullopt);
  EXPECT_EQ(model.cropDraft(), std::nullopt);
  EXPECT_FALSE(model.backgroundPanelShown());
  EXPECT_FALSE(model.busy());
  EXPECT_EQ(model.liveStart(), std::nullopt);
  EXPECT_EQ(model.renderer().pixelScale(), 2);
  // The renderer's size is in image pixels and is not divided by the pixel scale of 2.
  EXPECT_EQ(model.renderer().size(), (Size{40, 30}));
}

using EditorModelNotify = EditorModelTest;

// Sets a property to its present value, then twice to another: only the change notifies.
template <typename Signal, typename Value>
void notifiesChangesOnly(const char* name, EditorModel& model, Signal signal, void (EditorModel::*set)(Value),
                         std::decay_t<Value> same, std::decay_t<Value> other) {
  // The two values have decayed types, from which the compiler cannot deduce Value. It comes from
  // the setter alone, so setters taking a reference and setters taking a value both fit.
  SCOPED_TRACE(name);
  Emissions emitted(model, signal);
  (model.*set)(same);
  // The value passed as present must really be the model's value at this moment, or the first call
  // already notifies.
  EXPECT_EQ(emitted.count, 0);
  (model.*set)(other);
  EXPECT_EQ(emitted.count, 1);
  (model.*set)(other);
  EXPECT_EQ(emitted.count, 1);
}

// The calls share one model and each leaves its second value behind. A row that depends on an
// earlier one, such as a present value changed above it, would have to be written with that in
// mind.
TEST_F(EditorModelNotify, OnlyAChangedValue) {
  Editor editor(*prefs);
  EditorModel& m = editor.model;
  TextStyle bold = m.textStyle();
  bold.bold = true;
  notifiesChangesOnly("tool", m, &EditorModel::toolChanged, &EditorModel::setTool, EditorTool::arrow,
                      EditorTool::pen);
  notifiesChangesOnly("color", m, &EditorModel::colorChanged, &EditorModel::setColor, RGBA::Red(),
                      RGBA::Green());
  notifiesChangesOnly("size", m, &EditorModel::sizeChanged, &EditorModel::setSize, StrokeSize::medium,
                      StrokeSize::thin);
  notifiesChangesOnly("filled", m, &EditorModel::filledChanged, &EditorModel::setFilled, false, true);
  notifiesChangesOnly("textStyle", m, &EditorModel::textStyleChanged, &EditorModel::setTextStyle,
                      m.textStyle(), bold);
  notifiesChangesOnly("textSize", m, &EditorModel::textSizeChanged, &EditorModel::setTextSize, m.textSize(),
                      44.0);
  notifiesChangesOnly("smartPen", m, &EditorModel::smartPenChanged, &EditorModel::setSmartPen, true, false);
  notifiesChangesOnly("selectedID", m, &EditorModel::selectedIDChanged, &EditorModel::setSelectedID,
                      std::optional<QUuid>(), std::optional(QUuid::createUuid()));
  notifiesChangesOnly("cropDraft", m, &EditorModel::cropDraftChanged, &EditorModel::setCropDraft,
                      std::optional<Rect>(), std::optional(Rect(1, 1, 9, 9)));
  notifiesChangesOnly("backgroundPanelShown", m, &EditorModel::backgroundPanelShownChanged,
                      &EditorModel::setBackgroundPanelShown, false, true);
  notifiesChangesOnly("busy", m, &EditorModel::busyChanged, &EditorModel::setBusy, false, true);

  // The document and the undo flags notify through edits.
  Emissions document(m, &EditorModel::documentChanged);
  Emissions canUndo(m, &EditorModel::canUndoChanged);
  Emissions canRedo(m, &EditorModel::canRedoChanged);
  // Handing the present document back, as an edit or as a live edit, must stay silent.
  m.change(m.document());
  m.liveEdit(m.document());
  EXPECT_EQ(document.count, 0);
  editor.add(Kind::arrow, {1, 1}, {20, 20});
  editor.add(Kind::arrow, {2, 2}, {20, 20});
  EXPECT_EQ(document.count, 2);
  // Two arrows give two document signals but only one for undo, since that flag turns true with
  // the first arrow and stays true with the second.
  EXPECT_EQ(canUndo.count, 1);
  EXPECT_EQ(canRedo.count, 0);
  m.undo();
  EXPECT_EQ(document.count, 3);
  // One of the two steps is left after this undo, so the undo flag does not change; only the redo
  // flag turns.
  EXPECT_EQ(canUndo.count, 1);
  EXPECT_EQ(canRedo.count, 1);
}

using EditorModelUndo = EditorModelTest;

// The steps run in order on one editor, and each starts from what the one before left. Inserting
// or moving a step changes the expected values of those after it.
TEST_F(EditorModelUndo, FlagsThroughDrawUndoAndRedo) {
  Editor editor(*prefs);
  EditorModel& m = editor.model;
  struct Step {
    const char* name;
    std::function<void()> run;
    std::size_t marks;
    bool canUndo;
    bool canRedo;
  };
  const Step steps[] = {
      {"a new editor", [] {}, 0, false, false},
      {"one arrow drawn",
       [&] {
         editor.add(Kind::arrow, {1, 1}, {30, 20});
       },
       1, true, false},
      {"undo", [&] { m.undo(); }, 0, false, true},
      {"redo", [&] { m.redo(); }, 1, true, false},
      {"a second arrow",
       [&] {
         editor.add(Kind::arrow, {2, 2}, {30, 20});
       },
       2, true, false},
      {"undo", [&] { m.undo(); }, 1, true, true},
      {"a new edit drops the redo",
       [&] {
         editor.add(Kind::line, {3, 3}, {30, 20});
       },
       2, true, false},
      {"undo twice",
       [&] {
         m.undo();
         m.undo();
       },
       0, false, true},
      {"redo twice",
       [&] {
         m.redo();
         m.redo();
       },
       2, true, false},
  };
  // The redo dropped by the line shows again at the end: after undoing twice, redoing twice brings
  // back the first arrow and the line, not the second arrow.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    EXPECT_EQ(m.document().annotations.size(), step.marks);
    EXPECT_EQ(m.canUndo(), step.canUndo);
    EXPECT_EQ(m.canRedo(), step.canRedo);
  }
}

// The history holds 200 steps, and a further edit pushes out the oldest one. The edit itself is
// not lost, it only can no longer be undone.
TEST_F(EditorModelUndo, TheTwoHundredAndFirstStepDropsTheOldest) {
  Editor editor(*prefs);
  // Each arrow starts at its own x, so the one that is left in the end can be recognised: it is
  // the arrow at 0.
  for (int i = 0; i < 201; ++i) editor.add(Kind::arrow, {double(i), 0}, {double(i), 20});
  EXPECT_EQ(editor.model.undoStack().past.size(), 200u);
  int undos = 0;
  while (editor.model.canUndo()) {
    editor.model.undo();
    ++undos;
  }
  EXPECT_EQ(undos, 200);
  // The first arrow's step was dropped, so the first arrow stays.
  ASSERT_EQ(editor.model.document().annotations.size(), 1u);
  EXPECT_EQ(editor.model.document().annotations[0].start, (Point{0, 0}));
}

// The controls go through the same edit path as drawing, so setting a value the selection already
// has must leave no step that undoes nothing visible.
TEST_F(EditorModelUndo, AnEqualEditRecordsAndPublishesNothing) {
  Editor editor(*prefs);
  EditorModel& m = editor.model;
  // The width of 4 is what medium gives at scale 1, which makes the medium row below an equal
  // edit.
  const Annotation arrow = editor.add(styled(Kind::arrow, RGBA::Blue(), false, 4));
  Annotation serif = styled(Kind::text, RGBA::Blue(), false, 4, 20);
  // The style is set explicitly because the text style row passes it back to the model unchanged.
  serif.textStyle = TextStyle{.font = TextStyle::Font::serif};
  const Annotation text = editor.add(serif);
  // The last two rows need a background to be there already. Its default padding is the 0.07 that
  // the last row assigns again.
  m.setBackgroundOn(true);
  struct Case {
    const char* name;
    std::optional<Annotation> selection;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"the same document", std::nullopt, [&] { m.change(m.document()); }},
      {"the colour the selection has", arrow, [&] { m.setColor(RGBA::Blue()); }},
      {"the fill the selection has", arrow, [&] { m.setFilled(false); }},
      {"the width the selection has", arrow, [&] { m.setSize(StrokeSize::medium); }},
      {"the text size the selection has", text, [&] { m.setTextSize(20); }},
      {"the text style the selection has", text, [&] { m.setTextStyle(*text.textStyle); }},
      {"a background when there is one", std::nullopt, [&] { m.setBackgroundOn(true); }},
      {"a background edit that keeps it", std::nullopt,
       [&] { m.setBackground([](BackgroundStyle& style) { style.padding = 0.07; }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selecting tells the window by itself, so it comes before the counter is reset.
    m.select(c.selection);
    const EditorDocument before = m.document();
    const std::size_t steps = m.undoStack().past.size();
    // The item gets a document the model does not hold. If the edit wrote through after all, this
    // marker would be gone.
    editor.item->document = untouched();
    editor.changes = 0;
    c.edit();
    EXPECT_EQ(m.document(), before);
    EXPECT_EQ(m.undoStack().past.size(), steps);
    EXPECT_EQ(editor.changes, 0);
    EXPECT_EQ(editor.item->document, untouched());
  }
}

// With both stacks empty, undo and redo must not even write the unchanged document to the item,
// which the marker document shows.
TEST_F(EditorModelUndo, NothingToStepToCallsNothing) {
  Editor editor(*prefs);
  editor.item->document = untouched();
  editor.model.undo();
  editor.model.redo();
  EXPECT_EQ(editor.changes, 0);
  EXPECT_EQ(editor.item->document, untouched());
}

// After an undo an id without a mark is dropped. After a redo it stays: selectedID() still has a
// value while selected() finds no mark, so callers must be ready for the two to disagree.
TEST_F(EditorModelUndo, UndoClearsAVanishedSelectionAndRedoNeverDoes) {
  struct Case {
    const char* name;
    std::function<void(Editor&)> run;
    bool selectedKept;
    bool selectedShown;
  };
  // Each case draws arrows A and B and selects one of them first.
  const Case cases[] = {
      {"undo removing the selected mark clears the selection",
       [](Editor& e) {
         // The second arrow was added by the last step, so this undo takes away just the selected
         // mark.
         e.model.select(e.model.document().annotations[1]);
         e.model.undo();
       },
       false, false},
      {"undo keeping the selected mark keeps the selection",
       [](Editor& e) {
         e.model.select(e.model.document().annotations[0]);
         e.model.undo();
       },
       true, true},
      {"redo restoring a document without the selected mark keeps the id",
       [](Editor& e) {
         // The mark is copied while it is in the document. It is then removed, brought back by
         // undo, selected, and removed again by redo.
         const Annotation b = e.model.document().annotations[1];
         EditorDocument without = e.model.document();
         without.remove(b.id);
         e.model.change(without);
         e.model.undo();
         e.model.select(b);
         e.model.redo();
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor editor(*prefs);
    editor.add(Kind::arrow, {1, 1}, {30, 20});
    editor.add(Kind::arrow, {5, 5}, {30, 25});
    c.run(editor);
    EXPECT_EQ(editor.model.selectedID().has_value(), c.selectedKept);
    EXPECT_EQ(editor.model.selected().has_value(), c.selectedShown);
  }
}

// Tool, crop proposal, colour and stroke size are set after the arrow was drawn. An undo that
// restored more than the document would put them back to their earlier values.
TEST_F(EditorModelUndo, RestoresTheDocumentOnly) {
  Editor editor(*prefs);
  EditorModel& m = editor.model;
  editor.add(Kind::arrow, {1, 1}, {30, 20});
  m.setTool(EditorTool::crop);
  m.setCropDraft(Rect(2, 2, 10, 10));
  m.setColor(RGBA::Green());
  m.setSize(StrokeSize::thick);
  m.undo();
  m.redo();
  EXPECT_EQ(m.tool(), EditorTool::crop);
  EXPECT_EQ(m.cropDraft(), Rect(2, 2, 10, 10));
  EXPECT_EQ(m.color(), RGBA::Green());
  EXPECT_EQ(m.size(), StrokeSize::thick);
}

using EditorModelLiveChange = EditorModelTest;

// beginLiveChange() remembers the document, liveEdit() changes it without recording, and
// finishLiveChange() records one step if the document differs from the remembered one. A finish
// after a start tells the window in any case; without a start it does nothing.
TEST_F(EditorModelLiveChange, OneStepForAWholeGesture) {
  struct Case {
    const char* name;
    bool begun;
    std::vector<Point> moves;  // offsets of the arrow, one live edit each
    std::size_t steps;         // recorded by the finish
    int changes;               // onChange calls of the finish
  };
  const Case cases[] = {
      {"a finish without a start does nothing", false, {}, 0, 0},
      {"a start without edits records nothing but publishes", true, {}, 0, 1},
      {"edits that end where they began record nothing", true, {{5, 0}, {0, 0}}, 0, 1},
      {"a drag is one step", true, {{1, 0}, {2, 1}, {3, 2}}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor editor(*prefs);
    EditorModel& m = editor.model;
    const Annotation arrow = editor.add(Kind::arrow, {1, 1}, {30, 20});
    const EditorDocument start = m.document();
    const std::size_t steps = m.undoStack().past.size();
    if (c.begun) m.beginLiveChange();
    for (const Point offset : c.moves) {
      EditorDocument next = start;
      // Each edit moves the original arrow, so the offsets do not add up. That is why a last
      // offset of {0, 0} ends exactly where the gesture began.
      next.replace(arrow.offset(offset));
      m.liveEdit(next);
    }
    EXPECT_EQ(m.undoStack().past.size(), steps) << "live edits record nothing";
    // The marker goes in only now, since the live edits themselves write to the item and would
    // have replaced it.
    editor.item->document = untouched();
    editor.changes = 0;
    m.finishLiveChange();
    EXPECT_EQ(m.liveStart(), std::nullopt);
    EXPECT_EQ(m.undoStack().past.size(), steps + c.steps);
    EXPECT_EQ(editor.changes, c.changes);
    // The item is written whenever the window is told, even if no step was recorded.
    EXPECT_EQ(editor.item->document, c.changes ? m.document() : untouched());
    if (c.steps) {
      m.undo();
      EXPECT_EQ(m.document(), start) << "one undo goes back to the start of the gesture";
    }
  }
}

using EditorModelSelect = EditorModelTest;

// Selecting fills the style controls from the mark, and the same controls restyle a selected mark.
// Loading must therefore not count as using them, or a mere click would record a step.
TEST_F(EditorModelSelect, LoadsTheStyleWithoutAnUndoStep) {
  TextStyle serifBold;
  serifBold.font = TextStyle::Font::serif;
  serifBold.bold = true;
  TextStyle glow;
  glow.background = TextStyle::Background::glow;
  TextStyle solid;
  solid.background = TextStyle::Background::solid;
  struct Case {
    const char* name;
    double scale;
    Annotation mark;
    RGBA color;
    bool filled;
    TextStyle textStyle;
    double textSize;
  };
  // A default-made style; the rows whose mark is not text expect it to stay.
  const TextStyle startStyle;  // the scratch preferences' style
  auto text = [](double fontSize, std::optional<TextStyle> style, bool filled = false) {
    Annotation mark = styled(Kind::text, RGBA::Green(), filled, 4, fontSize);
    mark.textStyle = style;
    return mark;
  };
  // Marks keep their font size in image pixels and the control shows points: 40 pixels at scale 2
  // are 20 points. Blur, pixelation and spotlight leave the colour control at red. Text without a
  // style gets one from its fill: glow when unfilled, a solid bar when filled.
  const Case cases[] = {
      {"an arrow gives its colour and fill", 1, styled(Kind::arrow, RGBA::Blue(), true), RGBA::Blue(), true,
       startStyle, 20},
      {"a blur keeps the colour", 1, styled(Kind::blur, RGBA::Blue(), true), RGBA::Red(), true, startStyle,
       20},
      {"a pixelation keeps the colour", 1, styled(Kind::pixelate, RGBA::Blue()), RGBA::Red(), false,
       startStyle, 20},
      {"a spotlight keeps the colour", 1, styled(Kind::spotlight, RGBA::Blue()), RGBA::Red(), false,
       startStyle, 20},
      {"text of 40 pixels at scale 2 is 20 points", 2, text(40, serifBold), RGBA::Green(), false, serifBold,
       20},
      {"text without a style gives its glow", 1, text(30, std::nullopt), RGBA::Green(), false, glow, 30},
      {"filled text without a style gives its solid bar", 1, text(30, std::nullopt, true), RGBA::Green(),
       true, solid, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor editor(*prefs, plain(40, 30), c.scale);
    EditorModel& m = editor.model;
    // Text style and size go to the preferences, which all cases share. Without this reset a case
    // would start from the style the previous mark loaded.
    m.setTextStyle(startStyle);
    m.setTextSize(20);
    // Thick differs from the marks' width of 4, which is medium at scale 1, so taking the size
    // from the mark would show.
    m.setSize(StrokeSize::thick);
    editor.add(c.mark);
    const EditorDocument before = m.document();
    const std::size_t steps = m.undoStack().past.size();
    editor.changes = 0;
    m.select(c.mark);
    EXPECT_EQ(m.selectedID(), c.mark.id);
    EXPECT_EQ(m.color(), c.color);
    EXPECT_EQ(m.filled(), c.filled);
    EXPECT_EQ(m.textStyle(), c.textStyle);
    EXPECT_EQ(m.textSize(), c.textSize);
    EXPECT_EQ(m.size(), StrokeSize::thick) << "the stroke size is never taken from a mark";
    EXPECT_EQ(m.document(), before);
    EXPECT_EQ(m.undoStack().past.size(), steps);
    // Each control loaded could have told the window too; exactly one call is allowed.
    EXPECT_EQ(editor.changes, 1) << "only the selection's own onChange";
    // The text controls still write the preferences through.
    EXPECT_EQ(prefs->textStyle(), c.textStyle);
    EXPECT_EQ(prefs->textSize(), c.textSize);
  }
}

// Clearing the selection leaves the controls at what the last mark loaded, so the next new mark
// takes that style.
TEST_F(EditorModelSelect, NothingKeepsTheControls) {
  Editor editor(*prefs);
  EditorModel& m = editor.model;
  const Annotation arrow = editor.add(styled(Kind::arrow, RGBA::Blue(), true));
  m.select(arrow);
  m.select(std::nullopt);
  EXPECT_EQ(m.selectedID(), std::nullopt);
  EXPECT_EQ(m.color(), RGBA::Blue());
  EXPECT_TRUE(m.filled());
  // The same selection again still tells the window.
  editor.changes = 0;
  m.setSelectedID(std::nullopt);
  // This differs from the selectedIDChanged signal, which stays quiet when the same value is set
  // again.
  EXPECT_EQ(editor.changes, 1);
}

using EditorModelControls = EditorModelTest;

// Each control changes one field of the selected mark in one undo step. Text style and text size
// leave marks that are not text alone, and without a mark behind the selection nothing in the
// document changes.
TEST_F(EditorModelControls, RestyleTheSelectionOneStepEach) {
  TextStyle typewriter;
  typewriter.font = TextStyle::Font::typewriter;
  struct Case {
    const char* name;
    double scale;
    Annotation mark;
    bool selected;  // false: the mark is there but not selected
    std::function<void(EditorModel&)> control;
    std::function<void(Annotation&)> expected;  // applied to the mark; none: unchanged
  };
  // Sizes are points multiplied by the capture's scale. Thick is 7 points for a line, so 14 pixels
  // at scale 2, and 30 points for text, so 60 pixels. A blur takes a new colour although selecting
  // one does not load its colour.
  const Case cases[] = {
      {"colour of an arrow", 1, styled(Kind::arrow, RGBA::Blue()), true,
       [](EditorModel& m) { m.setColor(RGBA::Green()); }, [](Annotation& a) { a.color = RGBA::Green(); }},
      {"colour of a blur", 1, styled(Kind::blur, RGBA::Blue()), true,
       [](EditorModel& m) { m.setColor(RGBA::Green()); }, [](Annotation& a) { a.color = RGBA::Green(); }},
      {"fill of a rectangle", 1, styled(Kind::rectangle, RGBA::Blue()), true,
       [](EditorModel& m) { m.setFilled(true); }, [](Annotation& a) { a.filled = true; }},
      {"thick arrow at scale 2", 2, styled(Kind::arrow, RGBA::Blue()), true,
       [](EditorModel& m) { m.setSize(StrokeSize::thick); }, [](Annotation& a) { a.lineWidth = 14; }},
      {"thick text at scale 2", 2, styled(Kind::text, RGBA::Blue()), true,
       [](EditorModel& m) { m.setSize(StrokeSize::thick); }, [](Annotation& a) { a.fontSize = 60; }},
      {"thin counter", 1, styled(Kind::counter, RGBA::Blue(), false, 4, 26), true,
       [](EditorModel& m) { m.setSize(StrokeSize::thin); }, [](Annotation& a) { a.fontSize = 14; }},
      {"text style of text", 1, styled(Kind::text, RGBA::Blue()), true,
       [&](EditorModel& m) { m.setTextStyle(typewriter); }, [&](Annotation& a) { a.textStyle = typewriter; }},
      {"text style of an arrow", 1, styled(Kind::arrow, RGBA::Blue()), true,
       [&](EditorModel& m) { m.setTextStyle(typewriter); }, nullptr},
      {"text size of text at scale 2", 2, styled(Kind::text, RGBA::Blue()), true,
       [](EditorModel& m) { m.setTextSize(30); }, [](Annotation& a) { a.fontSize = 60; }},
      {"text size of an arrow", 1, styled(Kind::arrow, RGBA::Blue()), true,
       [](EditorModel& m) { m.setTextSize(30); }, nullptr},
      {"colour without a selection", 1, styled(Kind::arrow, RGBA::Blue()), false,
       [](EditorModel& m) { m.setColor(RGBA::Green()); }, nullptr},
      {"colour with a selection of no mark", 1, styled(Kind::arrow, RGBA::Blue()), false,
       [](EditorModel& m) {
         m.setSelectedID(QUuid::createUuid());
         m.setColor(RGBA::Green());
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor editor(*prefs, plain(40, 30), c.scale);
    EditorModel& m = editor.model;
    editor.add(c.mark);
    if (c.selected) m.setSelectedID(c.mark.id);
    // The count is read after the mark was added, so only the control's own step is measured.
    const std::size_t steps = m.undoStack().past.size();
    c.control(m);
    Annotation expected = c.mark;
    // The expected mark starts as a full copy, id included, and only the one field is altered.
    // Comparing whole marks then also proves that the other fields stayed.
    if (c.expected) c.expected(expected);
    ASSERT_EQ(m.document().annotations.size(), 1u);
    EXPECT_EQ(m.document().annotations[0], expected);
    EXPECT_EQ(m.undoStack().past.size(), steps + (c.expected ? 1 : 0));
  }
}

TEST_F(EditorModelControls, TextAndPenSettingsReachThePreferences) {
  Editor editor(*prefs);
  TextStyle hand;
  hand.font = TextStyle::Font::hand;
  editor.model.setTextStyle(hand);
  editor.model.setTextSize(31);
  editor.model.setSmartPen(false);
  EXPECT_EQ(prefs->textStyle(), hand);
  EXPECT_EQ(prefs->textSize(), 31);
  EXPECT_FALSE(prefs->smartPen());
  // A later editor continues from them.
  Editor later(*prefs);
  EXPECT_EQ(later.model.textStyle(), hand);
  EXPECT_EQ(later.model.textSize(), 31);
  EXPECT_FALSE(later.model.smartPen());
}

using EditorModelNewAnnotation = EditorModelTest;

// The new mark takes colour, width, font size and fill from the controls, with exceptions by kind:
// text is never filled, a magnifier has its own colour and rim, and a highlighter swaps plain red
// for yellow.
TEST_F(EditorModelNewAnnotation, StyledFromTheControlsPerKind) {
  TextStyle strong;
  strong.font = TextStyle::Font::strong;
  struct Case {
    const char* name;
    Kind kind;
    double scale;
    std::function<void(EditorModel&)> controls;
    RGBA color;
    double lineWidth;
    double fontSize;
    bool filled;
    std::optional<TextStyle> textStyle;
  };
  const auto none = [](EditorModel&) {};
  // Widths and font sizes are points times scale. Medium is 4 and 20, so 8 and 40 at scale 2; a
  // counter at medium uses 26 points, so 52; the magnifier's rim is 3 points, so 6. Only opaque
  // red turns a highlighter yellow, as the half-transparent red row shows.
  const Case cases[] = {
      {"an arrow at medium, scale 2", Kind::arrow, 2, none, RGBA::Red(), 8, 40, false, std::nullopt},
      {"a filled thin rectangle", Kind::rectangle, 1,
       [](EditorModel& m) {
         m.setFilled(true);
         m.setSize(StrokeSize::thin);
       },
       RGBA::Red(), 2, 14, true, std::nullopt},
      {"a highlighter with red chosen is yellow", Kind::highlighter, 1, none, RGBA::Yellow(), 4, 20, false,
       std::nullopt},
      {"a highlighter with orange chosen is orange", Kind::highlighter, 1,
       [](EditorModel& m) { m.setColor(RGBA::Orange()); }, RGBA::Orange(), 4, 20, false, std::nullopt},
      {"a highlighter with a see-through red keeps it", Kind::highlighter, 1,
       [](EditorModel& m) { m.setColor(RGBA::Red().withAlpha(0.5)); }, RGBA::Red().withAlpha(0.5), 4, 20,
       false, std::nullopt},
      {"text takes the text size and style and is never filled", Kind::text, 2,
       [&](EditorModel& m) {
         m.setFilled(true);
         // The size of 18 gives 36 pixels at scale 2. It also stays in the shared preferences, yet
         // the later rows do not change, because only text takes its size from there.
         m.setTextSize(18);
         m.setTextStyle(strong);
       },
       RGBA::Red(), 8, 36, false, strong},
      {"a counter at medium, scale 2", Kind::counter, 2, none, RGBA::Red(), 8, 52, false, std::nullopt},
      {"a thick counter", Kind::counter, 1, [](EditorModel& m) { m.setSize(StrokeSize::thick); }, RGBA::Red(),
       7, 36, false, std::nullopt},
      {"a magnifier is white with a 3-point rim", Kind::magnifier, 2,
       [](EditorModel& m) { m.setColor(RGBA::Blue()); }, RGBA::White(), 6, 40, false, std::nullopt},
      {"a blur takes the controls as they are", Kind::blur, 1,
       [](EditorModel& m) { m.setColor(RGBA::Blue()); }, RGBA::Blue(), 4, 20, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor editor(*prefs, plain(40, 30), c.scale);
    c.controls(editor.model);
    const Annotation mark = editor.model.newAnnotation(c.kind, {12.5, 7});
    EXPECT_FALSE(mark.id.isNull());
    EXPECT_EQ(mark.kind, c.kind);
    EXPECT_EQ(mark.start, (Point{12.5, 7}));
    // The mark starts without extent; whoever draws it moves the end afterwards.
    EXPECT_EQ(mark.end, mark.start);
    EXPECT_TRUE(mark.points.empty());
    EXPECT_EQ(mark.color, c.color);
    EXPECT_EQ(mark.lineWidth, c.lineWidth);
    EXPECT_EQ(mark.fontSize, c.fontSize);
    EXPECT_EQ(mark.filled, c.filled);
    EXPECT_EQ(mark.text, QString());
    // The first counter in an empty document is number 1, and marks of other kinds carry 0.
    EXPECT_EQ(mark.number, c.kind == Kind::counter ? 1 : 0);
    EXPECT_EQ(mark.sensitiveLabel, std::nullopt);
    EXPECT_EQ(mark.textStyle, c.textStyle);
    EXPECT_EQ(mark.smart, std::nullopt);
    // newAnnotation() leaves the document alone, so a mark that is never added costs no undo step.
    EXPECT_TRUE(editor.model.document().annotations.empty()) << "returned, not added";
  }
}

TEST_F(EditorModelNewAnnotation, FreshIdsAndTheNextCounterNumber) {
  Editor editor(*prefs);
  EditorModel& m = editor.model;
  EXPECT_NE(m.newAnnotation(Kind::arrow, {}).id, m.newAnnotation(Kind::arrow, {}).id);
  editor.add(Kind::counter, {5, 5}, {5, 5});
  Annotation third = m.newAnnotation(Kind::counter, {20, 5});
  // The numbers are now 1 and 3. The next counter gets 4, one more than the highest, where
  // counting the marks would give a second 3.
  third.number = 3;
  editor.add(third);
  EXPECT_EQ(m.newAnnotation(Kind::counter, {30, 5}).number, 4);
}

// A new counter and the size control use different tables. Medium makes a new counter 26 points,
// which is 52 pixels at scale 2, but choosing medium for a selected one sets the text size of 20
// points, which is 40 pixels. It is therefore a real change with a step.
TEST_F(EditorModelNewAnnotation, CounterSizeControlSetsTheTextSize) {
  Editor editor(*prefs, plain(40, 30), 2);
  const Annotation counter = editor.add(Kind::counter, {10, 10}, {10, 10});
  EXPECT_EQ(counter.fontSize, 52);
  editor.model.select(counter);
  const std::size_t steps = editor.model.undoStack().past.size();
  editor.model.setSize(StrokeSize::medium);
  EXPECT_EQ(editor.model.selected()->fontSize, 40);
  EXPECT_EQ(editor.model.undoStack().past.size(), steps + 1);
}

// A pen stroke is marked as smart when it is made, so switching the smart pen affects later
// strokes.
TEST_F(EditorModelNewAnnotation, PenStrokeSmartOnlyWithTheSmartPen) {
  Editor editor(*prefs);
  editor.model.setSmartPen(true);
  EXPECT_EQ(editor.model.newAnnotation(Kind::pen, {}).smart, std::optional(true));
  editor.model.setSmartPen(false);
  EXPECT_EQ(editor.model.newAnnotation(Kind::pen, {}).smart, std::nullopt) << "absent, not false";
}

using EditorModelTool = EditorModelTest;

// Choosing crop proposes the committed crop, or the whole image if there is none, even when crop
// is already the tool. Leaving crop for another tool drops the proposal. The steps share one
// editor and must run in this order.
TEST_F(EditorModelTool, CropProposals) {
  Editor editor(*prefs);
  EditorModel& m = editor.model;
  struct Step {
    const char* name;
    std::function<void()> run;
    std::optional<Rect> draft;
  };
  const Step steps[] = {
      {"crop proposes the whole image", [&] { m.setTool(EditorTool::crop); }, Rect(0, 0, 40, 30)},
      {"a moved proposal", [&] { m.setCropDraft(Rect(4, 4, 20, 10)); }, Rect(4, 4, 20, 10)},
      {"crop again resets it", [&] { m.setTool(EditorTool::crop); }, Rect(0, 0, 40, 30)},
      {"leaving crop drops it", [&] { m.setTool(EditorTool::arrow); }, std::nullopt},
      {"with a committed crop, crop proposes it",
       [&] {
         // This crop is committed while the arrow is the tool and no proposal exists, so the
         // rectangle expected next can only come from the document.
         EditorDocument cropped = m.document();
         cropped.crop = Rect(3, 2, 30, 20);
         m.change(cropped);
         m.setTool(EditorTool::crop);
       },
       Rect(3, 2, 30, 20)},
      {"select leaves crop too", [&] { m.setTool(EditorTool::select); }, std::nullopt},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    EXPECT_EQ(m.cropDraft(), step.draft);
  }
}

// The selection survives a change to the select tool and setting the same tool again; the other
// changes listed here clear it.
TEST_F(EditorModelTool, WhichChangesClearTheSelection) {
  struct Case {
    EditorTool from;
    EditorTool to;
    bool kept;
  };
  const Case cases[] = {
      {EditorTool::arrow, EditorTool::rectangle, false}, {EditorTool::arrow, EditorTool::select, true},
      {EditorTool::arrow, EditorTool::arrow, true},      {EditorTool::select, EditorTool::arrow, false},
      {EditorTool::select, EditorTool::crop, false},     {EditorTool::crop, EditorTool::select, true},
      {EditorTool::select, EditorTool::select, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rawValue(c.from).toStdString() + " to " + rawValue(c.to).toStdString());
    Editor editor(*prefs);
    const Annotation arrow = editor.add(Kind::arrow, {1, 1}, {30, 20});
    // The starting tool is set before the mark is selected, since setting it afterwards could
    // clear the selection.
    editor.model.setTool(c.from);
    editor.model.select(arrow);
    editor.changes = 0;
    editor.model.setTool(c.to);
    EXPECT_EQ(editor.model.selectedID().has_value(), c.kept);
    // At least one call and not exactly one, because clearing the selection can tell the window as
    // well.
    EXPECT_GE(editor.changes, 1) << "every tool assignment tells the window";
  }
}

// The text tool shows the bar with nothing selected. With another tool it depends on the selected
// mark being text, and an id without a mark does not count.
TEST_F(EditorModelTool, TextBarForTheTextToolOrSelectedText) {
  Editor editor(*prefs);
  EditorModel& m = editor.model;
  const Annotation text = editor.add(styled(Kind::text, RGBA::Blue()));
  const Annotation arrow = editor.add(styled(Kind::arrow, RGBA::Blue()));
  EXPECT_FALSE(m.showsTextBar());
  m.setTool(EditorTool::text);
  EXPECT_TRUE(m.showsTextBar());
  // Leaves the text tool, so that from here on only the selection decides.
  m.setTool(EditorTool::select);
  m.select(arrow);
  EXPECT_FALSE(m.showsTextBar());
  m.select(text);
  EXPECT_TRUE(m.showsTextBar());
  m.setSelectedID(QUuid::createUuid());
  EXPECT_FALSE(m.showsTextBar());
}

using EditorModelWriteThrough = EditorModelTest;

// The item is shared with the rest of the application, so its document must follow the model after
// every change, including those that record no undo step.
TEST_F(EditorModelWriteThrough, EveryKindOfChangeReachesTheItem) {
  QTemporaryDir saveFolder;
  ASSERT_TRUE(saveFolder.isValid());
  // A save would need a folder to go to. With this one chosen, an unwanted save would leave a file
  // that the last check finds.
  prefs->setSaveFolderChosen(saveFolder.path());
  Editor editor(*prefs);
  EditorModel& m = editor.model;
  Annotation arrow = m.newAnnotation(Kind::arrow, {1, 1});
  // A new mark ends where it starts, so the arrow is given a length here.
  arrow.end = {30, 20};
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"an undoable change", [&] { editor.add(arrow); }},
      {"a live edit",
       [&] {
         // The live change stays open when this step ends; the next step finishes it and makes it
         // one undo step.
         m.beginLiveChange();
         EditorDocument moved = m.document();
         moved.replace(arrow.offset({5, 5}));
         m.liveEdit(moved);
       }},
      {"the end of a live change", [&] { m.finishLiveChange(); }},
      {"undo", [&] { m.undo(); }},
      {"redo", [&] { m.redo(); }},
      {"a restyle",
       [&] {
         // The mark is taken from the document again, because the live edit moved it and the arrow
         // made above is out of date.
         m.select(m.document().annotations[0]);
         m.setColor(RGBA::Blue());
       }},
      {"a background", [&] { m.setBackgroundOn(true); }},
      {"a crop",
       [&] {
         m.setTool(EditorTool::crop);
         m.setCropDraft(Rect(2, 2, 20, 20));
         m.applyCrop();
       }},
      {"a deletion",
       [&] {
         // Choosing crop in the step before cleared the selection, so the arrow has to be selected
         // again or there would be nothing to delete.
         m.select(m.document().annotations[0]);
         m.deleteSelection();
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The marker is put back before each step. A step that failed to write would leave it there
    // and could not pass on what an earlier step wrote.
    editor.item->document = untouched();
    step.run();
    EXPECT_EQ(editor.item->document, m.document());
  }
  // Changes reach the shared item in memory only, so it still has no saved location.
  EXPECT_EQ(editor.item->savedURL, std::nullopt);
  EXPECT_TRUE(QDir(saveFolder.path()).isEmpty()) << "nothing is saved while editing";
}

}  // namespace
}  // namespace tovi
