// Settings rows: the highlight, tooltip and delayed information box under the pointer, the
// switch row's binding, wrapping texts, and the picture of a whole row.
#include "Tovi/Settings/SettingRow.h"

#include "Platform/Async.h"
#include "Support/ReferencePicture.h"
#include "SettingsTestSupport.h"
#include "Tovi/Settings/DetailBox.h"
#include "Tovi/Settings/ToggleRow.h"
#include "Tovi/Settings/ToggleSwitch.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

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
    // The box is on screen exactly while the state says so; a row without detail has none.
    const DetailBox* box = row.findChild<DetailBox*>();
    EXPECT_EQ(box != nullptr, c.withDetail);
    if (box) {
      EXPECT_EQ(box->isVisible(), c.detailShown);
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
  const QImage still = test::rendered(row, QStringLiteral("row-still"));
  test::hover(row, true);
  const QImage hovered = test::rendered(row, QStringLiteral("row-hovered"));
  // The gap at the far end of the row is bare background but for the highlight.
  const QPoint gap(row.width() - 4, row.height() / 2);
  EXPECT_LT(hovered.pixelColor(gap).lightness(), still.pixelColor(gap).lightness());
  test::hover(row, false);
  EXPECT_EQ(test::rendered(row, QStringLiteral("row-left")).pixelColor(gap), still.pixelColor(gap));
}

TEST(SettingRow, ShowsTheBoxBelowTheSubtitleAndGrowsForIt) {
  Async::ManualClock clock;
  SettingRow row(content(detail), nullptr);
  row.show();
  const int before = row.heightForWidth(420);
  test::hover(row, true);
  clock.advance(SettingRow::revealDelay);
  ASSERT_TRUE(row.isDetailShown());
  EXPECT_GT(row.heightForWidth(420), before + 20);
  row.resize(420, row.heightForWidth(420));
  test::rendered(row, QStringLiteral("row-detail"));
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
  const QImage picture = test::rendered(row, QStringLiteral("toggle-row"));
  // The lit switch is filled with the accent colour.
  const QColor accent = row.palette().color(QPalette::Highlight);
  EXPECT_GT(test::countPixels(picture, [&](QColor c) { return test::near(c, accent, 8); }), 150);
  EXPECT_TRUE(test::matchesReferencePicture(picture, QStringLiteral("settings-toggle-row")));
}

}  // namespace
}  // namespace tovi
