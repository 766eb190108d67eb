// Key combinations as caps: the labels of a combination, the "None" view and a lit cap.
#include "Tovi/Widgets/KeycapsView.h"

#include "Support/ReferencePicture.h"
#include "Support/WidgetPictures.h"
#include "Tovi/Widgets/Keycap.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Checks how a key combination becomes labels and how those labels are drawn as caps.
// KeycapsView::keys turns the modifier mask and key code into strings, the view makes one Keycap
// for each, and an empty combination shows the "None" label instead. The masks here are named
// after the stored bits, not the labels: cmd reads Ctrl and ctrl reads Super.
constexpr std::uint32_t cmd = 0x100, shift = 0x200, opt = 0x800, ctrl = 0x1000;

TEST(KeycapsView, KeysListModifiersInFixedOrderThenTheKey) {
  struct Case {
    const char* name;
    KeyCombo combo;
    QStringList keys;
  };
  // Key code 0 is a real key, A, and does not mean "no key". A code without a name falls back to
  // its number, as in #200, and mask bits outside the four modifiers are ignored.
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
  KeycapsView none(std::nullopt);
  EXPECT_TRUE(test::matchesReferencePicture(test::rendered(none), QStringLiteral("widgets-keycaps-none")));
  EXPECT_TRUE(none.caps().isEmpty());
  EXPECT_FALSE(none.noneLabel()->isHidden());
  EXPECT_EQ(none.noneLabel()->text(), QStringLiteral("None"));

  KeycapsView area(KeyCombo{21, opt | shift | cmd});
  EXPECT_TRUE(test::matchesReferencePicture(test::rendered(area), QStringLiteral("widgets-keycaps-area")));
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
  ASSERT_EQ(unknown.caps().size(), 1);
  EXPECT_GE(unknown.caps()[0]->width(), 26);
  // A least width of 0 lets the text and padding alone decide the width; with 26 the minimum could
  // hide the difference.
  const Keycap two(QStringLiteral("F5"), true, 0);
  const Keycap three(QStringLiteral("F12"), true, 0);
  EXPECT_GE(three.width() - two.width(), 12) << "the third character brings 6 points on each side";

  // The same view goes from four caps to none, so old caps must leave caps() when the combination
  // changes.
  area.setCombo(std::nullopt);
  EXPECT_TRUE(area.caps().isEmpty());
  EXPECT_FALSE(area.noneLabel()->isHidden());
}

TEST(Keycap, LitCapsAreAccentFilledWithWhiteText) {
  Keycap lit(QStringLiteral("Ctrl"), true, 26);
  Keycap plain(QStringLiteral("Ctrl"), false, 26);
  // Read from the palette rather than written as a fixed colour, so the test holds under any
  // theme's accent.
  const QColor accent = lit.palette().color(QPalette::Highlight);
  const QImage litPicture = test::rendered(lit);
  const QImage plainPicture = test::rendered(plain);
  const auto accentLike = [&](QColor c) { return test::near(c, accent, 40); };
  EXPECT_GT(test::countPixels(litPicture, accentLike), 200);
  EXPECT_EQ(test::countPixels(plainPicture, accentLike), 0);
  // The near-white pixels are those of the label's text.
  EXPECT_GT(test::countPixels(litPicture, [](QColor c) { return c.lightness() > 240; }), 5);
}

}  // namespace
}  // namespace tovi
