// The editor's whole-capture edits: committing a crop, deleting the selection, trimming
// plain borders, and the decorative background.
#include "Tovi/Editor/EditorModel.h"

#include "EditorTestSupport.h"
#include "Support/ScratchPreferences.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tovi {
namespace {

using Kind = Annotation::Kind;

// These two feed the table rows whose draft is not finite. Such a draft must be refused and leave
// the crop committed before as it was.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// GoogleTest builds a new fixture for each test, so preferences written in one test do not reach
// the next. The aliases further down share this class and give each group of tests its own suite
// name.
class EditorModelTest : public ::testing::Test {
 protected:
  test::ScratchPreferences prefs;
};

using EditorModelCrop = EditorModelTest;

// A draft is widened outward to whole pixels, clipped to the image and refused if either side is
// then under 8 pixels. Rect(1, 1, 6.5, 20) spans 1 to 7.5, widens to 1...8 and fails with a width
// of 7.
TEST_F(EditorModelCrop, CommitsWholePixelsInsideTheImage) {
  struct Case {
    const char* name;
    QSize image;
    std::optional<Rect> committed;  // the crop before
    Rect draft;
    bool applied;
    std::optional<Rect> crop;  // the crop after, when applied
    std::size_t steps;         // recorded when applied
  };
  // A draft that comes out as exactly these 40 x 30 pixels is stored as no crop at all, not as a
  // full-size rectangle.
  const QSize capture(40, 30);
  // Worked through: 3.2 plus 10.1 ends at 13.3, so x runs 3...14 and the width is 11; 4.9 plus
  // 10.2 ends at 15.1, so y runs 4...16 and the height is 12. A negative size counts backwards
  // from the origin: 30 with -20 covers 10...30.
  const Case cases[] = {
      {"x 0.5, width 7.5 widens to 0...8", capture, std::nullopt, Rect(0.5, 2, 7.5, 10), true,
       Rect(0, 2, 8, 10), 1},
      {"fractions widen outward", capture, std::nullopt, Rect(3.2, 4.9, 10.1, 10.2), true, Rect(3, 4, 11, 12),
       1},
      {"the whole image removes a crop", capture, Rect(2, 2, 20, 20), Rect(0, 0, 40, 30), true, std::nullopt,
       1},
      {"the whole image without a crop records nothing", capture, std::nullopt, Rect(0, 0, 40, 30), true,
       std::nullopt, 0},
      {"the committed crop again records nothing", capture, Rect(2, 2, 20, 20), Rect(2, 2, 20, 20), true,
       Rect(2, 2, 20, 20), 0},
      {"a new crop replaces the committed one", capture, Rect(2, 2, 20, 20), Rect(10, 10, 25, 15), true,
       Rect(10, 10, 25, 15), 1},
      {"partly outside is clipped", capture, std::nullopt, Rect(-10, -5, 30, 20), true, Rect(0, 0, 20, 15),
       1},
      {"past every side is clipped to the whole image", capture, Rect(2, 2, 20, 20), Rect(-5, -5, 50, 40),
       true, std::nullopt, 1},
      {"corners given the other way round", capture, std::nullopt, Rect(30, 25, -20, -15), true,
       Rect(10, 10, 20, 15), 1},
      {"exactly 8 x 8", capture, std::nullopt, Rect(32, 22, 8, 8), true, Rect(32, 22, 8, 8), 1},
      {"7 wide after widening", capture, std::nullopt, Rect(1, 1, 6.5, 20), false, {}, 0},
      {"7 high after clipping", capture, std::nullopt, Rect(0, 23, 40, 20), false, {}, 0},
      {"wholly outside", capture, std::nullopt, Rect(50, 0, 10, 10), false, {}, 0},
      {"touching the right edge only", capture, std::nullopt, Rect(40, 0, 10, 30), false, {}, 0},
      {"a coordinate not a number", capture, Rect(2, 2, 20, 20), Rect(nan, 0, 20, 20), false, {}, 0},
      {"an infinite width", capture, Rect(2, 2, 20, 20), Rect(0, 0, infinity, 20), false, {}, 0},
      {"an infinite origin", capture, std::nullopt, Rect(-infinity, 0, 20, 20), false, {}, 0},
      {"a 1 x 1 capture", QSize(1, 1), std::nullopt, Rect(0, 0, 1, 1), false, {}, 0},
      {"a 2 x 2 capture", QSize(2, 2), std::nullopt, Rect(-4, -4, 10, 10), false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor editor(*prefs, plain(c.image.width(), c.image.height()));
    EditorModel& m = editor.model;
    // The earlier crop goes in through change(), which records a step of its own. The step count
    // is therefore read only after it.
    if (c.committed) {
      EditorDocument cropped = m.document();
      cropped.crop = c.committed;
      m.change(cropped);
    }
    // The tool comes before the draft, because choosing crop proposes a rectangle itself and would
    // overwrite one set earlier.
    m.setTool(EditorTool::crop);
    m.setCropDraft(c.draft);
    const std::size_t steps = m.undoStack().past.size();
    m.applyCrop();
    // An accepted draft closes the crop tool even when it changes nothing; only the undo step is
    // left out then.
    if (c.applied) {
      EXPECT_EQ(m.document().crop, c.crop);
      EXPECT_EQ(m.undoStack().past.size(), steps + c.steps);
      EXPECT_EQ(m.tool(), EditorTool::select);
      EXPECT_EQ(m.cropDraft(), std::nullopt);
    } else {
      // A refused draft leaves the user in the crop tool with the proposal still there to adjust.
      EXPECT_EQ(m.document().crop, c.committed);
      EXPECT_EQ(m.undoStack().past.size(), steps);
      EXPECT_EQ(m.tool(), EditorTool::crop);
      // Only the presence of the draft is checked, because a rectangle holding nan would not
      // compare equal even to itself.
      EXPECT_EQ(m.cropDraft().has_value(), true);
    }
    EXPECT_EQ(editor.item->document, m.document());
  }
}

TEST_F(EditorModelCrop, NothingProposedDoesNothing) {
  Editor editor(*prefs);
  // Resets the counter so that it measures applyCrop() alone.
  editor.changes = 0;
  editor.model.applyCrop();
  EXPECT_EQ(editor.model.tool(), EditorTool::arrow);
  EXPECT_EQ(editor.changes, 0);
  EXPECT_FALSE(editor.model.canUndo());
}

TEST_F(EditorModelCrop, RemovingTheCropIsOneUndoStep) {
  Editor editor(*prefs);
  EditorModel& m = editor.model;
  m.setTool(EditorTool::crop);
  m.setCropDraft(Rect(5, 5, 20, 10));
  m.applyCrop();
  // Applying switched to the select tool, so crop has to be chosen again before there is a draft
  // to look at.
  m.setTool(EditorTool::crop);
  EXPECT_EQ(m.cropDraft(), Rect(5, 5, 20, 10)) << "the committed crop is proposed in image pixels";
  // Removing a crop has no call of its own here: a draft over the whole 40 x 30 image does it.
  m.setCropDraft(Rect(0, 0, 40, 30));
  m.applyCrop();
  EXPECT_EQ(m.document().crop, std::nullopt);
  m.undo();
  EXPECT_EQ(m.document().crop, Rect(5, 5, 20, 10));
}

using EditorModelDelete = EditorModelTest;

// Counters are renumbered only when a mark really goes. Deleting the middle of 1, 2, 4 leaves 1
// and 4, which become 1 and 2; with nothing to delete the gap stays.
TEST_F(EditorModelDelete, RemovesTheSelectionAndRenumbersTheCounters) {
  struct Case {
    const char* name;
    int select;  // index of the counter to select; -1 none, -2 an id of no mark
    std::vector<qint64> numbers;
    std::size_t steps;
  };
  const Case cases[] = {
      {"the middle of three", 1, {1, 2}, 1},
      {"the first of three", 0, {1, 2}, 1},
      {"the last of three", 2, {1, 2}, 1},
      {"nothing selected", -1, {1, 2, 4}, 0},
      {"a selection of no mark leaves the numbers", -2, {1, 2, 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor editor(*prefs);
    EditorModel& m = editor.model;
    std::vector<Annotation> counters;
    for (const double x : {5, 15, 25}) counters.push_back(editor.add(Kind::counter, {x, 10}, {x, 10}));
    // A gap in the numbering, as a document from elsewhere may have it.
    EditorDocument gap = m.document();
    // With plain 1, 2, 3 the rows that delete nothing could not tell an unwanted renumbering from
    // none.
    gap.annotations[2].number = 4;
    m.change(gap);
    // The copy selected for the last row still says 3 while the document says 4, so the deletion
    // has to find the mark by its id.
    if (c.select >= 0) m.select(counters[std::size_t(c.select)]);
    if (c.select == -2) m.setSelectedID(QUuid::createUuid());
    const EditorDocument before = m.document();
    const std::size_t steps = m.undoStack().past.size();
    m.deleteSelection();
    std::vector<qint64> numbers;
    for (const Annotation& mark : m.document().annotations) numbers.push_back(mark.number);
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(m.undoStack().past.size(), steps + c.steps);
    // The selection ends up empty in every row, even where its id matched no mark and nothing was
    // recorded.
    EXPECT_EQ(m.selectedID(), std::nullopt);
    if (c.steps) {
      m.undo();
      // The document compared includes the gap, so undo must restore the old numbers along with
      // the mark.
      EXPECT_EQ(m.document(), before) << "one undo brings the counter back";
    }
  }
}

using EditorModelTrim = EditorModelTest;

// A white capture with a black block inside it.
QImage framedBlock(QSize size, QRect block) {
  QImage image = plain(size.width(), size.height());
  // The painter is a temporary and ends with this statement, so nothing is still painting on the
  // image when it is returned.
  QPainter(&image).fillRect(block, Qt::black);
  return image;
}

// The corner pixel decides what counts as border. With the black block in the top-left corner the
// white is content, and it reaches every side, so the whole capture is proposed. A uniform capture
// has no content and gets the same answer.
TEST_F(EditorModelTrim, ProposesTheContentInsidePlainBorders) {
  struct Case {
    const char* name;
    QImage image;
    Rect draft;
  };
  QImage tinted = framedBlock({40, 30}, {12, 9, 10, 8});
  // Within the tolerance of 6 of the corner pixel: still border.
  QPainter(&tinted).fillRect(QRect(0, 0, 40, 2), QColor(250, 252, 249));
  // The strip just painted also covered the corner, which has to be pure white again as the
  // reference. The strip then differs from it by 5, 3 and 6, the last exactly at the tolerance.
  tinted.setPixel(0, 0, qRgb(255, 255, 255));
  const Case cases[] = {
      {"a block on white", framedBlock({40, 30}, {12, 9, 10, 8}), Rect(12, 9, 10, 8)},
      {"a block at the top-left corner", framedBlock({40, 30}, {0, 0, 5, 5}), Rect(0, 0, 40, 30)},
      {"a block touching the bottom", framedBlock({40, 30}, {12, 20, 10, 10}), Rect(12, 20, 10, 10)},
      {"a border tinted within the tolerance", tinted, Rect(12, 9, 10, 8)},
      {"a uniform capture", plain(40, 30, Qt::darkGreen), Rect(0, 0, 40, 30)},
      {"a 1 x 1 capture", plain(1, 1), Rect(0, 0, 1, 1)},
      {"a 2 x 2 capture", framedBlock({2, 2}, {1, 1, 1, 1}), Rect(0, 0, 2, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor editor(*prefs, c.image);
    editor.changes = 0;
    editor.model.trimEdges();
    EXPECT_EQ(editor.model.cropDraft(), c.draft);
    EXPECT_EQ(editor.model.tool(), EditorTool::arrow) << "the tool stays";
    EXPECT_FALSE(editor.model.canUndo()) << "a proposal records nothing";
    EXPECT_EQ(editor.model.document().crop, std::nullopt);
    // Setting the proposal tells the window once.
    EXPECT_EQ(editor.changes, 1);
  }
}

// The box lies in the white border, away from the block. Trimming the bare image would propose
// only Rect(30, 15, 10, 10) and cut the box off.
TEST_F(EditorModelTrim, MarksCountAsContent) {
  Editor editor(*prefs, framedBlock({60, 40}, {30, 15, 10, 10}));
  Annotation box(QUuid::createUuid(), Kind::rectangle, {4, 4}, Point{10, 10}, {}, RGBA::Blue(), 2, true,
                 QString(), 20, 0);
  editor.add(box);
  editor.model.trimEdges();
  const std::optional<Rect> draft = editor.model.cropDraft();
  // Stops the test here if there is no draft, since the lines below dereference it.
  ASSERT_TRUE(draft);
  EXPECT_TRUE(draft->contains(Rect(4, 4, 6, 6))) << "the mark on the border";
  EXPECT_TRUE(draft->contains(Rect(30, 15, 10, 10))) << "the block";
  EXPECT_LT(draft->maxX(), 60) << "the plain right border still goes";
}

TEST_F(EditorModelTrim, FallsBackToTheCaptureWhenNoPictureCanBeMade) {
  // At one bit per pixel this capture exists; as a painting surface its row would be
  // larger than a bitmap row may be, so the renderer can make no picture of it.
  QImage tooWide(70'000'000, 1, QImage::Format_Mono);
  // A QImage that could not be allocated is null, and the test would then prove nothing. One bit
  // per pixel needs about 8.75 MB; at 32 bits the row would have 2,240,000,000 bits, more than a
  // signed 32-bit integer holds.
  ASSERT_FALSE(tooWide.isNull());
  // A new QImage has uninitialised pixels.
  tooWide.fill(0);
  Editor editor(*prefs, tooWide);
  editor.model.trimEdges();
  EXPECT_EQ(editor.model.cropDraft(), Rect(0, 0, 70'000'000, 1));
}

using EditorModelBackground = EditorModelTest;

TEST_F(EditorModelBackground, DefaultStyleOnAndOff) {
  // The values are written out here so that a changed default fails the test.
  const BackgroundStyle dusk{.preset = BackgroundStyle::Preset::dusk,
                             .padding = 0.07,
                             .cornerRadius = 10,
                             .shadow = true,
                             .aspect = BackgroundStyle::Aspect::automatic};
  Editor editor(*prefs);
  EditorModel& m = editor.model;
  EXPECT_EQ(EditorModel::defaultBackground(), dusk);
  EXPECT_FALSE(m.backgroundOn());
  m.setBackgroundOn(true);
  EXPECT_TRUE(m.backgroundOn());
  EXPECT_EQ(m.document().background, dusk);
  m.setBackground([](BackgroundStyle& style) { style.preset = BackgroundStyle::Preset::ocean; });
  // Switching on what is already on must neither reset the style nor record a step, which is why
  // five calls leave four steps below.
  m.setBackgroundOn(true);
  EXPECT_EQ(m.document().background->preset, BackgroundStyle::Preset::ocean) << "on keeps the style there is";
  m.setBackgroundOn(false);
  EXPECT_FALSE(m.backgroundOn());
  m.setBackgroundOn(true);
  EXPECT_EQ(m.document().background, dusk) << "off forgot the ocean";
  EXPECT_EQ(m.undoStack().past.size(), 4u) << "on, ocean, off, on";
}

// Editing a missing background switches it on with the default plus the edit, all in one step. A
// single undo therefore goes back to no background, not to the default one.
TEST_F(EditorModelBackground, AnEditWithoutABackgroundStartsFromTheDefault) {
  Editor editor(*prefs);
  EditorModel& m = editor.model;
  m.setBackground([](BackgroundStyle& style) { style.aspect = BackgroundStyle::Aspect::square; });
  EXPECT_EQ(m.document().background, (BackgroundStyle{.preset = BackgroundStyle::Preset::dusk,
                                                      .padding = 0.07,
                                                      .cornerRadius = 10,
                                                      .shadow = true,
                                                      .aspect = BackgroundStyle::Aspect::square}));
  EXPECT_EQ(m.undoStack().past.size(), 1u);
  m.undo();
  EXPECT_EQ(m.document().background, std::nullopt);
}

}  // namespace
}  // namespace tovi
