// The screenshot-keys picture: a keyboard's corner with the screenshot keys lit.
#include "Tovi/Settings/ScreenshotKeysPicture.h"

#include "SettingsTestSupport.h"
#include "Tovi/Widgets/Keycap.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(ScreenshotKeysPicture, LightsExactlyTheScreenshotKeys) {
  // A PC keyboard's corner: its bottom row is Ctrl, Super, Alt and the space bar.
  const QStringList layout{"1", "2", "3", "4", "5", "6", "Shift", "Z", "X", "C", "Ctrl", "Super", "Alt", ""};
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
  picture.adjustSize();
  const auto widthOf = [&](const QString& label) {
    for (const Keycap* cap : picture.caps()) {
      if (cap->label() == label) return cap->width();
    }
    return -1;
  };
  EXPECT_EQ(widthOf("1"), 26);
  EXPECT_EQ(widthOf("Shift"), 48);
  EXPECT_GE(widthOf("Ctrl"), 40);
  EXPECT_GE(widthOf("Super"), 40);
  EXPECT_EQ(widthOf(""), 70);
  // Row 1: six caps of 26 with gaps of 4, inside 10 points of padding.
  EXPECT_GE(picture.width(), 6 * 26 + 5 * 4 + 20);
}

}  // namespace
}  // namespace tovi
