#include "IconTestSupport.h"

#include "Tovi/Common/Brand.h"
#include "ToviKit/Model/RGBA.h"

#include <QPixmap>
#include <gtest/gtest.h>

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

QImage at10x(bool recording) {
  return Brand::menuBarImage(recording).pixmap(QSize(18, 18), 10.0).toImage();
}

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
    EXPECT_EQ(alphaAt(image, 9, 2.5), 0);   // between the top brackets
    EXPECT_EQ(alphaAt(image, 2, 9), 0);     // between the left brackets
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
