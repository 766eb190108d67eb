/*
 * Checks the widget that shows one glyph by grabbing it into an image and reading pixels. The
 * palette's window text colour for the enabled or disabled state is used until setColor() gives
 * another, which then wins until it is reset with nullopt.
 */
#include "Tovi/Icons/GlyphView.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>

#include <limits>

using namespace tovi;

namespace {

// For a 16 pixel view this reads pixel (8, 8); the glyph needs solid ink there for an exact
// colour.
QColor centreOf(GlyphView& view) {
  const QImage image = view.grab().toImage();
  return QColor(image.pixel(image.width() / 2, image.height() / 2));
}

}  // namespace

TEST(GlyphView, IsSizeBySizeAndDrawsInTheForegroundColour) {
  GlyphView view(Glyph::close, 16);
  EXPECT_EQ(view.size(), QSize(16, 16));
  EXPECT_EQ(view.sizeHint(), QSize(16, 16));
  EXPECT_EQ(view.glyph(), Glyph::close);

  QPalette palette = view.palette();
  palette.setColor(QPalette::Active, QPalette::WindowText, QColor(0, 0, 255));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0, 128, 0));
  palette.setColor(QPalette::Window, Qt::white);
  view.setPalette(palette);
  EXPECT_EQ(centreOf(view), QColor(0, 0, 255));
  view.setEnabled(false);
  EXPECT_EQ(centreOf(view), QColor(0, 128, 0));
  view.setEnabled(true);

  view.setColor(QColor(255, 0, 0));
  EXPECT_EQ(centreOf(view), QColor(255, 0, 0));
  const QImage image = view.grab().toImage();
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::white));

  // The centre of `record` is its dot; of `copy` an empty square.
  view.setGlyph(Glyph::copy);
  EXPECT_EQ(centreOf(view), QColor(Qt::white));
  // Without its own colour the view returns to the palette's blue.
  view.setColor(std::nullopt);
  view.setGlyph(Glyph::record);
  EXPECT_EQ(centreOf(view), QColor(0, 0, 255));
}

TEST(GlyphView, FractionalSizesRoundTheFrameUp) {
  GlyphView view(Glyph::pin, 15.5);
  // The widget rounds 15.5 up to 16, while the glyph size stays as given.
  EXPECT_EQ(view.size(), QSize(16, 16));
  EXPECT_EQ(view.glyphSize(), 15.5);
}

TEST(GlyphView, SizesThatAreNotANumberCountAsNothing) {
  GlyphView nan(Glyph::pin, std::numeric_limits<qreal>::quiet_NaN());
  EXPECT_EQ(nan.size(), QSize(0, 0));
  GlyphView negative(Glyph::pin, -4);
  // A negative size counts as zero, which leaves nothing to grab.
  EXPECT_EQ(negative.size(), QSize(0, 0));
  EXPECT_TRUE(negative.grab().isNull());
}
