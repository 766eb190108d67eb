/*
 * Checks how a picture and the capture settings become a CaptureItem: the size and pixel scale it
 * ends with, and the background a window capture gets. The tests pass a plain picture of known
 * size to CaptureItems::make or CaptureItems::window and read the fields of the item that comes
 * back.
 */
#include "Tovi/Capture/CaptureItems.h"

#include "Tovi/Capture/CaptureItem.h"

#include "SelectionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tovi {
namespace {

QImage picture(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(40, 120, 200));
  return image;
}

TEST(CaptureItems, DownscalesToOnePixelPerPointOnlyWhenAskedAndAboveOne) {
  struct Case {
    bool downscale;
    double scale;
    QSize size;
    double pixelScale;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // At scale 1.5 the width is 1000 / 1.5 = 666.7 and comes out as 667, so sizes are rounded, not
  // cut off. Scales of 1, 0.5 and NaN keep all the pixels, yet the item still reports a pixel
  // scale of 1. With the setting off, scale 2 is passed on untouched.
  for (const Case& c : std::vector<Case>{{true, 2, {500, 300}, 1},
                                         {true, 1, {1000, 600}, 1},
                                         {true, 0.5, {1000, 600}, 1},
                                         {true, nan, {1000, 600}, 1},
                                         {true, 1.5, {667, 400}, 1},
                                         {false, 2, {1000, 600}, 2}}) {
    SCOPED_TRACE(testing::Message() << c.downscale << " at " << c.scale);
    const CaptureItems::Settings settings{.downscaleRetina = c.downscale};
    const auto item = CaptureItems::make(settings, CaptureKind::screen, picture(1000, 600), c.scale,
                                         QStringLiteral("Editor"));
    EXPECT_EQ(item->original.size(), c.size);
    EXPECT_EQ(item->pixelScale, c.pixelScale);
    EXPECT_EQ(item->kind, CaptureKind::screen);
    EXPECT_EQ(item->appName, std::optional<QString>(QStringLiteral("Editor")));
    EXPECT_TRUE(item->document.isEmpty());
    EXPECT_FALSE(item->isVideo());
    EXPECT_FALSE(item->savedURL || item->historyID || item->smartTitle);
  }
}

TEST(CaptureItems, AWindowGoesOnThePreferredBackgroundWithTheShadowItLacks) {
  CaptureItems::Settings settings{.windowBackgroundPreset = BackgroundStyle::Preset::ocean};
  // A preset alone gives no background; windowBackground has to be on as well.
  EXPECT_FALSE(CaptureItems::window(settings, picture(40, 30), 1, std::nullopt)->document.background);
  settings.windowBackground = true;
  for (const bool windowShadow : {true, false}) {
    settings.windowShadow = windowShadow;
    const auto item = CaptureItems::window(settings, picture(40, 30), 1, std::nullopt);
    EXPECT_EQ(item->kind, CaptureKind::window);
    ASSERT_TRUE(item->document.background);
    const BackgroundStyle& style = *item->document.background;
    EXPECT_EQ(style.preset, BackgroundStyle::Preset::ocean);
    EXPECT_EQ(style.padding, 0.06);
    EXPECT_EQ(style.cornerRadius, 0);
    // The style's shadow is the inverse of the setting: a capture with windowShadow off gets one
    // drawn, so there are not two.
    EXPECT_EQ(style.shadow, !windowShadow);
    EXPECT_EQ(style.aspect, BackgroundStyle::Aspect::automatic);
  }
}

}  // namespace
}  // namespace tovi
