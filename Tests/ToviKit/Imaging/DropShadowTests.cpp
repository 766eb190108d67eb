#include "ToviKit/Imaging/DropShadow.h"

#include <gtest/gtest.h>
#include <QPainter>

using tovi::DropShadow;
using tovi::RGBA;

namespace {

QImage transparent(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

TEST(DropShadow, ShadowLiesAtTheOffsetUnderTheDrawing) {
  QImage canvas = transparent(100, 100);
  {
    QPainter painter(&canvas);
    const DropShadow shadow{RGBA(0, 0, 0, 1), 0, {10, 20}};
    shadow.paint(painter, QRectF(20, 20, 30, 30), [](QPainter& p) { p.fillRect(20, 20, 30, 30, Qt::red); });
  }
  EXPECT_EQ(canvas.pixel(25, 25), qRgb(255, 0, 0));  // the drawing itself, on top
  EXPECT_EQ(canvas.pixel(55, 65), qRgb(0, 0, 0));    // the shadow, right and down
  EXPECT_EQ(qAlpha(canvas.pixel(25, 15)), 0);        // nothing above
}

TEST(DropShadow, BlurSpreadsAndFadesTheShadow) {
  QImage canvas = transparent(120, 120);
  {
    QPainter painter(&canvas);
    const DropShadow shadow{RGBA(0, 0, 0, 0.5), 12, {0, 0}};
    shadow.paint(painter, QRectF(40, 40, 40, 40), [](QPainter& p) { p.fillRect(40, 40, 40, 40, Qt::white); });
  }
  const int near = qAlpha(canvas.pixel(60, 37));
  const int far = qAlpha(canvas.pixel(60, 28));
  EXPECT_GT(near, far);
  EXPECT_GT(far, 0);
  EXPECT_LT(near, 128);  // never darker than the shadow colour's alpha
  EXPECT_EQ(canvas.pixel(60, 60), qRgb(255, 255, 255));
}

TEST(DropShadow, OffsetAndBlurAreDevicePixels) {
  QImage canvas = transparent(200, 200);
  {
    QPainter painter(&canvas);
    painter.scale(4, 4);
    const DropShadow shadow{RGBA(0, 0, 0, 1), 0, {0, 8}};
    shadow.paint(painter, QRectF(10, 10, 10, 10),
                 [](QPainter& p) { p.fillRect(QRectF(10, 10, 10, 10), Qt::red); });
  }
  // The drawing covers device 40...80; the shadow reaches 8 device pixels below it, not 32.
  EXPECT_EQ(canvas.pixel(60, 85), qRgb(0, 0, 0));
  EXPECT_EQ(qAlpha(canvas.pixel(60, 90)), 0);
}

TEST(DropShadow, AHugeDrawingShadowsOnlyWhatTheSurfaceShows) {
  // At this zoom the drawing's bounds are a million device pixels square; only their part
  // over the surface is needed, so the shadow still appears.
  QImage canvas = transparent(100, 100);
  {
    QPainter painter(&canvas);
    painter.scale(1000, 1000);
    const DropShadow shadow{RGBA(0, 0, 0, 1), 0, {0, 10}};
    const QRectF band(0.02, 0, 1000, 0.05);
    shadow.paint(painter, QRectF(0, 0, 1000, 1000), [&](QPainter& p) { p.fillRect(band, Qt::red); });
  }
  EXPECT_EQ(canvas.pixel(50, 25), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(50, 55), qRgb(0, 0, 0));
  EXPECT_EQ(qAlpha(canvas.pixel(50, 65)), 0);
  EXPECT_EQ(qAlpha(canvas.pixel(10, 55)), 0);
}

// A painter on a high-density image scales by the image's factor below any transform of its
// own: the shadow still lands under the drawing.
TEST(DropShadow, LiesUnderTheDrawingOnAHighDensityImage) {
  QImage canvas = transparent(200, 200);
  canvas.setDevicePixelRatio(2);
  {
    QPainter painter(&canvas);
    const DropShadow shadow{RGBA(0, 0, 0, 1), 0, {0, 8}};
    shadow.paint(painter, QRectF(20, 20, 20, 20),
                 [](QPainter& p) { p.fillRect(QRectF(20, 20, 20, 20), Qt::red); });
  }
  // The drawing covers pixels 40...80; the shadow reaches 8 pixels below it.
  EXPECT_EQ(canvas.pixel(60, 60), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(60, 85), qRgb(0, 0, 0));
  EXPECT_EQ(qAlpha(canvas.pixel(60, 90)), 0);
  EXPECT_EQ(qAlpha(canvas.pixel(150, 150)), 0);
}
