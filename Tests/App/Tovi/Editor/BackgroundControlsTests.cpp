// The background panel on the offscreen platform: what it shows for a document with and
// without a background, and how many undo steps each control records.
#include "Tovi/Editor/BackgroundControls.h"

#include "Tovi/Editor/LiveSlider.h"
#include "Tovi/Editor/PaintedButton.h"

#include "EditorTestSupport.h"
#include "Support/ScratchPreferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace tovi {
namespace {

using Preset = BackgroundStyle::Preset;
using Aspect = BackgroundStyle::Aspect;

// The preferences are declared before the editor because the editor is built from them. Members
// are made in the order they stand and destroyed in reverse.
class BackgroundControlsTest : public ::testing::Test {
 protected:
  test::ScratchPreferences prefs;
  Editor editor{*prefs};
  EditorModel& model = editor.model;
};

// A new editor, with the default background or none, and the panel on it.
struct Fresh {
  // The document is copied after the switch, and the step count is read after the copy, so a step
  // recorded by switching the background on never counts as the panel's. The order comes from the
  // member declarations below, not from this list.
  explicit Fresh(bool background)
      : before(switched(editor.model, background)), stepsBefore(editor.model.undoStack().past.size()) {}

  // Static because it runs while the object is still being built: it depends on the model passed
  // in and on no member. Without a background the model is left alone, so the copy is of a new
  // document.
  static EditorDocument switched(EditorModel& model, bool background) {
    if (background) model.setBackgroundOn(true);
    return model.document();
  }
  // Steps recorded since the panel was made.
  std::size_t steps() const { return editor.model.undoStack().past.size() - stepsBefore; }

  test::ScratchPreferences scratch;
  Editor editor{*scratch};
  const EditorDocument before;
  const std::size_t stepsBefore;
  // Has to stay the last member. The panel is made when the document and the step count are
  // already taken, so anything its construction wrote would show up in steps().
  BackgroundControls panel{editor.model};
};

// The preset whose swatch shows the ring; none when no swatch or several do.
std::optional<int> ringed(const BackgroundControls& panel) {
  // Doubles as the "seen one already" flag: the first checked swatch fills it, and a second one
  // makes the answer empty. A test comparing with a number therefore also proves that exactly one
  // ring shows.
  std::optional<int> found;
  for (std::size_t i = 0; i < panel.swatches().size(); ++i) {
    if (!panel.swatches()[i]->isChecked()) continue;
    if (found) return std::nullopt;
    found = int(i);
  }
  return found;
}

// A key pressed on a control, as the keyboard delivers it.
void press(QWidget* control, Qt::Key key) {
  // sendEvent delivers before it returns and does not take ownership, so the event can live on the
  // stack and the caller can check the result at once. No key release follows.
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(control, &event);
}

// A drag of the slider's knob through `positions`, as the slider reports one.
void drag(LiveSlider& slider, const std::vector<int>& positions) {
  // The positions have to come between the two setSliderDown calls, since the slider counts as
  // held only there. An empty list is a press and a release without a move.
  slider.setSliderDown(true);
  for (const int position : positions) slider.setSliderPosition(position);
  slider.setSliderDown(false);
}

// `count` positions spread evenly from one end of the slider to the other.
std::vector<int> endToEnd(const LiveSlider& slider, int count) {
  std::vector<int> positions;
  // The product is taken before the integer division, so the last position is exactly the maximum.
  // Over a range of 0 to 150 with 30 positions this gives 0, 5, 10 and so on up to 150. A count of
  // 1 would divide by zero.
  for (int i = 0; i < count; ++i)
    positions.push_back(slider.minimum() + (slider.maximum() - slider.minimum()) * i / (count - 1));
  return positions;
}

TEST_F(BackgroundControlsTest, ShowsTheDefaultWithoutABackgroundAndWritesNothing) {
  // Put straight into the capture, not through the model, so there is no undo step and no counted
  // change before the panel is made.
  editor.item->document = untouched();
  BackgroundControls panel(model);

  EXPECT_EQ(ringed(panel), 0) << "dusk";
  EXPECT_EQ(panel.aspectPicker()->currentText(), "Fit");
  EXPECT_DOUBLE_EQ(panel.paddingSlider()->realValue(), 0.07);
  EXPECT_DOUBLE_EQ(panel.cornerSlider()->realValue(), 10);
  EXPECT_TRUE(panel.shadowToggle()->isChecked());

  // Setting the controls to the default while the panel is built must not come back as an edit.
  // The model, the shared capture, the undo stack and the change count are each checked for one.
  EXPECT_FALSE(model.document().background);
  EXPECT_EQ(editor.item->document, untouched());
  EXPECT_FALSE(model.canUndo());
  EXPECT_EQ(editor.changes, 0);
}

TEST_F(BackgroundControlsTest, ShowsTheDocumentsBackgroundAndFollowsUndo) {
  // The document has no background before this, so the whole style goes in as one step and a
  // single undo leads back to no background.
  model.setBackground([](BackgroundStyle& style) {
    style = {.preset = Preset::graphite,
             .padding = 0.15,
             .cornerRadius = 3.5,
             .shadow = false,
             .aspect = Aspect::portrait};
  });
  BackgroundControls panel(model);
  EXPECT_EQ(ringed(panel), 4);
  EXPECT_EQ(panel.aspectPicker()->currentText(), "Story 9:16");
  EXPECT_DOUBLE_EQ(panel.paddingSlider()->realValue(), 0.15);
  EXPECT_DOUBLE_EQ(panel.cornerSlider()->realValue(), 3.5);
  EXPECT_FALSE(panel.shadowToggle()->isChecked());

  // The panel is already standing here, so this checks that it follows the model and does not
  // merely read it once when made.
  model.undo();
  EXPECT_EQ(ringed(panel), 0);
  EXPECT_EQ(panel.aspectPicker()->currentText(), "Fit");
  EXPECT_DOUBLE_EQ(panel.paddingSlider()->realValue(), 0.07);
  EXPECT_TRUE(panel.shadowToggle()->isChecked());
  EXPECT_FALSE(model.canUndo()) << "showing the default writes nothing back";
}

TEST_F(BackgroundControlsTest, OffersSixPresetsWithoutNone) {
  BackgroundControls panel(model);
  QStringList tips;
  for (const PaintedButton* swatch : panel.swatches()) tips << swatch->toolTip();
  // The order matters beyond the labels: the other tests address swatches by index, such as 0 for
  // dusk, 4 for graphite and 5 for paper.
  EXPECT_EQ(tips, QStringList({"Dusk", "Ocean", "Meadow", "Sunrise", "Graphite", "Paper"}));
  for (PaintedButton* swatch : panel.swatches()) {
    // Only the first click meets a document without a background. It lands on Dusk, which already
    // shows the ring as the default, and still has to switch the background on. The later clicks
    // check that changing the preset keeps it on.
    swatch->click();
    EXPECT_TRUE(model.backgroundOn()) << "the swatch " << swatch->toolTip().toStdString();
  }
  QStringList sizes;
  for (int i = 0; i < panel.aspectPicker()->count(); ++i) sizes << panel.aspectPicker()->itemText(i);
  EXPECT_EQ(sizes, QStringList({"Fit", "Square 1:1", "Wide 16:9", "Classic 4:3", "Story 9:16"}));
}

TEST_F(BackgroundControlsTest, EachDiscreteChoiceIsOneStep) {
  struct Case {
    std::string name;
    bool background;  // whether the document has the default background before
    std::function<void(BackgroundControls&)> use;
    std::size_t steps;
    std::function<bool(const BackgroundStyle&)> after;
  };
  // The paper case also checks the padding of 0.07: choosing a preset without a background starts
  // from the default style and changes only what was chosen. The case with the current swatch
  // expects no step, as the document stays the same.
  const Case cases[] = {
      {"the current swatch", true, [](BackgroundControls& p) { p.swatches()[0]->click(); }, 0,
       [](const BackgroundStyle& s) { return s.preset == Preset::dusk; }},
      {"another swatch", true, [](BackgroundControls& p) { p.swatches()[1]->click(); }, 1,
       [](const BackgroundStyle& s) { return s.preset == Preset::ocean; }},
      {"another swatch without a background", false, [](BackgroundControls& p) { p.swatches()[5]->click(); },
       1, [](const BackgroundStyle& s) { return s.preset == Preset::paper && s.padding == 0.07; }},
      {"the next size", true, [](BackgroundControls& p) { press(p.aspectPicker(), Qt::Key_Down); }, 1,
       [](const BackgroundStyle& s) { return s.aspect == Aspect::square; }},
      {"the shadow", true, [](BackgroundControls& p) { p.shadowToggle()->click(); }, 1,
       [](const BackgroundStyle& s) { return !s.shadow && s.preset == Preset::dusk; }},
      {"a key on the padding slider", true,
       [](BackgroundControls& p) { press(p.paddingSlider(), Qt::Key_Right); }, 1,
       [](const BackgroundStyle& s) { return s.padding > 0.07; }},
      {"two keys on the corner slider", true,
       [](BackgroundControls& p) {
         // Two presses make two steps: key changes are not merged the way the positions of one
         // drag are.
         press(p.cornerSlider(), Qt::Key_Left);
         press(p.cornerSlider(), Qt::Key_Left);
       },
       2, [](const BackgroundStyle& s) { return s.cornerRadius < 10; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so neither the undo stack nor the style carries over from the case
    // before.
    Fresh fresh(c.background);
    EditorModel& m = fresh.editor.model;

    c.use(fresh.panel);
    EXPECT_EQ(fresh.steps(), c.steps);
    // The next line dereferences the background, so a missing one has to end the test here.
    ASSERT_TRUE(m.document().background);
    EXPECT_TRUE(c.after(*m.document().background));
    EXPECT_EQ(fresh.editor.item->document, m.document());
    // One undo leads back to the starting document only when one step was recorded. With none it
    // could take back the setup, and with two it would stop halfway.
    if (c.steps == 1) {
      m.undo();
      EXPECT_EQ(m.document(), fresh.before);
    }
  }
}

TEST_F(BackgroundControlsTest, ASliderDragIsOneStepThatUndoesToBeforeTheDrag) {
  struct Case {
    const char* name;
    bool background;
    // The slider's getter and the style's field are member pointers, so one loop body serves both
    // sliders and reads the value that belongs to the one being dragged.
    LiveSlider* (BackgroundControls::*slider)() const;
    double BackgroundStyle::*field;
    double end;  // the value the drag ends on, the slider's top
  };
  const Case cases[] = {
      {"padding, no background before", false, &BackgroundControls::paddingSlider, &BackgroundStyle::padding,
       0.2},
      {"padding over a background", true, &BackgroundControls::paddingSlider, &BackgroundStyle::padding, 0.2},
      {"corners, no background before", false, &BackgroundControls::cornerSlider,
       &BackgroundStyle::cornerRadius, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh fresh(c.background);
    EditorModel& m = fresh.editor.model;
    LiveSlider& slider = *(fresh.panel.*c.slider)();

    // The drag is spelled out here, without drag(), because the checks have to run while the knob
    // is still held.
    slider.setSliderDown(true);
    EXPECT_EQ(m.liveStart(), fresh.before);
    // Each value reaches the capture while the knob is held.
    std::set<double> seen;
    for (const int position : endToEnd(slider, 30)) {
      slider.setSliderPosition(position);
      ASSERT_TRUE(fresh.editor.item->document.background);
      seen.insert((*fresh.editor.item->document.background).*c.field);
    }
    // Thirty different values for thirty positions: no position was skipped, and no two were
    // rounded to the same value on the way to the capture.
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_EQ(fresh.steps(), 0u) << "nothing is recorded while dragging";
    slider.setSliderDown(false);

    EXPECT_EQ(fresh.steps(), 1u);
    EXPECT_FALSE(m.liveStart());
    ASSERT_TRUE(m.document().background);
    EXPECT_DOUBLE_EQ((*m.document().background).*c.field, c.end);
    m.undo();
    EXPECT_EQ(m.document(), fresh.before);
    // Undoing a drag that began without a background has to remove it altogether, not leave the
    // default style behind.
    EXPECT_EQ(m.document().background.has_value(), c.background);
  }
}

TEST_F(BackgroundControlsTest, APressWithoutMovingRecordsNothing) {
  BackgroundControls panel(model);
  drag(*panel.paddingSlider(), {});
  EXPECT_FALSE(model.canUndo());
  // The press alone must not switch the background on, although the panel shows the default values
  // at that moment.
  EXPECT_FALSE(model.backgroundOn());
  EXPECT_FALSE(model.liveStart());
}

TEST_F(BackgroundControlsTest, TheSlidersEnds) {
  BackgroundControls panel(model);
  const LiveSlider& padding = *panel.paddingSlider();
  const LiveSlider& corners = *panel.cornerSlider();
  EXPECT_DOUBLE_EQ(padding.valueAt(padding.minimum()), 0.02);
  EXPECT_DOUBLE_EQ(padding.valueAt(padding.maximum()), 0.2);
  EXPECT_DOUBLE_EQ(corners.valueAt(corners.minimum()), 0);
  EXPECT_DOUBLE_EQ(corners.valueAt(corners.maximum()), 24);
  // Fine enough to pass for continuous over 150 points.
  EXPECT_GE(padding.maximum() - padding.minimum(), 150);
  EXPECT_GE(corners.maximum() - corners.minimum(), 150);

  // Starts without a background, where the slider shows 0.07, and goes to the very bottom. The
  // lowest value has to be stored as 0.02, not taken for "no background".
  drag(*panel.paddingSlider(), {padding.minimum()});
  ASSERT_TRUE(model.backgroundOn());
  EXPECT_DOUBLE_EQ(model.document().background->padding, 0.02);
}

TEST_F(BackgroundControlsTest, HasItsSizes) {
  BackgroundControls panel(model);
  // The panel is never shown, so its layout has to be settled by hand before the widths mean
  // anything.
  panel.adjustSize();
  EXPECT_EQ(panel.width(), 280);
  EXPECT_EQ(panel.swatches()[0]->size(), QSize(34, 26));
  EXPECT_EQ(panel.aspectPicker()->parentWidget()->width(), 240);
  EXPECT_EQ(panel.paddingSlider()->width(), 150);
  EXPECT_EQ(panel.cornerSlider()->width(), 150);
}

}  // namespace
}  // namespace tovi
