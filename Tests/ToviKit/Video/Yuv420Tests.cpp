#include "ToviKit/Video/Yuv420.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <random>
#include <vector>

namespace tovi {
namespace {

// BT.601 in limited range, in real numbers.
double exactY(double r, double g, double b) { return 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255; }
double exactU(double r, double g, double b) { return 128 + (-37.797 * r - 74.203 * g + 112 * b) / 255; }
double exactV(double r, double g, double b) { return 128 + (112 * r - 93.786 * g - 18.214 * b) / 255; }

// The planes of a yuv420p picture, filled with 0xAA so that what is left untouched shows.
struct Yuv {
  Yuv(int width, int height)
      : width(width), y(std::size_t(width * height), 0xAA), u(std::size_t(width * height / 4), 0xAA), v(u) {}
  Yuv420::Planes planes() { return {y.data(), width, u.data(), v.data(), width / 2}; }
  int Y(int x, int row) const { return y[std::size_t(row * width + x)]; }
  int U(int x, int row) const { return u[std::size_t(row / 2 * width / 2 + x / 2)]; }
  int V(int x, int row) const { return v[std::size_t(row / 2 * width / 2 + x / 2)]; }

  int width;
  std::vector<std::uint8_t> y, u, v;
};

Yuv convert(const QImage& image, int firstRow = 0, int endRow = -1) {
  Yuv yuv(image.width(), image.height());
  Yuv420::fromRGB32(image.constBits(), image.bytesPerLine(), image.width(), firstRow,
                    endRow < 0 ? image.height() : endRow, yuv.planes());
  return yuv;
}

// 38 columns: two runs of 16 and a rest of 6, so that both ways through a row are taken.
constexpr int wide = 38;

TEST(Yuv420, PlainColoursComeOutAsTheMatrixSays) {
  const QColor colours[] = {
      Qt::white,           Qt::black,           Qt::red, Qt::green, Qt::blue, QColor(128, 128, 128),
      QColor(255, 255, 0), QColor(30, 200, 170)};
  for (const QColor& colour : colours) {
    QImage image(wide, 4, QImage::Format_RGB32);
    image.fill(colour);
    const Yuv yuv = convert(image);
    const double r = colour.red(), g = colour.green(), b = colour.blue();
    for (int row = 0; row < 4; ++row) {
      for (int x = 0; x < wide; ++x) {
        ASSERT_NEAR(yuv.Y(x, row), exactY(r, g, b), 1) << colour.name().toStdString() << " at " << x;
        ASSERT_NEAR(yuv.U(x, row), exactU(r, g, b), 1) << colour.name().toStdString() << " at " << x;
        ASSERT_NEAR(yuv.V(x, row), exactV(r, g, b), 1) << colour.name().toStdString() << " at " << x;
      }
    }
  }
  // The ends of the range exactly.
  QImage white(wide, 2, QImage::Format_RGB32);
  white.fill(Qt::white);
  EXPECT_EQ(convert(white).Y(wide - 1, 1), 235);
  QImage black(wide, 2, QImage::Format_RGB32);
  black.fill(Qt::black);
  EXPECT_EQ(convert(black).Y(0, 0), 16);
  EXPECT_EQ(convert(black).U(0, 0), 128);
}

// Luma is each pixel's; U and V come from the mean of each 2 × 2 block, whichever pixels
// of it hold which colour, and the alpha byte changes nothing.
TEST(Yuv420, ChromaIsTheMeanOfEachBlockAndAlphaIsIgnored) {
  QImage image(wide, 2, QImage::Format_ARGB32);
  image.fill(Qt::black);
  for (int x = 0; x < wide; ++x) {
    // A red pixel in each column, in the top row of even columns and the bottom of odd
    // ones, and an alpha that varies.
    image.setPixel(x, x % 2, qRgba(255, 0, 0, 255));
    image.setPixel(x, 1 - x % 2, qRgba(0, 0, 0, x * 6));
  }
  const Yuv yuv = convert(image);
  for (int x = 0; x < wide; ++x) {
    EXPECT_NEAR(yuv.Y(x, x % 2), exactY(255, 0, 0), 1) << x;
    EXPECT_EQ(yuv.Y(x, 1 - x % 2), 16) << x;
    EXPECT_NEAR(yuv.U(x, 0), exactU(127.5, 0, 0), 1) << x;
    EXPECT_NEAR(yuv.V(x, 0), exactV(127.5, 0, 0), 1) << x;
  }
}

// On varied pixels every sample is within one of the matrix, rows padded beyond the
// width are read as far as the width, and rows converted apart (as bands on several
// threads are) give what converting them together gives, leaving other rows alone.
TEST(Yuv420, EverySampleOfVariedPixelsIsWithinOneAndBandsConvertAlone) {
  std::mt19937 random(7);
  QImage padded(wide + 10, 8, QImage::Format_RGB32);
  for (int row = 0; row < padded.height(); ++row)
    for (int x = 0; x < padded.width(); ++x) padded.setPixel(x, row, random() | 0xFF000000u);
  const QImage image = padded.copy(0, 0, wide, 8);

  Yuv whole(wide, 8);
  Yuv420::fromRGB32(padded.constBits(), padded.bytesPerLine(), wide, 0, 8, whole.planes());
  for (int row = 0; row < 8; ++row) {
    for (int x = 0; x < wide; ++x) {
      const QRgb p = image.pixel(x, row);
      ASSERT_NEAR(whole.Y(x, row), exactY(qRed(p), qGreen(p), qBlue(p)), 1) << x << "," << row;
      double r = 0, g = 0, b = 0;
      for (const QRgb q :
           {image.pixel(x / 2 * 2, row / 2 * 2), image.pixel(x / 2 * 2 + 1, row / 2 * 2),
            image.pixel(x / 2 * 2, row / 2 * 2 + 1), image.pixel(x / 2 * 2 + 1, row / 2 * 2 + 1)}) {
        r += qRed(q) / 4.0;
        g += qGreen(q) / 4.0;
        b += qBlue(q) / 4.0;
      }
      ASSERT_NEAR(whole.U(x, row), exactU(r, g, b), 1) << x << "," << row;
      ASSERT_NEAR(whole.V(x, row), exactV(r, g, b), 1) << x << "," << row;
    }
  }

  const Yuv middle = convert(image, 2, 6);
  for (int row = 0; row < 8; ++row) {
    for (int x = 0; x < wide; ++x) {
      if (row >= 2 && row < 6) {
        ASSERT_EQ(middle.Y(x, row), whole.Y(x, row));
        ASSERT_EQ(middle.U(x, row), whole.U(x, row));
        ASSERT_EQ(middle.V(x, row), whole.V(x, row));
      } else {
        ASSERT_EQ(middle.Y(x, row), 0xAA) << "row " << row << " was written";
        ASSERT_EQ(middle.U(x, row), 0xAA) << "row " << row << " was written";
      }
    }
  }
}

}  // namespace
}  // namespace tovi
