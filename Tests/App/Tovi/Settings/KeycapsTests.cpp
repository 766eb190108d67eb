// Key combinations as caps: the labels of a combination, the "None" view and the lit keys
// of the screenshot-keys picture.
#include "Tovi/Settings/KeycapsView.h"

#include "SettingsTestSupport.h"
#include "Tovi/Settings/Keycap.h"
#include "Tovi/Settings/ScreenshotKeysPicture.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Mask bits of a KeyCombo. As labels, cmd reads Ctrl, opt reads Alt and ctrl reads Super.
constexpr std::uint32_t cmd = 0x100, shift = 0x200, opt = 0x800, ctrl = 0x1000;

TEST(KeycapsView, KeysListModifiersInFixedOrderThenTheKey) {
  struct Case {
    const char* name;
    KeyCombo combo;
    QStringList keys;
  };
  // A key code without a name falls back to its number, so 200 reads "#200". Bits outside the four
  // modifiers add no label: of cmd | 0x1 | 0x400 | 0x2000 | 0x80000000 only cmd counts, which
  // leaves Ctrl and 4.
  const Case cases[] = {
      {"no modifiers", {21, 0}, {"4"}},
      {"the area shortcut", {21, opt | shift | cmd}, {"Ctrl", "Alt", "Shift", "4"}},
      {"all four, set low to high", {0, cmd | shift | opt | ctrl}, {"Ctrl", "Alt", "Shift", "Super", "A"}},
      {"all four, set high to low", {0, ctrl | opt | shift | cmd}, {"Ctrl", "Alt", "Shift", "Super", "A"}},
      {"control and command", {49, cmd | ctrl}, {"Ctrl", "Super", "Space"}},
      {"function key", {96, 0}, {"F5"}},
      {"unknown key code", {200, shift}, {"Shift", "#200"}},
      {"stray mask bits", {21, cmd | 0x1 | 0x400 | 0x2000 | 0x80000000}, {"Ctrl", "4"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeycapsView::keys(c.combo), c.keys) << c.name;
  }
}

TEST(KeycapsView, DrawsOneLitCapPerKeyOrNone) {
  // A view without a combination holds no caps at all; the "None" label stands in for them.
  KeycapsView none(std::nullopt);
  EXPECT_TRUE(test::looksAsItsPicture(none, QStringLiteral("keycaps-none")));
  EXPECT_TRUE(none.caps().isEmpty());
  EXPECT_FALSE(none.noneLabel()->isHidden());
  EXPECT_EQ(none.noneLabel()->text(), QStringLiteral("None"));

  KeycapsView area(KeyCombo{21, opt | shift | cmd});
  EXPECT_TRUE(test::looksAsItsPicture(area, QStringLiteral("keycaps-area")));
  EXPECT_TRUE(area.noneLabel()->isHidden());
  QStringList labels;
  for (const Keycap* cap : area.caps()) {
    labels << cap->label();
    EXPECT_TRUE(cap->isLit());
    EXPECT_EQ(cap->height(), 24);
  }
  EXPECT_EQ(labels, (QStringList{"Ctrl", "Alt", "Shift", "4"}));
  EXPECT_EQ(area.caps().last()->width(), 26) << "single signs keep the least width";
  EXPECT_GT(area.caps().first()->width(), 26) << "a modifier's name gets padding";

  // Names longer than two characters get padding beyond the least width.
  KeycapsView unknown(KeyCombo{200, 0});
  // Stops before the index below could reach into an empty list.
  ASSERT_EQ(unknown.caps().size(), 1);
  EXPECT_GE(unknown.caps()[0]->width(), 26);
  // A least width of 0 leaves each cap as wide as its label makes it. With 26, the minimum could
  // hide part of the difference measured below.
  const Keycap two(QStringLiteral("F5"), true, 0);
  const Keycap three(QStringLiteral("F12"), true, 0);
  EXPECT_GE(three.width() - two.width(), 12) << "the third character brings 6 points on each side";

  // The same view goes from four caps back to none, so setCombo has to remove the old caps as well
  // as bring the label back.
  area.setCombo(std::nullopt);
  EXPECT_TRUE(area.caps().isEmpty());
  EXPECT_FALSE(area.noneLabel()->isHidden());
}

TEST(Keycap, LitCapsAreAccentFilledWithWhiteText) {
  Keycap lit(QStringLiteral("Ctrl"), true, 26);
  Keycap plain(QStringLiteral("Ctrl"), false, 26);
  // The accent comes from the cap's own palette, so the test holds whatever highlight colour the
  // desktop sets.
  const QColor accent = lit.palette().color(QPalette::Highlight);
  const QImage litPicture = test::rendered(lit);
  const QImage plainPicture = test::rendered(plain);
  const auto accentLike = [&](QColor c) { return test::near(c, accent, 40); };
  // A cap is at least 26 wide and 24 high, 624 points in all, so 200 accent pixels leave ample
  // room for the text and the corners.
  EXPECT_GT(test::countPixels(litPicture, accentLike), 200);
  EXPECT_EQ(test::countPixels(plainPicture, accentLike), 0);
  // Lightness runs to 255, so above 240 only nearly white pixels count: those of the text.
  EXPECT_GT(test::countPixels(litPicture, [](QColor c) { return c.lightness() > 240; }), 5);
}

TEST(ScreenshotKeysPicture, LightsExactlyTheScreenshotKeys) {
  // A PC keyboard's corner: its bottom row is Ctrl, Super, Alt and the space bar.
  const QStringList layout{"1", "2", "3", "4", "5", "6", "Shift", "Z", "X", "C", "Ctrl", "Super", "Alt", ""};
  // Listed in the order of `layout`, because the lit labels are gathered in the order of the caps.
  const QStringList screenshotKeys{"3", "4", "5", "Shift", "Ctrl"};
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    ScreenshotKeysPicture picture(on);
    EXPECT_TRUE(
        test::looksAsItsPicture(picture, on ? QStringLiteral("keys-on") : QStringLiteral("keys-off")));
    QStringList labels;
    QStringList lit;
    for (const Keycap* cap : picture.caps()) {
      labels << cap->label();
      if (cap->isLit()) lit << cap->label();
    }
    EXPECT_EQ(labels, layout);
    EXPECT_EQ(lit, on ? screenshotKeys : QStringList{});
  }

  // Switching fades the same five together, and back.
  ScreenshotKeysPicture picture(false);
  // isLit is read straight after the switch with no event loop between, so it has to give the new
  // state at once and not wait for the fade to end.
  picture.setOn(true);
  QStringList lit;
  for (const Keycap* cap : picture.caps()) {
    if (cap->isLit()) lit << cap->label();
  }
  EXPECT_EQ(lit, screenshotKeys);
  picture.setOn(false);
  for (const Keycap* cap : picture.caps()) EXPECT_FALSE(cap->isLit()) << cap->label().toStdString();
}

TEST(ScreenshotKeysPicture, KeepsTheKeyboardWidths) {
  ScreenshotKeysPicture picture(true);
  // Lays the caps out, so that the widths read below are final.
  picture.adjustSize();
  const auto widthOf = [&](const QString& label) {
    for (const Keycap* cap : picture.caps()) {
      if (cap->label() == label) return cap->width();
    }
    // No cap has a negative width, so a label that is missing fails each check below.
    return -1;
  };
  EXPECT_EQ(widthOf("1"), 26);
  EXPECT_EQ(widthOf("Shift"), 48);
  EXPECT_GE(widthOf("Ctrl"), 40);
  EXPECT_GE(widthOf("Super"), 40);
  // The cap without a label is the space bar.
  EXPECT_EQ(widthOf(""), 70);
  // Row 1: six caps of 26 with gaps of 4, inside 10 points of padding.
  EXPECT_GE(picture.width(), 6 * 26 + 5 * 4 + 20);
}

}  // namespace
}  // namespace tovi
