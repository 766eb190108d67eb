#include "IconTestSupport.h"

#include "Support/ReferencePicture.h"
#include "Tovi/Icons/Brand.h"
#include "ToviKit/Model/RGBA.h"

#include <gtest/gtest.h>
#include <QPixmap>

using namespace tovi;
using tovi::test::alphaAt;

namespace {

// Width in points of the opaque run through the middle of row 9 (only the dot lies on
// it), measured at 10 pixels per point.
qreal dotWidth(const QImage& image) {
  const int row = image.height() / 2;
  int covered = 0;
  for (int x = 0; x < image.width(); ++x) covered += qAlpha(image.pixel(x, row)) >= 128;
  return covered / 10.0;
}

QImage at10x(bool recording) { return Brand::menuBarImage(recording).pixmap(QSize(18, 18), 10.0).toImage(); }

}  // namespace

TEST(Brand, DotIsLargerWhileRecording) {
  EXPECT_NEAR(dotWidth(at10x(false)), 4.2, 0.15);
  EXPECT_NEAR(dotWidth(at10x(true)), 6.8, 0.15);
}

TEST(Brand, BracketsSitOnTheInsetFrame) {
  for (bool recording : {false, true}) {
    SCOPED_TRACE(recording);
    const QImage image = at10x(recording);
    ASSERT_EQ(image.size(), QSize(180, 180));
    // Corners of the inner rectangle x 2…16, y 2.5…15.5, and the arm ends 4.5 away.
    for (const QPointF& p : {QPointF(2, 2.5), QPointF(16, 2.5), QPointF(2, 15.5), QPointF(16, 15.5),
                             QPointF(6.5, 2.5), QPointF(2, 7), QPointF(11.5, 15.5)}) {
      EXPECT_EQ(alphaAt(image, p.x(), p.y()), 255) << p.x() << "," << p.y();
    }
    EXPECT_EQ(alphaAt(image, 9, 2.5), 0);  // between the top brackets
    EXPECT_EQ(alphaAt(image, 2, 9), 0);    // between the left brackets
    EXPECT_EQ(alphaAt(image, 0.5, 0.5), 0);
  }
}

TEST(Brand, RecordingImageIsRedAndNotATemplate) {
  const QIcon idle = Brand::menuBarImage(false);
  const QIcon recording = Brand::menuBarImage(true);
  EXPECT_TRUE(idle.isMask());
  EXPECT_FALSE(recording.isMask());
  EXPECT_EQ(idle.availableSizes(), QList<QSize>{QSize(18, 18)});

  const QImage red = recording.pixmap(QSize(18, 18), 2.0).toImage();
  ASSERT_EQ(red.size(), QSize(36, 36));
  const QColor systemRed = RGBA::Red().qColor();
  int inked = 0;
  for (int y = 0; y < red.height(); ++y) {
    for (int x = 0; x < red.width(); ++x) {
      const QColor c = red.pixelColor(x, y);
      if (c.alpha() == 0) continue;
      ++inked;
      // Every drawn pixel is the system red; faint edge pixels only within rounding.
      const int tolerance = c.alpha() == 255 ? 0 : 1 + 255 / c.alpha();
      EXPECT_NEAR(c.red(), systemRed.red(), tolerance) << x << "," << y;
      EXPECT_NEAR(c.green(), systemRed.green(), tolerance) << x << "," << y;
      EXPECT_NEAR(c.blue(), systemRed.blue(), tolerance) << x << "," << y;
    }
  }
  EXPECT_GT(inked, 100);
  EXPECT_EQ(qAlpha(red.pixel(18, 18)), 255);
}

namespace {

// Colours of an application icon's parts, read off its picture.
bool transparent(QRgb p) { return qAlpha(p) == 0; }
bool white(QRgb p) { return qAlpha(p) == 255 && qRed(p) >= 245 && qGreen(p) >= 245 && qBlue(p) >= 245; }
// The tile: opaque and plainly blue.
bool tile(QRgb p) { return qAlpha(p) == 255 && qBlue(p) >= 200 && qBlue(p) - qRed(p) >= 60; }

}  // namespace

TEST(Brand, ApplicationIconMatchesItsLookedAtPictures) {
  // 16 is the smallest a desktop shows (menus, task bars), 128 a large one (launchers).
  for (const int side : {16, 128}) {
    SCOPED_TRACE(side);
    const QImage image = Brand::applicationImage(side);
    ASSERT_EQ(image.size(), QSize(side, side));
    EXPECT_TRUE(test::matchesReferencePicture(image, QStringLiteral("application-icon-%1").arg(side)));
  }
}

TEST(Brand, ApplicationIconIsAWhiteFrameOnABlueTileWithAMargin) {
  // At 128 pixels a design unit is 128 / 18 pixels: the tile spans units 1–17, the frame's
  // brackets 4.5–13.5 with arms 3 long, the dot sits in the middle.
  const QImage image = Brand::applicationImage(128);
  const auto at = [&](qreal x, qreal y) { return image.pixel(int(x * 128 / 18), int(y * 128 / 18)); };
  for (const QPointF margin :
       {QPointF(0.3, 9), QPointF(9, 0.3), QPointF(17.7, 9), QPointF(9, 17.7), QPointF(1.3, 1.3)})
    EXPECT_TRUE(transparent(at(margin.x(), margin.y()))) << margin.x() << "," << margin.y() << " is margin";
  for (const QPointF bracket : {QPointF(4.5, 4.5), QPointF(13.5, 4.5), QPointF(4.5, 13.5),
                                QPointF(13.5, 13.5), QPointF(7, 4.5), QPointF(4.5, 7), QPointF(9, 9)})
    EXPECT_TRUE(white(at(bracket.x(), bracket.y()))) << bracket.x() << "," << bracket.y() << " is frame";
  for (const QPointF blue : {QPointF(2.5, 9), QPointF(9, 2.5), QPointF(9, 4.5), QPointF(4.5, 9),
                             QPointF(7, 7), QPointF(15.5, 15.5)})
    EXPECT_TRUE(tile(at(blue.x(), blue.y()))) << blue.x() << "," << blue.y() << " is tile";

  // At 16 pixels the frame still stands apart from the tile.
  const QImage small = Brand::applicationImage(16);
  EXPECT_TRUE(tile(small.pixel(8, 2)));
  EXPECT_GT(qGray(small.pixel(8, 8)), qGray(small.pixel(8, 2)) + 80) << "the dot";
  EXPECT_GT(qGray(small.pixel(4, 4)), qGray(small.pixel(8, 2)) + 60) << "a corner of the frame";
}

TEST(Brand, ApplicationIconOffersTheWindowSizesAndDrawsAnyOther) {
  const QIcon icon = Brand::applicationIcon();
  EXPECT_FALSE(icon.isMask()) << "it keeps its colours";
  // Square sizes from a menu's 16 to a launcher's 128 for the window manager to pick from.
  QList<int> sides;
  for (const QSize size : icon.availableSizes()) {
    EXPECT_EQ(size.width(), size.height());
    sides << size.width();
  }
  EXPECT_TRUE(sides.contains(16) && sides.contains(128)) << sides.size();
  // Those and whatever other size is asked: the same drawing at that size, never a scaled one.
  for (const int side : sides + QList<int>{20, 112, 300}) {
    SCOPED_TRACE(side);
    const QImage shown =
        icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown, Brand::applicationImage(side));
  }
  EXPECT_EQ(Brand::applicationImage(0), QImage());
}
