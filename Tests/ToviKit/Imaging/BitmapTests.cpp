#include "ImageFixtures.h"
#include "ToviKit/Imaging/Bitmap.h"
#include "ToviKit/Imaging/ImageOps.h"

#include <gtest/gtest.h>
#include <QColorSpace>

using tovi::RGBA;
using tovi::ImageOps::Bitmap;

namespace {

std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values) {
  return {values.begin(), values.end()};
}

}  // namespace

TEST(Bitmap, PixelUnpremultipliesAndTreatsTransparentAsZero) {
  const Bitmap bitmap(3, 1, bytesOf({64, 0, 0, 128, 255, 128, 0, 255, 30, 40, 50, 0}));
  EXPECT_EQ(bitmap.bytesPerRow, 12);
  const RGBA half = bitmap.pixel(0, 0);
  EXPECT_DOUBLE_EQ(half.red, 0.5);
  EXPECT_EQ(half.green, 0);
  EXPECT_EQ(half.blue, 0);
  EXPECT_NEAR(half.alpha, 0.502, 1e-3);
  EXPECT_EQ(bitmap.pixel(1, 0), RGBA(1, 128 / 255.0, 0, 1));
  // Colour bytes under alpha 0 are ignored.
  EXPECT_EQ(bitmap.pixel(2, 0), RGBA(0, 0, 0, 0));
}

TEST(Bitmap, PixelOutsideTheBufferIsCaughtNotRead) {
  // Sides that promise more bytes than the buffer holds, and coordinates off every side.
  const Bitmap shortBuffer(2, 2, bytesOf({255, 255, 255, 255}));
  const Bitmap bitmap(2, 2, std::vector<std::uint8_t>(16, 255));
  EXPECT_DEBUG_DEATH(EXPECT_EQ(shortBuffer.pixel(1, 1), RGBA(0, 0, 0, 0)), "outside the bitmap");
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}})
    EXPECT_DEBUG_DEATH(EXPECT_EQ(bitmap.pixel(x, y), RGBA(0, 0, 0, 0)), "outside the bitmap");
  EXPECT_EQ(bitmap.pixel(1, 1), RGBA(1, 1, 1, 1));
}

TEST(Bitmap, FromImageCopiesRowsTopDownInRgbaPremultipliedOrder) {
  // Straight alpha in, premultiplied R, G, B, A out, with the top row first.
  QImage image(2, 2, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 0, 0, 128));
  image.setPixel(1, 0, qRgba(0, 255, 0, 255));
  image.setPixel(0, 1, qRgba(0, 0, 255, 255));
  image.setPixel(1, 1, qRgba(10, 20, 30, 0));
  const std::optional<Bitmap> bitmap = Bitmap::fromImage(image);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width, 2);
  EXPECT_EQ(bitmap->height, 2);
  EXPECT_EQ(bitmap->bytesPerRow, 8);
  EXPECT_EQ(bitmap->pixels, bytesOf({128, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0}));
}

TEST(Bitmap, FromImageHandlesScreenPixelsAndViews) {
  // Screen grabs arrive as RGB32 with a zero top byte: they are opaque.
  QImage grab(1, 1, QImage::Format_RGB32);
  *reinterpret_cast<quint32*>(grab.scanLine(0)) = 0x00112233;
  EXPECT_EQ(Bitmap::fromImage(grab)->pixels, bytesOf({0x11, 0x22, 0x33, 0xff}));

  // A crop is a view whose rows are wider than it: the copy has no padding.
  const QImage source = tovi::test::coordinateImage(50, 40);
  const std::optional<QImage> view = tovi::ImageOps::crop(source, {10, 20, 3, 2});
  ASSERT_TRUE(view);
  EXPECT_EQ(Bitmap::fromImage(*view)->pixels, bytesOf({10, 20, 0, 255, 11, 20, 0, 255, 12, 20, 0, 255,  //
                                                       10, 21, 0, 255, 11, 21, 0, 255, 12, 21, 0, 255}));

  EXPECT_FALSE(Bitmap::fromImage(QImage()));
}

TEST(Bitmap, FromImageMatchesOtherColourSpacesToSrgb) {
  QImage wide = tovi::test::uniformImage(1, 1, qRgb(200, 100, 50));
  wide.setColorSpace(QColorSpace::DisplayP3);
  const std::vector<std::uint8_t> bytes = Bitmap::fromImage(wide)->pixels;
  // Display P3's orange is more saturated than sRGB's: red rises, blue falls.
  EXPECT_GT(bytes[0], 200);
  EXPECT_LT(bytes[2], 50);
  EXPECT_EQ(bytes[3], 255);
}

TEST(Bitmap, MakeImageRoundTripsAndRejectsShortBuffers) {
  const Bitmap bitmap(2, 1, bytesOf({64, 0, 0, 128, 1, 2, 3, 255}));
  // The image owns its bytes: it outlives the bitmap it came from.
  const std::optional<QImage> image = Bitmap(bitmap).makeImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(2, 1));
  EXPECT_EQ(image->format(), QImage::Format_RGBA8888_Premultiplied);
  EXPECT_EQ(image->colorSpace(), tovi::ImageOps::sRGB());
  EXPECT_EQ(Bitmap::fromImage(*image), bitmap);

  EXPECT_FALSE(Bitmap(2, 2, bytesOf({1, 2, 3, 4})).makeImage());
  EXPECT_FALSE(Bitmap(0, 0, {}).makeImage());
}
