/*
 * Checks the glyph drawings and the icons made from them by reading pixels. The first tests render
 * glyphs straight to images and probe them in the units of an 18 by 18 box, whatever the pixel
 * size. The later ones go through the icon layer, with its cache keys, palette colours and sizes,
 * and compare its pixmaps with a direct render of the same glyph. Icon colours come from the
 * application palette, which the whole process shares, so a test that changes it must put it back.
 */
#include "IconTestSupport.h"

#include "Tovi/Icons/Glyph.h"
#include "Tovi/Icons/GlyphImages.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include <limits>

using namespace tovi;
using tovi::test::alphaAt;
using tovi::test::coveredPixels;

namespace {

// The application palette changed for one test, and put back afterwards.
class PaletteScope {
 public:
  // The old palette is saved in the initialiser, before the body replaces it.
  explicit PaletteScope(const QPalette& palette) : saved_(QGuiApplication::palette()) {
    QGuiApplication::setPalette(palette);
  }
  // Runs on leaving the scope, also when a failed ASSERT returns early.
  ~PaletteScope() { QGuiApplication::setPalette(saved_); }

 private:
  QPalette saved_;
};

}  // namespace

TEST(Glyph, RawValuesAreTheCaseNamesInOrder) {
  const auto cases = allCases<Glyph>();
  ASSERT_EQ(cases.size(), 35u);
  EXPECT_EQ(rawValue(cases.front()), QStringLiteral("select"));
  // Fixed positions in the middle make an inserted or moved case show up, which the first and last
  // names alone would miss.
  EXPECT_EQ(rawValue(cases[14]), QStringLiteral("area"));
  EXPECT_EQ(rawValue(cases[25]), QStringLiteral("pin"));
  EXPECT_EQ(rawValue(cases.back()), QStringLiteral("backdrop"));
  for (Glyph glyph : cases) EXPECT_EQ(fromRawValue<Glyph>(rawValue(glyph)), glyph);
  // Names match whole and by exact case; anything else, the empty string included, gives no value.
  EXPECT_EQ(fromRawValue<Glyph>(u"smartPen"), Glyph::smartPen);
  EXPECT_EQ(fromRawValue<Glyph>(u"smartpen"), std::nullopt);
  EXPECT_EQ(fromRawValue<Glyph>(u"Pen"), std::nullopt);
  EXPECT_EQ(fromRawValue<Glyph>(u""), std::nullopt);
}

TEST(Glyph, EveryGlyphDrawsInsideItsBoxAtOneAndTwoTimes) {
  for (Glyph glyph : allCases<Glyph>()) {
    SCOPED_TRACE(rawValue(glyph).toStdString());
    for (qreal scale : {1.0, 2.0}) {
      const QImage image = GlyphImages::render(glyph, 18, scale);
      ASSERT_EQ(image.size(), QSize(int(18 * scale), int(18 * scale)));
      EXPECT_EQ(image.devicePixelRatio(), scale);
      // The least ink grows with the area: more than 12 pixels at 1x, more than 48 at 2x.
      EXPECT_GT(coveredPixels(image), int(12 * scale * scale));
    }
    // Asks the drawing itself, because an image cuts off at its edge whatever lies outside the
    // box.
    EXPECT_FALSE(test::drawsOutsideBox(GlyphImages::drawing(glyph)));
  }
}

TEST(Glyph, PixelProbesFollowTheGeometry) {
  // 36 pixels for 18 units is 2 pixels a unit, so unit 9 lies at pixel 18.
  const auto at36 = [](Glyph glyph) { return GlyphImages::render(glyph, 36, 1); };

  const QImage close = at36(Glyph::close);
  EXPECT_EQ(alphaAt(close, 9, 9), 255);
  EXPECT_EQ(alphaAt(close, 1, 1), 0);
  EXPECT_EQ(alphaAt(close, 16.5, 16.5), 0);
  EXPECT_EQ(alphaAt(close, 9, 4), 0);  // between the arms

  const QImage spotlight = at36(Glyph::spotlight);
  EXPECT_EQ(alphaAt(spotlight, 9, 9), 0);         // the hole (even-odd)
  // Expected alphas are opacity times 255: 0.5 gives about 128, 0.4 gives 102 and 0.3 about 77,
  // each with 3 to spare for rounding.
  EXPECT_NEAR(alphaAt(spotlight, 3, 3), 128, 3);  // the frame at half opacity
  EXPECT_GT(alphaAt(spotlight, 9.1, 5.1), 200);   // the hole's ring

  const QImage pixelate = at36(Glyph::pixelate);
  EXPECT_EQ(alphaAt(pixelate, 9, 9), 255);         // centre: full
  EXPECT_EQ(alphaAt(pixelate, 4.5, 4.5), 255);     // corner: full
  EXPECT_NEAR(alphaAt(pixelate, 9, 4.5), 102, 3);  // edge: 0.4

  const QImage highlighter = at36(Glyph::highlighter);
  EXPECT_NEAR(alphaAt(highlighter, 2.5, 7.5), 102, 3);
  EXPECT_EQ(alphaAt(highlighter, 9, 9.5), 255);

  const QImage blur = at36(Glyph::blur);
  EXPECT_EQ(alphaAt(blur, 3, 9), 255);
  EXPECT_NEAR(alphaAt(blur, 15.5, 9), 77, 3);  // the last disc alone: 0.3

  const QImage line = at36(Glyph::line);
  EXPECT_EQ(alphaAt(line, 4, 14), 255);
  EXPECT_EQ(alphaAt(line, 14, 4), 255);
  EXPECT_EQ(alphaAt(line, 4, 4), 0);

  const QImage history = at36(Glyph::history);
  EXPECT_NEAR(alphaAt(history, 9, 1.9), 128, 3);  // the back card at 0.5

  const QImage area = at36(Glyph::area);
  EXPECT_EQ(alphaAt(area, 9, 9), 255);  // the dot
  EXPECT_EQ(alphaAt(area, 2, 2), 255);  // a bracket corner
  EXPECT_EQ(alphaAt(area, 9, 2), 0);    // between the brackets
}

TEST(Glyph, SelectOutlineIsDashed) {
  // At 90 points a unit is 5 pixels, so the 2.0-unit gaps stay open beside the round
  // caps. Walk the outline: a dash and a gap every 4.2 units, about 9.7 along it.
  const QImage select = GlyphImages::render(Glyph::select, 90, 1);
  // The outline is 4 × 11 − 8 × 2 + 4π, about 40.6 units long; divided by 4.2 that makes the 9.7
  // above. The 800 steps are about 0.05 units each, a quarter of a pixel, so no gap is stepped
  // over.
  QPainterPath outline;
  outline.addRoundedRect(2.5, 2.5, 11, 11, 2, 2);
  int gaps = 0;
  bool inked = true;
  for (int i = 0; i <= 800; ++i) {
    const QPointF p = outline.pointAtPercent(i / 800.0);
    const bool now = alphaAt(select, p.x(), p.y()) > 128;
    // Counts only the change from ink to clear, so a gap many steps wide adds one.
    gaps += inked && !now;
    inked = now;
  }
  EXPECT_GE(gaps, 8);
  EXPECT_LE(gaps, 11);
  EXPECT_EQ(alphaAt(select, 13.5, 13.5), 255);  // the filled handle
}

TEST(Glyph, SmartPenIsThePenPlusTwoDots) {
  const QImage pen = GlyphImages::render(Glyph::pen, 36, 1);
  const QImage smart = GlyphImages::render(Glyph::smartPen, 36, 1);
  // The two dots in units, as x, y, width and height.
  const QRectF dots[] = {{13.4, 12.4, 2.2, 2.2}, {11.1, 14.6, 1.4, 1.4}};
  int changedInDot[2] = {0, 0};
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 36; ++x) {
      const int a = qAlpha(pen.pixel(x, y));
      const int b = qAlpha(smart.pixel(x, y));
      // The smart pen may only add ink to the pen, never take any away.
      ASSERT_GE(b, a);
      if (a == b) continue;
      // The pixel's centre in units: pixel (28, 26) gives (14.25, 13.25), inside the first dot.
      const QPointF unit((x + 0.5) / 2, (y + 0.5) / 2);
      bool inside = false;
      for (int i = 0; i < 2; ++i) {
        // Half a unit, one pixel here, is allowed on each side for smoothed edges. The grown boxes
        // overlap only between x 12.9 and 13.0, where no pixel centre falls, so no pixel counts
        // for both dots.
        if (dots[i].adjusted(-0.5, -0.5, 0.5, 0.5).contains(unit)) {
          ++changedInDot[i];
          inside = true;
        }
      }
      EXPECT_TRUE(inside) << x << "," << y;
    }
  }
  // Counted apart, so one dot cannot stand in for a missing other.
  EXPECT_GT(changedInDot[0], 0);
  EXPECT_GT(changedInDot[1], 0);
}

// A whole size keeps one decimal, as in 18.0, and 0.1 stays 0.1 without the digits of its binary
// value.
TEST(GlyphImages, CacheKeysUseTheShortestDoubleForm) {
  const struct {
    qreal size;
    const char* key;
  } rows[] = {{18, "pen@18.0"}, {13.5, "pen@13.5"}, {16, "pen@16.0"}, {0.1, "pen@0.1"}, {18.25, "pen@18.25"}};
  for (const auto& row : rows)
    EXPECT_EQ(GlyphImages::cacheKey(Glyph::pen, row.size), QString::fromLatin1(row.key));
  EXPECT_EQ(GlyphImages::cacheKey(Glyph::allInOne, 16), QStringLiteral("allInOne@16.0"));
}

TEST(GlyphImages, SameKeyGivesTheSameIcon) {
  const QIcon a = GlyphImages::image(Glyph::crop, 18);
  const QIcon b = GlyphImages::image(Glyph::crop, 18);
  const QIcon c = GlyphImages::image(Glyph::crop, 18.5);
  const QIcon d = GlyphImages::image(Glyph::area, 18);
  // Equal QIcon cache keys mean shared icon data, so the second request returned the first icon
  // and did not build another.
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
  EXPECT_NE(a.cacheKey(), c.cacheKey());
  EXPECT_NE(a.cacheKey(), d.cacheKey());
  EXPECT_EQ(a.name(), QStringLiteral("crop@18.0"));
  EXPECT_EQ(c.name(), QStringLiteral("crop@18.5"));
}

TEST(GlyphImages, IconsAreTemplatesDrawnSharpAtEveryScale) {
  for (Glyph glyph : allCases<Glyph>()) {
    SCOPED_TRACE(rawValue(glyph).toStdString());
    const QIcon icon = GlyphImages::image(glyph, 16);
    EXPECT_TRUE(icon.isMask());
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    const QPixmap twice = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(twice.size(), QSize(32, 32));
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    // Drawn at 32 pixels, not an enlarged 16-pixel picture.
    EXPECT_EQ(twice.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              GlyphImages::render(glyph, 16, 2, DrawnIconEngine::templateColour(QIcon::Normal)));
  }
}

TEST(GlyphImages, TemplateIconsTakeThePaletteColourForEachMode) {
  QPalette palette = QGuiApplication::palette();
  palette.setColor(QPalette::Active, QPalette::WindowText, QColor(10, 120, 200));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 150, 150));
  palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(255, 255, 255));
  // The cache key holds only name and size, so the same icon may be drawn under different palettes
  // and has to follow the current one.
  const PaletteScope scope(palette);

  const QIcon icon = GlyphImages::image(Glyph::close, 18);
  // The arms of the close glyph cross at the centre, which is fully opaque, so the exact colour
  // can be read there.
  const auto centre = [&](QIcon::Mode mode) {
    return QColor(icon.pixmap(QSize(18, 18), 1.0, mode).toImage().pixel(9, 9));
  };
  EXPECT_EQ(centre(QIcon::Normal), QColor(10, 120, 200));
  EXPECT_EQ(centre(QIcon::Disabled), QColor(150, 150, 150));
  EXPECT_EQ(centre(QIcon::Selected), QColor(255, 255, 255));
}

TEST(GlyphImages, PixmapsForOddSizesAreCentredSquares) {
  const QIcon icon = GlyphImages::image(Glyph::more, 18);
  // The shorter side decides: 40 by 24 gives a 24 square.
  EXPECT_EQ(icon.actualSize(QSize(40, 24)), QSize(24, 24));
  EXPECT_EQ(icon.pixmap(QSize(40, 24), 1.0).size(), QSize(24, 24));
  EXPECT_TRUE(icon.pixmap(QSize(0, 24), 1.0).isNull());

  QImage canvas(40, 24, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents, so it is cleared before the bare strip is checked.
  canvas.fill(Qt::transparent);
  {
    // The inner block ends the painter before the canvas is read.
    QPainter painter(&canvas);
    icon.paint(&painter, canvas.rect());
  }
  const QImage alone =
      GlyphImages::render(Glyph::more, 24, 1, DrawnIconEngine::templateColour(QIcon::Normal));
  // The square starts at (40 − 24) / 2 = 8, and the strip left of it stays empty.
  EXPECT_EQ(canvas.copy(8, 0, 24, 24), alone);
  EXPECT_EQ(coveredPixels(canvas.copy(0, 0, 8, 24)), 0);
}

TEST(GlyphImages, SizesThatMakeNoPictureGiveANullImage) {
  const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
  const qreal infinity = std::numeric_limits<qreal>::infinity();
  // 0.2 is positive but rounds to zero pixels, while 0.5 below rounds up to one and 13.5 to 14.
  for (qreal size : {0.0, -18.0, 0.2, nan, infinity, 1e12}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(GlyphImages::render(Glyph::pen, size, 1).isNull());
  }
  for (qreal scale : {0.0, -1.0, nan, infinity, 1e12}) {
    SCOPED_TRACE(scale);
    EXPECT_TRUE(GlyphImages::render(Glyph::pen, 18, scale).isNull());
  }
  EXPECT_EQ(GlyphImages::render(Glyph::pen, 0.5, 1).size(), QSize(1, 1));
  EXPECT_EQ(GlyphImages::render(Glyph::pen, 13.5, 1).size(), QSize(14, 14));
  EXPECT_TRUE(GlyphImages::image(Glyph::pen, 18).pixmap(QSize(0, 0)).isNull());
  EXPECT_TRUE(GlyphImages::image(Glyph::pen, 18).pixmap(QSize(100000, 100000)).isNull());
}
