/*
 * Checks how a background style sizes its canvas, survives JSON and paints a frame around an
 * image. The layout tests need no pixels, while the compose tests build small solid images and
 * probe single pixels whose position follows from the padding. Padding is a fraction of the longer
 * image side, and the canvas then grows in one direction to reach the chosen aspect.
 */
#include "ToviKit/Model/BackgroundStyle.h"

#include <QColorSpace>
#include <QJsonDocument>
#include <QPainter>
#include <gtest/gtest.h>

using tovi::BackgroundStyle;
using tovi::Rect;
using tovi::RGBA;
using tovi::Size;
using Aspect = BackgroundStyle::Aspect;
using Preset = BackgroundStyle::Preset;

namespace {

// Puts the arguments that layout depends on first and defaults the rest; the struct itself is
// filled in another order.
BackgroundStyle style(double padding, Aspect aspect, Preset preset = Preset::dusk, double radius = 0,
                      bool shadow = false) {
  return BackgroundStyle{preset, padding, radius, shadow, aspect};
}

// A new QImage has uninitialised pixels, so the fill is what makes the later pixel checks
// repeatable.
QImage solid(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return image;
}

// Channel distance of a pixel from a colour, ignoring alpha.
int distance(QRgb pixel, const RGBA& colour) {
  // The largest difference of the three channels counts, so one channel that is off cannot be
  // averaged away.
  const QColor c = colour.qColor();
  return std::max({std::abs(qRed(pixel) - c.red()), std::abs(qGreen(pixel) - c.green()),
                   std::abs(qBlue(pixel) - c.blue())});
}

}  // namespace

// Worked through for 300 x 800 at 0.07: the pad is 56, which makes 412 x 912. Landscape widens
// that to 912 * 16 / 9 = 1621, and the image sits at (1621 - 300) / 2 = 660.5, rounded to 661.
TEST(BackgroundStyle, LayoutGrowsTheCanvasToTheAspect) {
  const struct {
    Size image;
    double padding;
    Aspect aspect;
    BackgroundStyle::Layout expected;
  } cases[] = {
      {{1000, 500}, 0.06, Aspect::automatic, {{1120, 620}, Rect(60, 60, 1000, 500)}},
      {{1000, 500}, 0.06, Aspect::square, {{1120, 1120}, Rect(60, 310, 1000, 500)}},
      {{1000, 500}, 0.06, Aspect::landscape, {{1120, 630}, Rect(60, 65, 1000, 500)}},
      {{1000, 500}, 0.06, Aspect::classic, {{1120, 840}, Rect(60, 170, 1000, 500)}},
      // 745.5 rounds away from zero.
      {{1000, 500}, 0.06, Aspect::portrait, {{1120, 1991}, Rect(60, 746, 1000, 500)}},
      {{300, 800}, 0.07, Aspect::landscape, {{1621, 912}, Rect(661, 56, 300, 800)}},
      {{300, 800}, 0, Aspect::automatic, {{300, 800}, Rect(0, 0, 300, 800)}},
      // pad = round(2.5) = 3, not banker's 2.
      {{50, 10}, 0.05, Aspect::automatic, {{56, 16}, Rect(3, 3, 50, 10)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(style(c.padding, c.aspect).layout(c.image), c.expected)
        << c.image.width << "x" << c.image.height << " " << qPrintable(tovi::rawValue(c.aspect));
  }
}

TEST(BackgroundStyle, PresetsAndAspects) {
  EXPECT_EQ(tovi::allCases<Preset>().size(), 7u);
  EXPECT_EQ(BackgroundStyle::colors(Preset::dusk),
            (std::vector<RGBA>{RGBA(0x5B5BF0, 1), RGBA(0xB45BE6, 1), RGBA(0xF07C9A, 1)}));
  EXPECT_TRUE(BackgroundStyle::colors(Preset::none).empty());
  for (Preset p : tovi::allCases<Preset>()) {
    if (p == Preset::none) continue;
    EXPECT_EQ(BackgroundStyle::colors(p).size(), p == Preset::dusk ? 3u : 2u);
  }
  // The stored name differs from the enumerator, since auto is a C++ keyword.
  EXPECT_EQ(tovi::rawValue(Aspect::automatic), QStringLiteral("auto"));
  // 9 / 16 has an exact binary form, so plain equality works here.
  EXPECT_EQ(BackgroundStyle::ratio(Aspect::portrait), 0.5625);
  EXPECT_EQ(BackgroundStyle::ratio(Aspect::automatic), std::nullopt);
}

TEST(BackgroundStyle, JsonNeedsEveryKeyAndKnownNames) {
  const BackgroundStyle original = style(0.08, Aspect::classic, Preset::ocean, 12, true);
  EXPECT_EQ(BackgroundStyle::fromJson(original.toJson()), original);
  EXPECT_EQ(original.toJson().value(QStringLiteral("aspect")).toString(), QStringLiteral("classic"));

  // Text that is not valid JSON becomes an empty object and also fails to parse as a style. Keep
  // the failure strings well formed, or they pass for the wrong reason.
  const auto parse = [](const char* text) {
    return BackgroundStyle::fromJson(QJsonDocument::fromJson(QByteArray(text)).object());
  };
  // Zero, false and "none" are real values and must not be taken for missing keys.
  EXPECT_EQ(parse(R"({"preset":"none","padding":0,"cornerRadius":0,"shadow":false,"aspect":"auto"})"),
            style(0, Aspect::automatic, Preset::none));
  // The first five each drop one key, the next two use unknown names, and the last two give a
  // value of the wrong JSON type. "automatic" is refused because only the raw name counts.
  const char* failures[] = {
      R"({"padding":0,"cornerRadius":0,"shadow":false,"aspect":"auto"})",
      R"({"preset":"dusk","cornerRadius":0,"shadow":false,"aspect":"auto"})",
      R"({"preset":"dusk","padding":0,"shadow":false,"aspect":"auto"})",
      R"({"preset":"dusk","padding":0,"cornerRadius":0,"aspect":"auto"})",
      R"({"preset":"dusk","padding":0,"cornerRadius":0,"shadow":false})",
      R"({"preset":"twilight","padding":0,"cornerRadius":0,"shadow":false,"aspect":"auto"})",
      R"({"preset":"dusk","padding":0,"cornerRadius":0,"shadow":false,"aspect":"automatic"})",
      R"({"preset":"dusk","padding":"0","cornerRadius":0,"shadow":false,"aspect":"auto"})",
      R"({"preset":"dusk","padding":0,"cornerRadius":0,"shadow":1,"aspect":"auto"})",
  };
  for (const char* text : failures) EXPECT_EQ(parse(text), std::nullopt) << text;
}

// The pad is 20, so the image covers 20 to 219 across and 20 to 119 down; the red checks hit its
// first and last pixel. The gradient runs from the top-left to the bottom-right corner, and the
// tolerance of 3 allows for blending at its ends.
TEST(BackgroundStyle, ComposePaintsGradientCornersAndImage) {
  const QImage image = solid(200, 100, Qt::red);
  const auto framed = style(0.1, Aspect::automatic, Preset::ocean).compose(image, 1);
  ASSERT_TRUE(framed);
  ASSERT_EQ(framed->size(), QSize(240, 140));
  EXPECT_LE(distance(framed->pixel(0, 0), RGBA(0x0F6BD8, 1)), 3);
  EXPECT_LE(distance(framed->pixel(239, 139), RGBA(0x1DB6C9, 1)), 3);
  EXPECT_EQ(framed->pixel(20, 20), qRgb(255, 0, 0));
  EXPECT_EQ(framed->pixel(219, 119), qRgb(255, 0, 0));
}

// Only the radius is multiplied by the scale: the pad stays at 0.1 * 100 = 10 pixels, while the
// radius of 10 becomes 20.
TEST(BackgroundStyle, NoneLeavesTransparentMarginsAndRoundsCornersByScale) {
  const QImage image = solid(100, 100, Qt::blue);
  const auto framed = style(0.1, Aspect::automatic, Preset::none, 10).compose(image, 2);
  ASSERT_TRUE(framed);
  EXPECT_EQ(qAlpha(framed->pixel(5, 5)), 0);
  // The content starts at (10, 10); a 20-pixel radius cuts its corner pixel away...
  EXPECT_EQ(qAlpha(framed->pixel(10, 10)), 0);
  // This pixel proves the scaling. Its centre lies about 21.9 from the centre of a 20-pixel arc
  // and so outside it, but it would be well inside an arc of radius 10.
  EXPECT_EQ(qAlpha(framed->pixel(14, 14)), 0);
  // ...but not the middle of its edges.
  EXPECT_EQ(framed->pixel(60, 10), qRgb(0, 0, 255));
  EXPECT_EQ(framed->pixel(10, 60), qRgb(0, 0, 255));
}

TEST(BackgroundStyle, PaddingZeroAutoGivesTheImage) {
  QImage image = solid(64, 48, Qt::transparent);
  image.setColorSpace(QColorSpace::SRgb);
  // The temporary painter is destroyed at the end of this statement, which finishes the painting
  // before the image is read.
  QPainter(&image).fillRect(8, 8, 30, 20, Qt::green);
  const auto framed = style(0, Aspect::automatic, Preset::none).compose(image, 1);
  ASSERT_TRUE(framed);
  // Images of different formats may compare unequal even when they look the same, so both sides
  // are converted first.
  EXPECT_EQ(framed->convertToFormat(QImage::Format_ARGB32_Premultiplied),
            image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST(BackgroundStyle, OversizedCanvasCannotBeMade) {
  // A tall scrolling capture at landscape would need a 59733 x 33600 canvas.
  const QImage tall = solid(16, 300, Qt::white);
  const BackgroundStyle landscape = style(0.06, Aspect::landscape);
  const auto layout = landscape.layout({1600, 30000});
  // The layout still reports the huge size; it is compose that refuses to make it.
  EXPECT_EQ(layout.canvas, (Size{59733, 33600}));
  // The same proportions at a hundredth of the size succeed, so it is the size that fails below
  // and not the shape.
  EXPECT_TRUE(landscape.compose(tall, 1).has_value());
  QImage huge(1600, 30000, QImage::Format_ARGB32_Premultiplied);
  // Without this, a failed allocation could be mistaken for the refusal under test.
  ASSERT_FALSE(huge.isNull());
  EXPECT_EQ(landscape.compose(huge, 1), std::nullopt);
  // Under the side cap but over the pixel cap.
  QImage wide(20000, 20000, QImage::Format_Alpha8);
  ASSERT_FALSE(wide.isNull());
  // The pad is 2000, so the canvas would be 24000 x 24000, or 576 million pixels. Alpha8 keeps the
  // source at one byte per pixel.
  EXPECT_EQ(style(0.1, Aspect::automatic).compose(wide, 1), std::nullopt);
}

TEST(BackgroundStyle, ShadowFallsDownwardWithAtLeastEightPixelsOfBlur) {
  // A 100-pixel image asks for a 3.5-pixel blur; the floor makes it 8.
  const QImage image = solid(100, 100, Qt::white);
  // With no preset the margins are transparent, so any alpha found there belongs to the shadow.
  const auto framed = style(0.4, Aspect::automatic, Preset::none, 0, true).compose(image, 1);
  ASSERT_TRUE(framed);
  // The content spans 40...140 on both axes.
  const int below = qAlpha(framed->pixel(90, 146));
  // This pixel is slightly nearer to the content than the one below it, so a fainter value here
  // can only come from the downward offset.
  const int above = qAlpha(framed->pixel(90, 34));
  EXPECT_GT(below, 10);
  EXPECT_GT(below, above);
  // Far enough from the content that the blur must have ended.
  EXPECT_EQ(qAlpha(framed->pixel(90, 175)), 0);
  EXPECT_EQ(qAlpha(framed->pixel(5, 5)), 0);
}
