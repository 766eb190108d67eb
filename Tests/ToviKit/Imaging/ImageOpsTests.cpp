/*
 * Checks the ImageOps functions against small synthetic pictures whose right answer can be worked
 * out beforehand. Coordinate images tell by their colours where an output pixel was taken from,
 * uniform images must come through scaling and blurring unchanged, and blocks of random colours
 * are blurred and held against a slow reference computed here. Many tests loop over a table of
 * cases, where an ASSERT on the returned optional comes before the result is read. The tests share
 * no mutable state, so they can run in any order.
 */
#include "ImageFixtures.h"
#include "ToviKit/Imaging/ImageOps.h"

#include <gtest/gtest.h>
#include <QColorSpace>

#include <cmath>
#include <limits>
#include <map>
#include <random>

using tovi::Rect;
using tovi::RGBA;
using tovi::Size;
using tovi::test::coordinateImage;
using tovi::test::imageOf;
using tovi::test::uniformImage;
namespace ImageOps = tovi::ImageOps;

namespace {

// NaN compares false with everything, so a range check written as "reject if below the minimum"
// would let it through; the tests pass it to see that it is refused.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Opaque blocks of random colours and, here and there, translucent ones.
QImage blockImage(int width, int height, int block, unsigned seed) {
  std::mt19937 random(seed);
  // One more column and row than the whole blocks, for the partial ones at the right and bottom:
  // 97 x 61 in blocks of 10 needs 10 x 7 colours. When a side is an exact multiple the extra
  // entries go unused.
  std::vector<QRgb> colours(size_t((width / block + 1) * (height / block + 1)));
  for (QRgb& c : colours) {
    const int alpha = random() % 3 == 0 ? int(random() % 256) : 255;
    // Premultiplied here because imageOf stores the value as it is, and a colour channel above its
    // alpha would not be a valid premultiplied pixel.
    c = qPremultiply(qRgba(int(random() % 256), int(random() % 256), int(random() % 256), alpha));
  }
  const int perRow = width / block + 1;
  return imageOf(width, height,
                 [&](int x, int y) { return colours[size_t((y / block) * perRow + x / block)]; });
}

// A true Gaussian of sigma over premultiplied channels, edges clamped, in doubles.
std::vector<double> referenceBlur(const QImage& image, double sigma) {
  // The kernel is cut off at four sigma, where the weight is about 0.0003 of the centre's. Sigma
  // 1.5 gives a radius of 6 and 13 weights.
  const int w = image.width(), h = image.height(), r = int(std::ceil(4 * sigma));
  std::vector<double> kernel(size_t(2 * r + 1));
  double total = 0;
  for (int i = -r; i <= r; ++i) total += kernel[size_t(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
  // Dividing by the sum makes the weights add up to 1, so the cut-off tails do not darken the
  // result.
  for (double& k : kernel) k /= total;
  std::vector<double> in(size_t(w * h * 4)), mid(in.size()), out(in.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // For this format QImage::pixel returns the stored premultiplied channels, so the blur works
      // on them without any conversion.
      const QRgb p = image.pixel(x, y);
      const int v[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
      for (int c = 0; c < 4; ++c) in[size_t((y * w + x) * 4 + c)] = v[c];
    }
  // A two-dimensional Gaussian is the product of two one-dimensional ones, so a pass along the
  // rows followed by one down the columns gives the full blur. The intermediate result stays in
  // doubles, so nothing is rounded between passes.
  const auto pass = [&](const std::vector<double>& from, std::vector<double>& to, bool rows) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) {
          double sum = 0;
          for (int i = -r; i <= r; ++i) {
            // A sample beyond the edge repeats the edge pixel: at x = 0 each negative offset reads
            // column 0. The weights used therefore still add up to 1 near the borders.
            const int sx = rows ? std::clamp(x + i, 0, w - 1) : x;
            const int sy = rows ? y : std::clamp(y + i, 0, h - 1);
            sum += kernel[size_t(i + r)] * from[size_t((sy * w + sx) * 4 + c)];
          }
          to[size_t((y * w + x) * 4 + c)] = sum;
        }
  };
  pass(in, mid, true);
  pass(mid, out, false);
  return out;
}

// The block of pixel (x, y) on a grid of `size` anchored at the bottom-left corner of an
// image `height` rows high; a pixel belongs to the block holding its centre.
std::pair<int, int> blockOf(int x, int y, int height, double size) {
  // Adding 0.5 takes the pixel's centre, and subtracting from the height turns Qt's downward rows
  // into upward ones. With height 100 and size 18, row 10 gives 89.5 / 18 = 4.97, block 4, while
  // row 9 gives 90.5 / 18 = 5.03, block 5.
  return {int(std::floor((x + 0.5) / size)), int(std::floor((height - y - 0.5) / size))};
}

}  // namespace

TEST(ImageOps, CropWidensToWholePixelsAndClipsToTheImage) {
  const QImage image = coordinateImage(100, 100);
  const struct {
    Rect rect;
    std::optional<QRect> expected;
  } cases[] = {
      {{10.4, 10.6, 20.2, 20.2}, QRect(10, 10, 21, 21)},
      {{30.2, 0, 0.5, 100}, QRect(30, 0, 1, 100)},  // half a pixel inside one column
      {{-5, 90.5, 20, 30}, QRect(0, 90, 15, 10)},
      {{20, 20, -5, -5}, QRect(15, 15, 5, 5)},  // negative sizes are standardized
      {{0, 0, 100, 100}, QRect(0, 0, 100, 100)},
      {{120, 10, 5, 5}, std::nullopt},  // wholly outside
      {{-5, -5, 5, 5}, std::nullopt},   // touches a corner only
      {{10, 10, 0, 20}, std::nullopt},  // no width at a whole pixel
      {Rect::null(), std::nullopt},
      {{kNaN, 0, 10, 10}, std::nullopt},
      {{0, 0, kNaN, 10}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.rect));
    const std::optional<QImage> cropped = ImageOps::crop(image, c.rect);
    ASSERT_EQ(cropped.has_value(), c.expected.has_value());
    // The assertion above has shown that both optionals are empty or both filled, so skipping here
    // also keeps the expected value from being read when there is none.
    if (!cropped) continue;
    EXPECT_EQ(cropped->size(), c.expected->size());
    // In a coordinate image the colour is the source position, so checking the first and last
    // pixels proves both the offset and the extent. QRect::right() and bottom() are the last
    // pixels inside, not one past them.
    EXPECT_EQ(cropped->pixel(0, 0), qRgb(c.expected->x(), c.expected->y(), 0));
    EXPECT_EQ(cropped->pixel(cropped->width() - 1, cropped->height() - 1),
              qRgb(c.expected->right(), c.expected->bottom(), 0));
  }
  EXPECT_FALSE(ImageOps::crop(QImage(), {0, 0, 10, 10}));
}

TEST(ImageOps, CropSharesPixelsUntilEitherSideIsWritten) {
  // Declared outside the inner block so that it is still alive once the source image has been
  // destroyed.
  std::optional<QImage> cropped;
  {
    QImage image = coordinateImage(100, 100);
    image.setColorSpace(QColorSpace::DisplayP3);
    cropped = ImageOps::crop(image, {10, 20, 5, 5});
    ASSERT_TRUE(cropped);
    // The crop must point into the source's own buffer, 20 rows down and 10 pixels of 4 bytes
    // along, rather than hold a copy. constBits() is used because bits() would detach and so
    // defeat the check.
    EXPECT_EQ(cropped->constBits(), image.constBits() + 20 * image.bytesPerLine() + 10 * 4);
    EXPECT_EQ(cropped->colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    // Painting on the source leaves the crop as it was, and the other way round.
    image.setPixel(10, 20, qRgb(1, 2, 3));
    EXPECT_EQ(cropped->pixel(0, 0), qRgb(10, 20, 0));
    // Pixel (1, 0) of the crop is pixel (11, 20) of the source, which must keep its colour when a
    // copy of the crop is written.
    QImage writable = *cropped;
    writable.setPixel(1, 0, qRgb(4, 5, 6));
    EXPECT_EQ(image.pixel(11, 20), qRgb(11, 20, 0));
  }
  // The crop outlives its source.
  EXPECT_EQ(cropped->pixel(4, 4), qRgb(14, 24, 0));
}

// The 60.5 case tells rounding away from zero from rounding to even, which would give 60 instead
// of 61. Zero and negative sides are raised to 1, whereas NaN and infinity have no usable size and
// give no image.
TEST(ImageOps, ResizedRoundsHalvesAwayFromZeroToAtLeastOnePixel) {
  const QImage image = uniformImage(40, 30, qRgb(200, 100, 0));
  const struct {
    Size size;
    QSize expected;
  } cases[] = {
      {{10.5, 0.2}, {11, 1}},
      {{20.49, 60.5}, {20, 61}},
      {{-3, 0}, {1, 1}},
  };
  for (const auto& c : cases) {
    const std::optional<QImage> resized = ImageOps::resized(image, c.size);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->size(), c.expected);
    EXPECT_EQ(resized->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(resized->pixel(0, 0), qRgb(200, 100, 0));
  }
  EXPECT_FALSE(ImageOps::resized(image, {kNaN, 10}));
  EXPECT_FALSE(ImageOps::resized(image, {10, kInfinity}));
  EXPECT_FALSE(ImageOps::resized(QImage(), {10, 10}));
}

TEST(ImageOps, AnOpaquePictureShrinksToThePixelsOfItsPaintFormatCopy) {
  // Every pixel different, so that each output pixel averages distinct colours.
  QImage opaque(173, 97, QImage::Format_RGB32);
  // Both 7 and 13 are odd, so their multiples do not repeat modulo 256 within 173 columns and 97
  // rows; red and green together thus identify the pixel.
  for (int y = 0; y < opaque.height(); ++y)
    for (int x = 0; x < opaque.width(); ++x)
      opaque.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
  const QImage painted = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // One size is a strong reduction, one is a single pixel short on each side, and the last
  // averages the whole picture into one pixel.
  for (const Size size : {Size{40, 22}, Size{172, 96}, Size{1, 1}}) {
    const std::optional<QImage> fromOpaque = ImageOps::resized(opaque, size);
    const std::optional<QImage> fromPainted = ImageOps::resized(painted, size);
    ASSERT_TRUE(fromOpaque && fromPainted);
    EXPECT_EQ(fromOpaque->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(*fromOpaque, *fromPainted) << size.width;
  }
}

TEST(ImageOps, ResizedKeepsTheImagesColourSpaceOrTagsSrgb) {
  // The fixture sets no colour space, so the first expectation covers an untagged image and the
  // second a tagged one.
  QImage wide = uniformImage(4, 4, qRgb(1, 2, 3));
  EXPECT_EQ(ImageOps::resized(wide, {2, 2})->colorSpace(), ImageOps::sRGB());
  wide.setColorSpace(QColorSpace::DisplayP3);
  EXPECT_EQ(ImageOps::resized(wide, {2, 2})->colorSpace(), QColorSpace(QColorSpace::DisplayP3));
}

TEST(ImageOps, DownscaledFitsTheLongerSideOrReturnsTheImageItself) {
  // The pixels are left uninitialized, since only sizes and the cache key are examined. 4000 x
  // 3000 limited to 1000 scales by a quarter, to 1000 x 750.
  const QImage landscape(4000, 3000, QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(ImageOps::downscaled(landscape, 1000)->size(), QSize(1000, 750));
  // Equal cache keys mean the same shared image data, so a picture already within the limit is
  // handed back without being copied or resampled.
  EXPECT_EQ(ImageOps::downscaled(landscape, 4000)->cacheKey(), landscape.cacheKey());
  const QImage portrait(300, 400, QImage::Format_RGB32);
  EXPECT_EQ(ImageOps::downscaled(portrait, 100)->size(), QSize(75, 100));
  EXPECT_FALSE(ImageOps::downscaled(QImage(), 100));
}

TEST(ImageOps, MakeContextIsTransparentAndAtLeastOnePixel) {
  const std::optional<QImage> context = ImageOps::makeContext(0, -4);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->size(), QSize(1, 1));
  EXPECT_EQ(context->format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(context->pixel(0, 0), 0u);
  EXPECT_EQ(context->colorSpace(), ImageOps::sRGB());
  EXPECT_EQ(ImageOps::makeContext(3, 2, QColorSpace(QColorSpace::DisplayP3))->colorSpace(),
            QColorSpace(QColorSpace::DisplayP3));
  // Two rows of that width at 4 bytes a pixel would take about 16 GiB; the failure must show as an
  // empty optional, not as a null image inside a filled one.
  EXPECT_FALSE(ImageOps::makeContext(std::numeric_limits<int>::max(), 2));
}

TEST(ImageOps, BlurredIsCloseToATrueGaussianWithClampedEdges) {
  // Odd sizes leave partial bands and strips; a sigma wider than the image reaches the
  // clamped edges from everywhere.
  const struct {
    int width, height, block;
    double sigma;
  } cases[] = {{97, 61, 10, 1.5}, {97, 61, 10, 4}, {150, 83, 30, 18}, {9, 7, 3, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " sigma " << c.sigma);
    const QImage image = blockImage(c.width, c.height, c.block, 7);
    const std::optional<QImage> blurred = ImageOps::blurred(image, c.sigma);
    ASSERT_TRUE(blurred);
    ASSERT_EQ(blurred->size(), image.size());
    ASSERT_EQ(blurred->format(), QImage::Format_ARGB32_Premultiplied);
    const std::vector<double> reference = referenceBlur(image, c.sigma);
    // Errors are in levels of 0 to 255. The mean over all four channels catches a blur of the
    // wrong strength or a shifted one, and the worst value catches a local fault, such as at a
    // strip's edge, that the mean would hide.
    double worst = 0, total = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const QRgb p = blurred->pixel(x, y);
        const int v[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
        for (int ch = 0; ch < 4; ++ch) {
          const double error = std::abs(v[ch] - reference[size_t((y * c.width + x) * 4 + ch)]);
          worst = std::max(worst, error);
          total += error;
        }
      }
    EXPECT_LT(total / (c.width * c.height * 4), 1.0);
    EXPECT_LT(worst, 6.0);
  }
}

// An average of equal values is that value, so any difference comes from rounding or from edges
// that are not clamped. The comparison is exact, for a translucent colour too, and sigma 0 must
// succeed rather than be refused.
TEST(ImageOps, BlurredUniformImageStaysUniformToTheEdges) {
  for (const QRgb colour : {qRgb(200, 30, 90), qPremultiply(qRgba(40, 250, 120, 77))})
    for (const double sigma : {0.0, 0.7, 18.0, 400.0}) {
      const std::optional<QImage> blurred = ImageOps::blurred(uniformImage(45, 33, colour), sigma);
      ASSERT_TRUE(blurred);
      for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 45; ++x) ASSERT_EQ(blurred->pixel(x, y), colour) << x << "," << y;
    }
}

TEST(ImageOps, BlurredAndPixelatedScreenGrabsStayOpaqueAndKeepTheirScale) {
  QImage grab(20, 20, QImage::Format_RGB32);
  grab.fill(0x00405060u);  // X servers leave the top byte zero
  grab.setDevicePixelRatio(2);
  for (const std::optional<QImage>& filtered : {ImageOps::blurred(grab, 3), ImageOps::pixelated(grab, 3)}) {
    ASSERT_TRUE(filtered);
    EXPECT_EQ(filtered->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(filtered->colorSpace(), ImageOps::sRGB());
    EXPECT_EQ(filtered->devicePixelRatio(), 2);
    // The expected value has a full alpha byte, although the fill colour was given without one.
    // Checking opposite corners also covers the image's edges.
    EXPECT_EQ(filtered->pixel(0, 0), 0xff405060u);
    EXPECT_EQ(filtered->pixel(19, 19), 0xff405060u);
  }
}

TEST(ImageOps, BlurAndPixelateIntoAnImageReuseItsPixelsAndLeaveSharedCopiesAlone) {
  const QImage source = blockImage(67, 45, 5, 9);
  using Into = bool (*)(const QImage&, double, QImage&);
  // The two functions share one signature, so the same checks run on both through a pointer; 4 is
  // the sigma for one and the block size for the other.
  const std::pair<const char*, Into> filters[] = {{"blur", &ImageOps::blur},
                                                  {"pixelate", &ImageOps::pixelate}};
  for (const auto& [name, into] : filters) {
    SCOPED_TRACE(name);
    const QImage expected =
        name == std::string_view("blur") ? *ImageOps::blurred(source, 4) : *ImageOps::pixelated(source, 4);
    QImage target(source.size(), QImage::Format_ARGB32_Premultiplied);
    // Taken through constBits(), which never detaches, so the address can be compared after the
    // filter has written into the target.
    const uchar* pixels = target.constBits();
    ASSERT_TRUE(into(source, 4, target));
    EXPECT_EQ(target, expected);
    EXPECT_EQ(target.constBits(), pixels) << "the same memory";
    // Another size or format is replaced; an image sharing the target's pixels keeps them.
    QImage other(3, 3, QImage::Format_RGB32);
    other.fill(Qt::green);
    ASSERT_TRUE(into(source, 4, other));
    EXPECT_EQ(other, expected);
    // A deep copy, because a plain assignment would share memory with the target, and a filter
    // that wrongly wrote into shared pixels would change the expected picture along with the
    // tested one.
    const QImage before = target.copy();
    const QImage sharing = target;
    // The source differs in block size and seed, so an overwrite of the shared pixels would be
    // visible in the comparison.
    ASSERT_TRUE(into(blockImage(67, 45, 7, 3), 4, target));
    EXPECT_EQ(sharing, before);
    // A failed filter reports it.
    EXPECT_FALSE(into(source, -1, target));
  }
}

TEST(ImageOps, BlurredAndPixelatedFailClosed) {
  const QImage image = uniformImage(10, 10, qRgb(1, 2, 3));
  // Sigma has an upper limit as well: 1001 is refused, while the uniform test above expects 400 to
  // work. Pixelating differs in that zero is refused too, as a block needs a positive size.
  for (const double bad : {-1.0, kNaN, kInfinity, 1001.0}) EXPECT_FALSE(ImageOps::blurred(image, bad)) << bad;
  for (const double bad : {0.0, -18.0, kNaN, kInfinity}) EXPECT_FALSE(ImageOps::pixelated(image, bad)) << bad;
  EXPECT_FALSE(ImageOps::blurred(QImage(), 9));
  EXPECT_FALSE(ImageOps::pixelated(QImage(), 9));
}

TEST(ImageOps, PixelatedBlocksAreUniformAndTakeAColourFromUnderThemselves) {
  // Sides that are and are not multiples of the block, a block larger than the image,
  // fractional blocks (9 x 1.5) and blocks smaller than a pixel.
  const struct {
    int width, height;
    double block;
  } cases[] = {{100, 100, 18}, {95, 61, 18}, {100, 100, 13.5}, {7, 5, 18}, {30, 20, 1}, {33, 21, 0.4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " block " << c.block);
    const std::optional<QImage> pixelated = ImageOps::pixelated(coordinateImage(c.width, c.height), c.block);
    ASSERT_TRUE(pixelated);
    ASSERT_EQ(pixelated->size(), QSize(c.width, c.height));
    std::map<std::pair<int, int>, QRgb> colours;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const QRgb p = pixelated->pixel(x, y);
        // Red and green of the output give the source coordinates of the sampled pixel, so feeding
        // them back through blockOf shows which block it came from. With blocks of 1 or 0.4 no two
        // pixels share a block, so the picture must come back unchanged.
        const auto block = blockOf(x, y, c.height, c.block);
        // The colour names the pixel it came from: it lies in the same block.
        ASSERT_EQ(blockOf(qRed(p), qGreen(p), c.height, c.block), block) << x << "," << y;
        // try_emplace stores the first colour seen for a block and afterwards returns that stored
        // one, so each later pixel of the block is compared with the first.
        ASSERT_EQ(colours.try_emplace(block, p).first->second, p) << x << "," << y;
      }
  }
}

TEST(ImageOps, PixelatedExtremeBlocksActLikeOnePixelOrOneBlock) {
  QImage image = coordinateImage(30, 20);
  // An untagged picture is expected to come back tagged sRGB, so the tag is set beforehand to let
  // whole images be compared.
  image.setColorSpace(ImageOps::sRGB());
  // Dividing half a pixel by 1e-300 gives 5e299, far beyond an int. Such indices cannot be formed
  // by blockOf, so whole expected images are compared here instead.
  EXPECT_EQ(*ImageOps::pixelated(image, 1e-300), image);
  // One block: its centre lies beyond the top-right corner, the nearest pixel.
  QImage corner = uniformImage(30, 20, qRgb(29, 0, 0));
  corner.setColorSpace(ImageOps::sRGB());
  EXPECT_EQ(*ImageOps::pixelated(image, 1e300), corner);
}

TEST(ImageOps, PixelatedGridIsAnchoredAtTheBottomLeftCorner) {
  // 100 rows in blocks of 18 from the bottom: the top block row keeps the 10 left over.
  const std::optional<QImage> pixelated = ImageOps::pixelated(coordinateImage(100, 100), 18);
  ASSERT_TRUE(pixelated);
  std::vector<int> rowStarts, columnStarts;
  // Neighbouring blocks sample different coordinates, so a colour change marks the start of a
  // block. Rows are scanned down column 0 and columns along the bottom row.
  for (int i = 1; i < 100; ++i) {
    if (pixelated->pixel(0, i) != pixelated->pixel(0, i - 1)) rowStarts.push_back(i);
    if (pixelated->pixel(i, 99) != pixelated->pixel(i - 1, 99)) columnStarts.push_back(i);
  }
  EXPECT_EQ(rowStarts, (std::vector<int>{10, 28, 46, 64, 82}));
  EXPECT_EQ(columnStarts, (std::vector<int>{18, 36, 54, 72, 90}));

  // The grid belongs to the image, not to what is in it: changing content elsewhere
  // moves no block.
  QImage changed = coordinateImage(100, 100);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) changed.setPixel(x, y, qRgb(255, 255, 255));
  const std::optional<QImage> again = ImageOps::pixelated(changed, 18);
  // These are the two lowest block rows, 64 to 81 and 82 to 99, well clear of the repainted rows 0
  // to 49. The block row 46 to 63 straddles the repainted border and is left out.
  for (int y = 64; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(again->pixel(x, y), pixelated->pixel(x, y));
}

// Each pixel is unpremultiplied on its own and then counts equally, whatever its alpha.
// Half-transparent blue is stored as 128 of 128 and becomes 255 again, so with opaque red it
// averages to 0.5, 0, 0.5; weighting by alpha would give red about 0.67.
TEST(ImageOps, AverageColorUnpremultipliesAndCountsTransparentAsBlack) {
  const QImage image = imageOf(4, 1, [](int x, int) {
    const QRgb pixels[] = {qRgb(255, 0, 0), qPremultiply(qRgba(0, 0, 255, 128)), qRgba(0, 0, 0, 0),
                           qRgb(255, 255, 255)};
    return pixels[x];
  });
  const struct {
    Rect rect;
    std::optional<RGBA> expected;
  } cases[] = {
      {{0, 0, 2, 1}, RGBA(0.5, 0, 0.5, 1)},
      {{2.5, 0.2, 1, 0.1}, RGBA(0.5, 0.5, 0.5, 1)},  // widened to two pixels
      {{2, 0, 1, 1}, RGBA(0, 0, 0, 1)},              // fully transparent: opaque black
      {{5, 0, 2, 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.rect));
    const std::optional<RGBA> average = ImageOps::averageColor(image, c.rect);
    ASSERT_EQ(average.has_value(), c.expected.has_value());
    if (!average) continue;
    EXPECT_NEAR(average->red, c.expected->red, 1e-9);
    EXPECT_NEAR(average->green, c.expected->green, 1e-9);
    EXPECT_NEAR(average->blue, c.expected->blue, 1e-9);
    EXPECT_EQ(average->alpha, 1);
  }
}

// The bounds include both outermost marks: columns 10 to 80 make a width of 71 and rows 20 to 70 a
// height of 51. When nothing differs, the whole image is returned rather than an empty rectangle.
// The two-row picture also stays whole despite its black column at 50.
TEST(ImageOps, ContentBoundsTrimsTheTopLeftPixelsColour) {
  const QRgb white = qRgb(255, 255, 255);
  const auto whiteWith = [&](std::vector<std::pair<QPoint, QRgb>> marks) {
    QImage image = uniformImage(100, 100, white);
    for (const auto& [point, colour] : marks) image.setPixel(point, colour);
    return image;
  };
  const QRgb black = qRgb(0, 0, 0);
  const struct {
    const char* name;
    QImage image;
    int tolerance;
    Rect expected;
  } cases[] = {
      {"uniform", whiteWith({}), 0, {0, 0, 100, 100}},
      {"one pixel", whiteWith({{{30, 40}, black}}), 0, {30, 40, 1, 1}},
      {"corner pixel", whiteWith({{{99, 99}, black}}), 0, {99, 99, 1, 1}},
      {"top row", whiteWith({{{50, 0}, black}}), 0, {50, 0, 1, 1}},
      {"two pixels", whiteWith({{{10, 70}, black}, {{80, 20}, black}}), 0, {10, 20, 71, 51}},
      {"alpha only", whiteWith({{{5, 6}, qRgba(0, 0, 0, 0)}}), 0, {5, 6, 1, 1}},
      {"within tolerance", whiteWith({{{30, 40}, qRgb(245, 255, 255)}}), 10, {0, 0, 100, 100}},
      {"beyond tolerance", whiteWith({{{30, 40}, qRgb(244, 255, 255)}}), 10, {30, 40, 1, 1}},
      // The border colour is the top-left pixel's, even when the rest of the frame differs.
      {"odd corner", whiteWith({{{0, 0}, black}, {{50, 50}, black}}), 0, {0, 0, 100, 100}},
      {"two columns", uniformImage(2, 100, white), 0, {0, 0, 2, 100}},
      {"two rows",
       imageOf(100, 2, [](int x, int) { return x == 50 ? 0xff000000u : 0xffffffffu; }),
       0,
       {0, 0, 100, 2}},
      {"no pixels", QImage(), 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageOps::contentBounds(c.image, c.tolerance), c.expected) << c.name;
}

TEST(ImageOps, ContentBoundsToleranceIsPerByteOnBothSides) {
  // A frame 10 levels off the top-left pixel in either direction is border; 11 is not.
  const auto framed = [](int delta) {
    return imageOf(50, 40, [delta](int x, int y) {
      if (x == 0 && y == 0) return qRgb(100, 100, 100);
      if (x >= 10 && x < 20 && y >= 5 && y < 30) return qRgb(0, 0, 0);
      // Red goes up and blue goes down by the same amount, so a comparison that looked in one
      // direction only would miss one of them. At 10 the differences add up to 20, yet the pixel
      // still counts as border because each byte is judged alone.
      return qRgb(100 + delta, 100, 100 - delta);
    });
  };
  EXPECT_EQ(ImageOps::contentBounds(framed(10), 10), Rect(10, 5, 10, 25));
  // At 11 the frame no longer matches the top-left pixel, so it counts as content and nothing is
  // trimmed.
  EXPECT_EQ(ImageOps::contentBounds(framed(11), 10), Rect(0, 0, 50, 40));
}
