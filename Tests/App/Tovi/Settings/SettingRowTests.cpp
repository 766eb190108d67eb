// Settings rows: the highlight, tooltip and delayed information box under the pointer, the
// box's coming and going and what it does to the rows below, the switch row's binding,
// wrapping texts, and the pictures of whole rows.
#include "Tovi/Settings/SettingRow.h"

#include "Platform/Async.h"
#include "SettingsTestSupport.h"
#include "Support/ReferencePicture.h"
#include "Support/X11Helpers.h"
#include "Tovi/Settings/DetailBox.h"
#include "Tovi/Settings/DetailReveal.h"
#include "Tovi/Settings/ToggleRow.h"
#include "Tovi/Widgets/ToggleSwitch.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tovi {
namespace {

using std::chrono::milliseconds;

const QString subtitle = QStringLiteral("Plays a short sound when a screenshot is taken.");
const QString detail = QStringLiteral("The sound follows the system volume; muted speakers stay silent.");

RowContent content(std::optional<QString> detailText) {
  return {.glyph = std::nullopt,
          .symbol = QStringLiteral("speaker.wave.2.fill"),
          .tint = QColor(255, 149, 0),
          .title = QStringLiteral("Shutter sound"),
          .subtitle = subtitle,
          .detail = std::move(detailText)};
}

struct Step {
  enum Kind { enter, leave, wait } kind;
  int ms = 0;
};

struct HoverCase {
  const char* name;
  bool withDetail;
  std::vector<Step> steps;
  bool detailShown;
  bool hovering;
};

TEST(SettingRow, RevealsTheDetailOnlyAfterThePointerRests) {
  const std::vector<HoverCase> cases = {
      {.name = "no detail, pointer rests 2 s",
       .withDetail = false,
       .steps = {{Step::enter}, {Step::wait, 2000}},
       .detailShown = false,
       .hovering = true},
      {.name = "detail, rests 0.65 s",
       .withDetail = true,
       .steps = {{Step::enter}, {Step::wait, 650}},
       .detailShown = true,
       .hovering = true},
      {.name = "detail, rests just short of 0.65 s",
       .withDetail = true,
       .steps = {{Step::enter}, {Step::wait, 649}},
       .detailShown = false,
       .hovering = true},
      {.name = "detail, leaves at 0.5 s",
       .withDetail = true,
       .steps = {{Step::enter}, {Step::wait, 500}, {Step::leave}, {Step::wait, 2000}},
       .detailShown = false,
       .hovering = false},
      {.name = "leaves and re-enters: the first wait does not count",
       .withDetail = true,
       .steps = {{Step::enter}, {Step::wait, 500}, {Step::leave}, {Step::enter}, {Step::wait, 500}},
       .detailShown = false,
       .hovering = true},
      {.name = "leaves and re-enters: a fresh full wait",
       .withDetail = true,
       .steps = {{Step::enter}, {Step::wait, 500}, {Step::leave}, {Step::enter}, {Step::wait, 650}},
       .detailShown = true,
       .hovering = true},
      {.name = "the box stays while the pointer stays",
       .withDetail = true,
       .steps = {{Step::enter}, {Step::wait, 650}, {Step::wait, 5000}},
       .detailShown = true,
       .hovering = true},
      {.name = "leaving hides the box and the highlight",
       .withDetail = true,
       .steps = {{Step::enter}, {Step::wait, 700}, {Step::leave}, {Step::wait, 1000}},
       .detailShown = false,
       .hovering = false},
  };
  for (const HoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    Async::ManualClock clock;
    SettingRow row(content(c.withDetail ? std::optional(detail) : std::nullopt), nullptr);
    row.resize(420, row.heightForWidth(420));
    row.show();
    for (const Step& step : c.steps) {
      if (step.kind == Step::wait) clock.advance(milliseconds(step.ms));
      else test::hover(row, step.kind == Step::enter);
      // Stopped waits end on the next turn of the event loop.
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(row.isDetailShown(), c.detailShown);
    EXPECT_EQ(row.isHovering(), c.hovering);
    // The box is on screen while the state says so (hiding is immediate in state and
    // animated on screen); a row without detail has none.
    const DetailBox* box = row.findChild<DetailBox*>();
    EXPECT_EQ(box != nullptr, c.withDetail);
    if (box) {
      EXPECT_TRUE(test::waitUntil([&] { return box->isVisible() == c.detailShown; }));
    }
  }
}

TEST(SettingRow, TooltipIsTheDetailElseTheSubtitle) {
  EXPECT_EQ(SettingRow(content(detail), nullptr).toolTip(), detail);
  EXPECT_EQ(SettingRow(content(std::nullopt), nullptr).toolTip(), subtitle);
}

TEST(SettingRow, HighlightsUnderThePointer) {
  SettingRow row(content(std::nullopt), nullptr);
  row.resize(420, row.heightForWidth(420));
  row.show();
  const QImage still = test::rendered(row);
  test::hover(row, true);
  const QImage hovered = test::rendered(row);
  // The gap at the far end of the row is bare background but for the highlight.
  const QPoint gap(row.width() - 4, row.height() / 2);
  EXPECT_LT(hovered.pixelColor(gap).lightness(), still.pixelColor(gap).lightness());
  test::hover(row, false);
  EXPECT_EQ(test::rendered(row).pixelColor(gap), still.pixelColor(gap));
}

// The row once its box has come all the way in.
bool revealed(const SettingRow& row) {
  const DetailReveal* reveal = row.findChild<DetailReveal*>();
  return reveal->presence() == 1 &&
         reveal->findChild<QVariantAnimation*>(QStringLiteral("space"))->state() == QAbstractAnimation::Stopped;
}

TEST(SettingRow, ShowsTheBoxBelowTheSubtitleAndGrowsForIt) {
  Async::ManualClock clock;
  RowContent look = content(detail);
  look.symbol = std::nullopt;
  look.glyph = Glyph::area;
  SettingRow row(look, new ToggleSwitch);
  row.resize(420, row.heightForWidth(420));
  row.show();
  const int before = row.heightForWidth(420);
  test::hover(row, true);
  clock.advance(SettingRow::revealDelay);
  ASSERT_TRUE(row.isDetailShown());
  ASSERT_TRUE(test::waitUntil([&] { return revealed(row); }));
  EXPECT_GT(row.heightForWidth(420), before + 20);
  row.resize(420, row.heightForWidth(420));
  const QImage picture = test::rendered(row);
  EXPECT_TRUE(test::matchesReferencePicture(picture, QStringLiteral("settings-row-with-detail")));
  // The shared server's pointer may rest where the row shows and enter it a second time: that
  // reveal's wait ends too, so that nothing waits on the clock when it goes.
  clock.advance(SettingRow::revealDelay);
}

// A row with its box and a row below it in one column, as in a card. The pointer rests on
// the first row's title unless a test moves it.
class RowsInAColumn : public ::testing::Test {
 protected:
  RowsInAColumn() {
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(row);
    layout->addWidget(below);
    // As on a page: the room left over goes below the cards.
    layout->addStretch(1);
    column.resize(420, 500);
    column.show();
    settle();
    QCursor::setPos(row->mapToGlobal(QPoint(60, 5)));
  }

  // Waits the rows started (the pointer put on a row enters it) end with the test's clock.
  ~RowsInAColumn() override {
    column.hide();
    QCoreApplication::processEvents();
  }

  // Lays the column out as the event loop would after a change of size.
  void settle() {
    QCoreApplication::processEvents();
    column.layout()->activate();
  }
  DetailReveal& reveal() const { return *row->findChild<DetailReveal*>(); }
  // Shows the first row's box, then rests the pointer on the row below and leaves the
  // first row; `shownAt` is where the row below started while the box showed.
  void revealThenRestBelow(int& shownAt) {
    test::hover(*row, true);
    clock.advance(SettingRow::revealDelay);
    ASSERT_TRUE(test::waitUntil([&] { return revealed(*row); }));
    settle();
    shownAt = below->y();
    QCursor::setPos(below->mapToGlobal(QPoint(60, 10)));
    test::hover(*row, false);
  }
  QVariantAnimation& animation(const char* name) const {
    return *reveal().findChild<QVariantAnimation*>(QString::fromLatin1(name));
  }
  // Where the row below starts, seen at each of `times` (ms) of the animations under way.
  struct Sample {
    int below;
    double presence;
    int boxTop;
  };
  std::vector<Sample> sampled(std::initializer_list<int> times) {
    QVariantAnimation& presence = animation("presence");
    QVariantAnimation& space = animation("space");
    presence.pause();
    space.pause();
    std::vector<Sample> samples;
    for (const int t : times) {
      presence.setCurrentTime(t);
      space.setCurrentTime(t);
      settle();
      samples.push_back({below->y(), reveal().presence(), reveal().box()->y()});
    }
    return samples;
  }

  Async::ManualClock clock;
  QWidget column;
  SettingRow* row = new SettingRow(content(detail), nullptr);
  SettingRow* below = new SettingRow(content(std::nullopt), nullptr);
};

// The box fades in sliding down from its top edge in 0.18 s, easing out, and back in
// 0.12 s; the row below glides with the space the box takes, never jumping.
TEST_F(RowsInAColumn, TheBoxGlidesInAndOutAndTheRowBelowFollowsWithoutAJump) {
  const int rest = below->y();
  test::hover(*row, true);
  clock.advance(SettingRow::revealDelay);
  ASSERT_EQ(animation("presence").state(), QAbstractAnimation::Running);
  EXPECT_EQ(animation("presence").duration(), 180);
  EXPECT_EQ(animation("space").duration(), 180);
  const std::vector<Sample> in = sampled({0, 30, 60, 90, 120, 150, 180});
  const int grown = in.back().below - rest;
  EXPECT_GT(grown, 30);
  EXPECT_EQ(in.front().below, rest);
  EXPECT_EQ(in.front().presence, 0);
  EXPECT_EQ(in.back().presence, 1);
  EXPECT_EQ(in.back().boxTop, DetailReveal::gapAbove);
  for (std::size_t i = 1; i < in.size(); ++i) {
    EXPECT_GE(in[i].below, in[i - 1].below) << i;
    EXPECT_LE(in[i].below - in[i - 1].below, grown / 2) << "a jump at step " << i;
    EXPECT_GT(in[i].presence, in[i - 1].presence) << i;
    EXPECT_GE(in[i].boxTop, in[i - 1].boxTop) << i;
  }
  EXPECT_LT(in[1].boxTop, 0) << "it comes from above its place";
  // Easing out: past half the way at half the time.
  EXPECT_GT(in[3].below - rest, grown / 2);
  EXPECT_GT(in[3].presence, 0.5);

  test::hover(*row, false);
  EXPECT_FALSE(row->isDetailShown()) << "hiding is immediate in state";
  ASSERT_EQ(animation("presence").state(), QAbstractAnimation::Running);
  EXPECT_EQ(animation("presence").duration(), 120);
  EXPECT_EQ(animation("space").duration(), 120);
  const std::vector<Sample> out = sampled({0, 30, 60, 90, 120});
  EXPECT_EQ(out.front().below, rest + grown);
  EXPECT_EQ(out.back().below, rest);
  EXPECT_EQ(out.back().presence, 0);
  for (std::size_t i = 1; i < out.size(); ++i) {
    EXPECT_LE(out[i].below, out[i - 1].below) << i;
    EXPECT_LE(out[i - 1].below - out[i].below, grown / 2) << "a jump at step " << i;
    EXPECT_LT(out[i].presence, out[i - 1].presence) << i;
  }
  EXPECT_TRUE(test::waitUntil([&] { return reveal().box()->isHidden(); }));
}

// The pointer leaves the row for one below it: the box goes, but its space stays while
// the pointer rests there, so nothing moves under it; once the pointer is above, the space
// closes.
TEST_F(RowsInAColumn, APointerRestingBelowKeepsTheRowsInPlaceUntilItMovesAway) {
  int shownAt = 0;
  ASSERT_NO_FATAL_FAILURE(revealThenRestBelow(shownAt));
  test::hover(*below, true);
  ASSERT_TRUE(test::waitUntil([&] { return reveal().box()->isHidden(); }));
  for (int check = 0; check < 10; ++check) {
    clock.advance(DetailReveal::pointerCheck);
    settle();
    EXPECT_EQ(below->y(), shownAt) << "check " << check;
  }

  // On the row above the box: closing the space moves nothing under the pointer.
  QCursor::setPos(row->mapToGlobal(QPoint(60, 5)));
  clock.advance(DetailReveal::pointerCheck);
  EXPECT_TRUE(test::waitUntil([&] {
    settle();
    return reveal().space() == 0 && below->y() < shownAt;
  }));
}

// Coming back onto the row while its space is kept brings the box back into that space.
TEST_F(RowsInAColumn, ComingBackWhileTheSpaceIsKeptShowsTheBoxAgainInIt) {
  int shownAt = 0;
  ASSERT_NO_FATAL_FAILURE(revealThenRestBelow(shownAt));
  ASSERT_TRUE(test::waitUntil([&] { return reveal().box()->isHidden(); }));
  QCursor::setPos(row->mapToGlobal(QPoint(60, 5)));
  test::hover(*row, true);
  clock.advance(SettingRow::revealDelay);
  ASSERT_TRUE(test::waitUntil([&] { return revealed(*row); }));
  settle();
  EXPECT_EQ(below->y(), shownAt);
  // The watch of the kept space has ended: nothing closes under the box.
  clock.advance(DetailReveal::pointerCheck * 4);
  settle();
  EXPECT_EQ(below->y(), shownAt);
}

TEST(SettingRow, LongTextsWrapAndNothingIsCut) {
  const QString longText = QString(QStringLiteral("Every word of this explanation stays on screen. ")).repeated(8);
  RowContent longOne = content(longText);
  longOne.subtitle = longText;
  SettingRow wrapped(longOne, nullptr);
  SettingRow plain(content(std::nullopt), nullptr);
  EXPECT_GT(wrapped.heightForWidth(420), plain.heightForWidth(420) + 40);
  for (const QLabel* label : wrapped.findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;  // the information sign
    EXPECT_FALSE(label->text().contains(QChar(0x2026)));
    EXPECT_TRUE(label->wordWrap()) << label->text().toStdString();
  }
}

TEST(SettingRow, NoRevealFiresIntoAHiddenOrDestroyedRow) {
  Async::ManualClock clock;
  // Hidden while the reveal waits: nothing shows, and coming back starts afresh.
  SettingRow hidden(content(detail), nullptr);
  hidden.show();
  test::hover(hidden, true);
  hidden.hide();
  QCoreApplication::processEvents();
  clock.advance(milliseconds(2000));
  hidden.show();
  EXPECT_FALSE(hidden.isDetailShown());
  EXPECT_FALSE(hidden.isHovering());

  // Destroyed while the reveal waits.
  auto gone = std::make_unique<SettingRow>(content(detail), nullptr);
  gone->show();
  test::hover(*gone, true);
  gone.reset();
  clock.advance(milliseconds(2000));
  QCoreApplication::processEvents();

  // Its trailing control destroyed: the row goes on working.
  auto* button = new QPushButton(QStringLiteral("Choose…"));
  SettingRow row(content(detail), button);
  row.show();
  delete button;
  test::hover(row, true);
  clock.advance(SettingRow::revealDelay);
  EXPECT_TRUE(row.isDetailShown());
}

TEST(ToggleRow, SwitchFollowsTheBindingBothWays) {
  bool stored = false;
  int writes = 0;
  ToggleRow row(content(std::nullopt), {.get = [&] { return stored; },
                                        .set = [&](bool on) {
                                          stored = on;
                                          ++writes;
                                        }});
  row.show();
  ToggleSwitch* toggle = row.toggle();
  EXPECT_FALSE(toggle->isChecked());

  test::click(*toggle);
  EXPECT_TRUE(stored);
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_EQ(writes, 1);

  toggle->setFocus();
  test::typeKey(*toggle, Qt::Key_Space);
  EXPECT_FALSE(stored);
  EXPECT_FALSE(toggle->isChecked());

  // A change made elsewhere shows once the page refreshes the row.
  stored = true;
  row.refresh();
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_EQ(writes, 2) << "showing a value writes nothing back";
}

TEST(ToggleRow, ShowsWhatWasStoredNotWhatWasClicked) {
  // A setter that refuses the change (a login item that could not be made).
  ToggleRow row(content(std::nullopt), {.get = [] { return false; }, .set = [](bool) {}});
  row.show();
  test::click(*row.toggle());
  EXPECT_FALSE(row.toggle()->isChecked());
}

TEST(ToggleRow, LooksAsDrawnBefore) {
  bool on = true;
  RowContent look = content(std::nullopt);
  look.symbol = std::nullopt;
  look.glyph = Glyph::area;
  look.tint = QColor(0, 122, 255);
  ToggleRow row(look, {.get = [&] { return on; }, .set = [&](bool value) { on = value; }});
  row.resize(420, row.heightForWidth(420));
  const QImage picture = test::rendered(row);
  // The lit switch is filled with the accent colour.
  const QColor accent = row.palette().color(QPalette::Highlight);
  EXPECT_GT(test::countPixels(picture, [&](QColor c) { return test::near(c, accent, 8); }), 150);
  EXPECT_TRUE(test::matchesReferencePicture(picture, QStringLiteral("settings-toggle-row")));
}

}  // namespace
}  // namespace tovi
