#include "Strokes.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

using tovi::Point;
using tovi::RGBA;
namespace SmartInk = tovi::SmartInk;

namespace {

using Points = std::vector<Point>;

QImage canvas(int width = 120, int height = 40) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QImage drawn(const Points& points, double width, int canvasWidth = 120) {
  QImage image = canvas(canvasWidth);
  QPainter painter(&image);
  SmartInk::drawTapered(points, width, RGBA::Red(), painter);
  return image;
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// The ink across column x, in pixels: the summed coverage of the column.
double thickness(const QImage& image, int x) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y) sum += alphaAt(image, x, y) / 255.0;
  return sum;
}

}  // namespace

// A horizontal stroke along y = 20 from x = 10 to x = 110 made of `count` points.
Points horizontal(int count) {
  Points points;
  for (int i = 0; i < count; ++i) points.push_back({10 + 100.0 * i / (count - 1), 20});
  return points;
}

TEST(SmartInkDrawing, NothingOrADot) {
  const QRgb red = RGBA::Red().qColor().rgba();
  EXPECT_EQ(drawn({}, 10), canvas());

  // One point, or one that was never dragged: a dot of diameter 10 around (20.5, 20.5).
  for (const Points& points : {Points{{20.5, 20.5}}, Points{{20.5, 20.5}, {20.5, 20.5}}}) {
    SCOPED_TRACE(points.size());
    const QImage image = drawn(points, 10);
    EXPECT_EQ(image.pixel(20, 20), red);
    EXPECT_EQ(image.pixel(24, 20), red);
    EXPECT_EQ(image.pixel(20, 16), red);
    EXPECT_EQ(alphaAt(image, 26, 20), 0);
    EXPECT_EQ(alphaAt(image, 20, 14), 0);
    EXPECT_EQ(alphaAt(image, 25, 25), 0);  // outside the circle, inside its square
  }
}

TEST(SmartInkDrawing, ALoneSegmentKeepsItsFullWidth) {
  const QImage image = drawn(horizontal(2), 10);
  for (const int x : {12, 20, 60, 100, 108}) EXPECT_NEAR(thickness(image, x), 10, 0.1) << "column " << x;
  EXPECT_EQ(image.pixel(60, 20), RGBA::Red().qColor().rgba());
}

TEST(SmartInkDrawing, NarrowsTowardsBothEnds) {
  // Length 100 and width 10: the taper runs over the first and last 30 pixels.
  QImage image = canvas();
  QPainter painter(&image);
  const QPen pen(Qt::blue, 3);
  painter.setPen(pen);
  SmartInk::drawTapered(horizontal(51), 10, RGBA::Red(), painter);
  EXPECT_EQ(painter.pen(), pen);
  EXPECT_EQ(painter.brush(), QBrush());
  EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
  painter.end();

  // Each segment is stroked on its own with round caps, so a column also shows the caps of
  // its neighbours: the ends come out a little wider than 45 % of the width.
  struct Probe {
    int x;
    double least, most;
  };
  const Probe probes[] = {{11, 4.4, 5.5},  {25, 6, 9}, {45, 9.7, 10.3}, {60, 9.7, 10.3},
                          {75, 9.7, 10.3}, {95, 6, 9}, {109, 4.4, 5.5}};
  for (const Probe& p : probes) {
    EXPECT_GE(thickness(image, p.x), p.least) << "column " << p.x;
    EXPECT_LE(thickness(image, p.x), p.most) << "column " << p.x;
  }
  for (int x = 12; x < 45; ++x)
    EXPECT_GE(thickness(image, x), thickness(image, x - 1) - 0.05) << "column " << x;
}

TEST(SmartInkDrawing, NeverThinnerThanHalfAPixel) {
  const QImage image = drawn(horizontal(51), 0.2);
  for (int x = 12; x <= 108; ++x) {
    EXPECT_GE(thickness(image, x), 0.45) << "column " << x;
    EXPECT_LE(thickness(image, x), 0.8) << "column " << x;
  }
}
