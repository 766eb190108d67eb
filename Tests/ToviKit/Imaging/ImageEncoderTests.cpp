#include "ImageEncoderChecks.h"
#include "ImageFixtures.h"
#include "Support/TestEnvironment.h"
#include "ToviKit/Imaging/ImageEncoder.h"
#include "ToviKit/Imaging/ImageOps.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <thread>

using tovi::ImageEncoderError;
using tovi::ImageFormat;
using tovi::test::coordinateImage;
using tovi::test::errorOf;
using tovi::test::imageOf;
using tovi::test::maxChannelDifference;
using tovi::test::runTool;
using tovi::test::uniformImage;
using tovi::test::valueOf;
using tovi::test::writeFile;
namespace ImageEncoder = tovi::ImageEncoder;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Smooth colour with noise: what photographs compress like.
QImage photoImage(int width, int height, unsigned seed = 7) {
  std::mt19937 random(seed);
  return imageOf(width, height, [&](int x, int y) {
    const int noise = int(random() % 24);
    return qRgb((x * 255 / width + noise) % 256, (y * 255 / height + noise) % 256, (x + y + noise) % 256);
  });
}

// Colour and alpha in gentle gradients, from transparent to opaque: lossy codecs keep it
// close.
QImage smoothImage(int width, int height) {
  return imageOf(width, height, [&](int x, int y) {
    return qPremultiply(
        qRgba(40 + 150 * x / width, 200 - 120 * y / height, 90, 255 * x / std::max(width - 1, 1)));
  });
}

// Every pixel's alpha and colour vary, including fully transparent and opaque pixels.
QImage translucentImage(int width, int height) {
  return imageOf(width, height, [&](int x, int y) {
    const int alpha = (x * 37 + y * 11) % 256;
    return qPremultiply(qRgba((x * 5) % 256, (y * 3) % 256, (x * y) % 256, alpha));
  });
}

struct Chunk {
  QByteArray type;
  QByteArray data;
};

// The chunks of a PNG file, read here rather than through a decoder.
std::vector<Chunk> pngChunks(const QByteArray& png) {
  std::vector<Chunk> chunks;
  if (!png.startsWith("\x89PNG\r\n\x1a\n")) return chunks;
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const auto length = qFromBigEndian<quint32>(png.constData() + at);
    chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, qsizetype(length))});
    at += 12 + qsizetype(length);
  }
  return chunks;
}

std::optional<Chunk> pngChunk(const QByteArray& png, const char* type) {
  for (const Chunk& chunk : pngChunks(png))
    if (chunk.type == type) return chunk;
  return std::nullopt;
}

// The JFIF density of a JPEG: unit (1 = per inch), horizontal and vertical.
std::tuple<int, int, int> jfifDensity(const QByteArray& jpeg) {
  const qsizetype app0 = jpeg.indexOf(QByteArray("JFIF\0", 5));
  if (app0 < 0) return {-1, -1, -1};
  const auto* d = reinterpret_cast<const uchar*>(jpeg.constData() + app0);
  return {d[7], qFromBigEndian<quint16>(d + 8), qFromBigEndian<quint16>(d + 10)};
}

QImage decoded(const QByteArray& bytes) { return valueOf(ImageEncoder::decode(bytes)); }

// PNG -------------------------------------------------------------------------------------

TEST(ImageEncoderPngTest, recordsSeventyTwoDotsPerInchTimesTheScaleNeverBelowOne) {
  // PNG stores pixels per metre: 72 dpi is 2834.6, 144 dpi 5669.3.
  const struct {
    double scale;
    int dotsPerMeter;
  } cases[] = {{0.5, 2835}, {1, 2835}, {2, 5669}, {3, 8504}, {kNaN, 2835}, {-4, 2835}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const QByteArray png = valueOf(ImageEncoder::data(coordinateImage(4, 3), ImageFormat::png, c.scale, 0.9));
    const std::optional<Chunk> phys = pngChunk(png, "pHYs");
    ASSERT_TRUE(phys);
    ASSERT_EQ(phys->data.size(), 9);
    EXPECT_NEAR(qFromBigEndian<quint32>(phys->data.constData()), c.dotsPerMeter, 1);
    EXPECT_NEAR(qFromBigEndian<quint32>(phys->data.constData() + 4), c.dotsPerMeter, 1);
    EXPECT_EQ(phys->data[8], 1) << "the unit is the metre";
    // Qt's reader agrees.
    EXPECT_NEAR(decoded(png).dotsPerMeterX(), c.dotsPerMeter, 1);
  }
}

TEST(ImageEncoderPngTest, ignoresTheQuality) {
  const QImage image = photoImage(64, 48);
  EXPECT_EQ(valueOf(ImageEncoder::data(image, ImageFormat::png, 1, 0.1)),
            valueOf(ImageEncoder::data(image, ImageFormat::png, 1, 0.9)));
}

TEST(ImageEncoderPngTest, keepsEveryPixelAndWritesRgbOnlyWhenEveryPixelIsOpaque) {
  QImage rgb32 = photoImage(37, 23).convertToFormat(QImage::Format_RGB32);
  QImage straight(5, 4, QImage::Format_ARGB32);  // colour under low alpha that premultiplying would lose
  straight.fill(qRgba(201, 77, 13, 3));
  QImage indexed = coordinateImage(9, 7).convertToFormat(QImage::Format_Indexed8);
  // Screen grabs arrive with the unused fourth byte zero.
  QImage grab(6, 5, QImage::Format_RGB32);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      reinterpret_cast<quint32*>(grab.scanLine(y))[x] = 0x00102030u * quint32(x + y + 1);
  const struct {
    const char* name;
    QImage image;
    char colourType;
  } cases[] = {
      {"opaque premultiplied", photoImage(37, 23), 2},
      {"RGB32", rgb32, 2},
      {"translucent", translucentImage(61, 29), 6},
      {"straight alpha", straight, 6},
      {"indexed", indexed, 2},
      {"screen grab", grab, 2},
      {"one pixel", uniformImage(1, 1, qRgba(0, 0, 0, 0)), 6},
      // Tall enough to be filtered in several bands.
      {"tall", translucentImage(3, 1001), 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray png = valueOf(ImageEncoder::data(c.image, ImageFormat::png, 2, 0.9));
    const std::optional<Chunk> header = pngChunk(png, "IHDR");
    ASSERT_TRUE(header);
    EXPECT_EQ(qFromBigEndian<quint32>(header->data.constData()), quint32(c.image.width()));
    EXPECT_EQ(qFromBigEndian<quint32>(header->data.constData() + 4), quint32(c.image.height()));
    EXPECT_EQ(header->data[9], c.colourType);
    EXPECT_TRUE(pngChunk(png, "sRGB"));

    // Qt's own reader, not ours.
    QImage read = QImage::fromData(png, "png");
    EXPECT_EQ(read.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(maxChannelDifference(read, c.image), 0);
  }
}

TEST(ImageEncoderPngTest, readsBackIdenticallyThroughImageMagickAndQt) {
  QTemporaryDir dir;
  // The last is filtered in several bands.
  for (const QImage& image : {photoImage(33, 17), translucentImage(33, 17), translucentImage(70, 700)}) {
    const QString path = dir.filePath("image.png");
    const QByteArray png = valueOf(ImageEncoder::data(image, ImageFormat::png, 1, 0.9));
    writeFile(path, png);
    const QByteArray magick = runTool("/usr/bin/convert", {path, "-depth", "8", "rgba:-"});
    const QImage qt = QImage::fromData(png, "png").convertToFormat(QImage::Format_RGBA8888);
    const qsizetype rowBytes = 4 * image.width();
    ASSERT_EQ(magick.size(), rowBytes * image.height());
    for (int y = 0; y < image.height(); ++y)
      ASSERT_EQ(magick.mid(y * rowBytes, rowBytes),
                QByteArray(reinterpret_cast<const char*>(qt.constScanLine(y)), rowBytes))
          << "row " << y;
  }
}

TEST(ImageEncoderPngTest, roundTripsPixelExactlyThroughSeveralDecodersAndPassesPngcheck) {
  // Tall pictures are deflated in bands side by side and joined into one stream: every
  // join must decode, in every decoder, to the same pixels.
  std::mt19937 random(11);
  struct Case {
    const char* name;
    QImage image;
  };
  const Case cases[] = {
      {"1 x 1 opaque", coordinateImage(1, 1)},
      {"1 x 1 translucent", uniformImage(1, 1, qPremultiply(qRgba(200, 100, 50, 99)))},
      {"odd width, opaque", photoImage(333, 777)},
      {"odd width, alpha", translucentImage(1001, 515)},
      {"one column", photoImage(1, 2049)},
      {"uniform", uniformImage(1919, 1081, qRgb(30, 60, 90))},
      {"noise (stored blocks)", imageOf(641, 1500, [&](int, int) { return qPremultiply(QRgb(random())); })},
      {"not premultiplied", translucentImage(257, 600).convertToFormat(QImage::Format_ARGB32)},
      {"20,000-row scrolling capture", photoImage(1200, 20000)},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray png = valueOf(ImageEncoder::data(c.image, ImageFormat::png, 1, 0.9));
    const QImage qt = QImage::fromData(png, "png");
    EXPECT_EQ(maxChannelDifference(qt, c.image), 0);
    const QString path = dir.filePath("image.png");
    writeFile(path, png);
    // pngcheck inflates the whole stream and checks every chunk's CRC and the zlib
    // stream's Adler-32.
    EXPECT_TRUE(runTool("/usr/bin/pngcheck", {path}).startsWith("OK:"));
    if (c.image.height() <= 2000) {
      const QByteArray magick = runTool("/usr/bin/convert", {path, "-depth", "8", "rgba:-"});
      const QImage expected = qt.convertToFormat(QImage::Format_RGBA8888);
      ASSERT_EQ(magick.size(), expected.sizeInBytes());
      EXPECT_EQ(magick, QByteArray(reinterpret_cast<const char*>(expected.constBits()), magick.size()));
    }
  }
}

TEST(ImageEncoderPngTest, splitsLargeImageDataIntoSeveralChunksThatReadBack) {
  // Noise does not compress: well over a megabyte of image data.
  std::mt19937 random(3);
  const QImage noise = imageOf(800, 500, [&](int, int) { return qPremultiply(QRgb(random())); });
  const QByteArray png = valueOf(ImageEncoder::data(noise, ImageFormat::png, 1, 0.9));
  int idat = 0;
  for (const Chunk& chunk : pngChunks(png)) idat += chunk.type == "IDAT";
  EXPECT_GE(idat, 2);
  EXPECT_EQ(pngChunks(png).back().type, "IEND");
  EXPECT_EQ(maxChannelDifference(QImage::fromData(png, "png"), noise), 0);
}

TEST(ImageEncoderPngTest, convertsOtherColourSpacesToSrgb) {
  QImage wide = uniformImage(4, 4, qRgb(0, 200, 0));
  wide.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
  const QImage read = decoded(valueOf(ImageEncoder::data(wide, ImageFormat::png, 1, 0.9)));
  // Display P3's green is more saturated than sRGB can show: red goes negative, clamped.
  EXPECT_EQ(qRed(read.pixel(1, 1)), 0);
  EXPECT_GT(qGreen(read.pixel(1, 1)), 200);
}

// JPEG ------------------------------------------------------------------------------------

TEST(ImageEncoderJpegTest, recordsTheDensityAndLowerQualityMakesSmallerFiles) {
  const QImage image = photoImage(200, 150);
  EXPECT_EQ(jfifDensity(valueOf(ImageEncoder::data(image, ImageFormat::jpeg, 2, 0.9))),
            std::tuple(1, 144, 144));
  EXPECT_EQ(jfifDensity(valueOf(ImageEncoder::data(image, ImageFormat::jpeg, 0.5, 0.9))),
            std::tuple(1, 72, 72));
  qsizetype previous = std::numeric_limits<qsizetype>::max();
  for (double quality : {1.0, 0.9, 0.5, 0.1}) {
    const qsizetype size = valueOf(ImageEncoder::data(image, ImageFormat::jpeg, 1, quality)).size();
    EXPECT_LT(size, previous) << quality;
    previous = size;
  }
  // Out-of-range qualities are clamped, not passed to the codec as they are.
  EXPECT_EQ(valueOf(ImageEncoder::data(image, ImageFormat::jpeg, 1, 7)),
            valueOf(ImageEncoder::data(image, ImageFormat::jpeg, 1, 1)));
  EXPECT_EQ(valueOf(ImageEncoder::data(image, ImageFormat::jpeg, 1, -1)),
            valueOf(ImageEncoder::data(image, ImageFormat::jpeg, 1, 0)));
}

TEST(ImageEncoderJpegTest, laysTransparentAreasOverWhite) {
  // Left half fully transparent, right half red at half opacity.
  const QImage image =
      imageOf(32, 16, [](int x, int) { return x < 16 ? 0u : qPremultiply(qRgba(255, 0, 0, 128)); });
  const QImage read = decoded(valueOf(ImageEncoder::data(image, ImageFormat::jpeg, 1, 1)));
  ASSERT_EQ(read.size(), QSize(32, 16));
  EXPECT_FALSE(read.hasAlphaChannel());
  const QRgb clear = read.pixel(4, 8);
  EXPECT_GE(qRed(clear), 250);
  EXPECT_GE(qGreen(clear), 250);
  EXPECT_GE(qBlue(clear), 250);
  const QRgb pink = read.pixel(26, 8);
  EXPECT_GE(qRed(pink), 245);
  EXPECT_NEAR(qGreen(pink), 127, 6);
  EXPECT_NEAR(qBlue(pink), 127, 6);
}

// HEIC ------------------------------------------------------------------------------------

TEST(ImageEncoderHeicTest, roundTripKeepsTheSizeAndTheAlpha) {
  const struct { int width, height; } sizes[] = {{1, 1}, {2, 1}, {101, 51}, {64, 64}, {17, 300}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
    // Left of the middle opaque, right of it fully transparent; a single pixel is translucent.
    const int edge = (s.width + 1) / 2;
    const QRgb left = s.width == 1 ? qPremultiply(qRgba(40, 120, 200, 128)) : qRgb(40, 120, 200);
    const QImage image = imageOf(s.width, s.height, [&](int x, int) { return x < edge ? left : 0u; });
    const QImage read = decoded(valueOf(ImageEncoder::data(image, ImageFormat::heic, 1, 0.9)));
    ASSERT_EQ(read.size(), image.size());
    ASSERT_TRUE(read.hasAlphaChannel());
    EXPECT_NEAR(qAlpha(read.pixel(0, 0)), qAlpha(left), 4);
    // Colour is subsampled: next to a transparent (black) pixel it bleeds.
    if (s.width == 1 || edge > 8) {
      EXPECT_NEAR(qBlue(qUnpremultiply(read.pixel(0, 0))), 200, 12);
    }
    if (s.width > 1) {
      EXPECT_LE(qAlpha(read.pixel(s.width - 1, s.height - 1)), 5);
    }
  }
}

TEST(ImageEncoderHeicTest, isCloseToTheOriginalAndLeavesOutAnAlphaChannelNoPixelNeeds) {
  const QImage translucent = smoothImage(160, 90);
  EXPECT_LE(maxChannelDifference(decoded(valueOf(ImageEncoder::data(translucent, ImageFormat::heic, 1, 0.9))),
                                 translucent),
            24);
  QImage opaque = translucent;
  opaque.fill(qRgb(200, 100, 50));
  const QImage read = decoded(valueOf(ImageEncoder::data(opaque, ImageFormat::heic, 1, 0.9)));
  EXPECT_FALSE(read.hasAlphaChannel());
  EXPECT_LE(maxChannelDifference(read, opaque), 4);
}

TEST(ImageEncoderHeicTest, readsBackImagesTallerThanLibheifReadsByDefault) {
  // libheif's default limit is 32,768 pixels a side.
  QImage tall(64, 33000, QImage::Format_RGB32);
  tall.fill(qRgb(30, 60, 90));
  const QImage read = decoded(valueOf(ImageEncoder::data(tall, ImageFormat::heic, 1, 0.5)));
  EXPECT_EQ(read.size(), tall.size());
}

TEST(ImageEncoderHeicTest, recordsTheResolutionInExif) {
  QTemporaryDir dir;
  const struct {
    double scale;
    const char* resolution;
  } cases[] = {{0.5, "72"}, {1, "72"}, {1.5, "108"}, {2, "144"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const QString path = dir.filePath("capture.heic");
    writeFile(path, valueOf(ImageEncoder::data(photoImage(16, 16), ImageFormat::heic, c.scale, 0.9)));
    // ImageMagick reads the Exif block through its own parser.
    EXPECT_EQ(runTool("/usr/bin/identify", {"-format", "%x %y %U", path}),
              QByteArray(c.resolution) + " " + c.resolution + " PixelsPerInch");
  }
}

TEST(ImageEncoderHeicTest, lowerQualityMakesSmallerFiles) {
  const QImage image = photoImage(160, 90);
  EXPECT_LT(valueOf(ImageEncoder::data(image, ImageFormat::heic, 1, 0.2)).size(),
            valueOf(ImageEncoder::data(image, ImageFormat::heic, 1, 0.9)).size());
}

// Thumbnails ------------------------------------------------------------------------------

TEST(ImageEncoderThumbnailTest, isAJpegWhoseLongerSideIsAtMostTheLimit) {
  const struct {
    QSize image;
    int maxPixels;
    QSize thumbnail;
  } cases[] = {
      {{1040, 300}, 520, {520, 150}}, {{300, 1040}, 520, {150, 520}}, {{520, 100}, 520, {520, 100}},
      {{521, 521}, 520, {520, 520}},  {{100, 50}, 520, {100, 50}},    {{2000, 3}, 520, {520, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.image.width() << "x" << c.image.height());
    const QByteArray jpeg =
        valueOf(ImageEncoder::thumbnail(photoImage(c.image.width(), c.image.height()), c.maxPixels));
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8"));
    EXPECT_EQ(jfifDensity(jpeg), std::tuple(1, 72, 72));
    EXPECT_EQ(decoded(jpeg).size(), c.thumbnail);
  }
}

TEST(ImageEncoderThumbnailTest, anImageThatFitsIsEncodedUnchangedAtQualityPointEight) {
  const QImage image = photoImage(520, 200);
  EXPECT_EQ(valueOf(ImageEncoder::thumbnail(image, 520)),
            valueOf(ImageEncoder::data(image, ImageFormat::jpeg, 1, 0.8)));
}

// Loading and bad input -------------------------------------------------------------------

TEST(ImageEncoderLoadTest, readsEveryFormatByContentWhateverTheFileIsCalled) {
  QTemporaryDir dir;
  const QImage image = smoothImage(30, 20);
  const struct {
    ImageFormat format;
    const char* name;
    int tolerance;
  } cases[] = {
      {ImageFormat::png, "capture.png", 0},     {ImageFormat::png, "capture.jpg", 0},
      {ImageFormat::jpeg, "capture.heic", 255},  // no alpha: only the size is compared
      {ImageFormat::heic, "capture.heic", 24},  {ImageFormat::heic, "capture.png", 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(c.name);
    writeFile(path, valueOf(ImageEncoder::data(image, c.format, 1, 1)));
    const QImage loaded = valueOf(ImageEncoder::load(path));
    ASSERT_EQ(loaded.size(), image.size());
    EXPECT_EQ(loaded.format(),
              c.format == ImageFormat::jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(loaded.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_LE(maxChannelDifference(loaded, image), c.tolerance);
  }
}

TEST(ImageEncoderLoadTest, loadsImagesLargerThanQtsDefaultReaderLimit) {
  // 3000 x 12000 RGBA is 144 MB, beyond Qt's default 128 MB.
  QImage tall(3000, 12000, QImage::Format_RGB32);
  ASSERT_FALSE(tall.isNull());
  tall.fill(qRgb(10, 20, 30));
  tall.setPixel(2999, 11999, qRgb(250, 0, 0));
  QTemporaryDir dir;
  const QString path = dir.filePath("tall.png");
  writeFile(path, valueOf(ImageEncoder::data(tall, ImageFormat::png, 2, 0.9)));
  tall = QImage();
  const QImage loaded = valueOf(ImageEncoder::load(path));
  ASSERT_EQ(loaded.size(), QSize(3000, 12000));
  EXPECT_EQ(loaded.pixel(2999, 11999), qRgb(250, 0, 0));
}

QByteArray fixtureBytes(const char* relativePath) {
  QFile file(tovi::test::sourceDir() + QLatin1Char('/') + QLatin1String(relativePath));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ImageEncoderLoadTest, badInputIsCannotDecode) {
  QTemporaryDir dir;
  const QImage image = photoImage(90, 60);
  const QByteArray png = valueOf(ImageEncoder::data(image, ImageFormat::png, 1, 0.9));
  const QByteArray jpeg = valueOf(ImageEncoder::data(image, ImageFormat::jpeg, 1, 0.9));
  const QByteArray heic = valueOf(ImageEncoder::data(image, ImageFormat::heic, 1, 0.9));
  std::mt19937 random(11);
  QByteArray noise(4096, Qt::Uninitialized);
  for (char& byte : noise) byte = char(random());
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty.png", {}},
      {"text.png", "This is not an image.\n"},
      {"noise.jpg", noise},
      {"signature-only.png", png.left(8)},
      {"truncated.png", png.left(png.size() / 2)},
      {"header-only.jpg", jpeg.left(200)},
      {"truncated.heic", heic.left(heic.size() / 2)},
      {"heic-box-only.heic", heic.left(40)},
      // A kilobyte whose grid of tiles claims 22857 x 39681 pixels while its stated size
      // is small: beyond the readers' allocation limit, so refused before anything is
      // decoded (a fuzzer found it).
      {"grid-claiming-gigabytes.heic",
       fixtureBytes("Tests/fuzz/corpus/image/heic-grid-claiming-gigabytes.heic")},
      // A grid of 64 x 64 tiles whose coded pictures claim 32768 x 32768 pixels each: the
      // decoder would allocate them (as in a file a fuzzer found).
      {"tiles-claiming-gigabytes.heic",
       fixtureBytes("Tests/fuzz/corpus/image/heic-tiles-claiming-gigabytes.heic")},
      // The same grid, its location read past index fields that a version-1 location box
      // declares and libheif does not read (a fuzzer found it).
      {"grid-behind-version-1-index-fields.heic",
       fixtureBytes("Tests/fuzz/corpus/image/heic-grid-behind-version-1-index-fields.heic")},
      // The same grid in a second "meta" box, the one libheif reads (a fuzzer found it).
      {"grid-in-a-second-meta-box.heic",
       fixtureBytes("Tests/fuzz/corpus/image/heic-grid-in-a-second-meta-box.heic")},
      // The same grid behind location fields nine bytes wide, which no standard reader
      // reads the same way (a fuzzer found it).
      {"location-fields-of-nine-bytes.heic",
       fixtureBytes("Tests/fuzz/corpus/image/heic-location-fields-of-nine-bytes.heic")},
      // The same file with its primary grid an overlay of 30000 x 30000, the canvas
      // libheif allocates and fills before it reads a tile (a fuzzer found one).
      {"overlay-claiming-gigabytes.heic",
       fixtureBytes("Tests/fuzz/corpus/image/heic-overlay-claiming-gigabytes.heic")},
      // An overlay of 8 x 6 made of the file's Exif item: libheif asserts on an image made
      // of anything but images (a fuzzer found it).
      {"overlay-of-the-exif-item.heic",
       fixtureBytes("Tests/fuzz/corpus/image/heic-overlay-of-the-exif-item.heic")},
      // An overlay of 12405 x 12288 over one tile of 8 x 6: within the memory bound, but
      // libheif took seconds to fill it (a fuzzer found it).
      {"overlay-far-larger-than-its-tile.heic",
       fixtureBytes("Tests/fuzz/corpus/image/heic-overlay-far-larger-than-its-tile.heic")},
      // A derivation whose stated size is 1038 bytes, read by libheif field by field as an
      // overlay of the Exif item (a fuzzer found it).
      {"reference-read-past-its-stated-size.heic",
       fixtureBytes("Tests/fuzz/corpus/image/heic-reference-read-past-its-stated-size.heic")},
      // An overlay whose tile libheif pastes past the end of its canvas (a fuzzer found
      // it): no overlay is decoded.
      {"overlay-pasted-past-its-canvas.heic",
       fixtureBytes("Tests/fuzz/corpus/image/heic-overlay-pasted-past-its-canvas.heic")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf(ImageEncoder::decode(c.bytes)), ImageEncoderError::cannotDecode);
    const QString path = dir.filePath(c.name);
    writeFile(path, c.bytes);
    EXPECT_EQ(errorOf(ImageEncoder::load(path)), ImageEncoderError::cannotDecode);
  }
  EXPECT_EQ(errorOf(ImageEncoder::load(dir.filePath("missing.png"))), ImageEncoderError::cannotDecode);
  EXPECT_EQ(errorOf(ImageEncoder::load(dir.path())), ImageEncoderError::cannotDecode);
}

TEST(ImageEncoderTiffTest, keepsEveryPixelTheAlphaWhereNeededAndTheResolution) {
  const struct {
    const char* name;
    QImage image;
    double scale;
    bool alpha;
    int dotsPerMeter;
  } cases[] = {
      {"opaque", photoImage(37, 23), 2, false, 5669},
      {"translucent", translucentImage(61, 29), 1, true, 2835},
      {"below scale 1", photoImage(5, 5), 0.5, false, 2835},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage read = QImage::fromData(valueOf(ImageEncoder::tiffData(c.image, c.scale)), "tiff");
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.hasAlphaChannel(), c.alpha);
    EXPECT_EQ(maxChannelDifference(read, c.image), 0);
    EXPECT_NEAR(read.dotsPerMeterX(), c.dotsPerMeter, 1);
    EXPECT_NEAR(read.dotsPerMeterY(), c.dotsPerMeter, 1);
  }
  EXPECT_EQ(errorOf(ImageEncoder::tiffData(QImage(), 1)), ImageEncoderError::cannotFinalize);
}

TEST(ImageEncoderTest, anImageWithoutPixelsIsAnErrorInEveryFormat) {
  const QImage none;
  EXPECT_EQ(errorOf(ImageEncoder::data(none, ImageFormat::png, 1, 0.9)), ImageEncoderError::cannotFinalize);
  EXPECT_EQ(errorOf(ImageEncoder::data(none, ImageFormat::jpeg, 1, 0.9)), ImageEncoderError::cannotFinalize);
  EXPECT_EQ(errorOf(ImageEncoder::data(none, ImageFormat::heic, 1, 0.9)), ImageEncoderError::cannotFinalize);
  EXPECT_EQ(errorOf(ImageEncoder::data(none, ImageFormat::pdf, 1, 0.9)), ImageEncoderError::cannotCreatePDF);
  EXPECT_EQ(errorOf(ImageEncoder::thumbnail(none, 520)), ImageEncoderError::cannotFinalize);
}

TEST(ImageEncoderTest, encodesTheSameOnSeveralThreadsAtOnce) {
  const QImage image = translucentImage(150, 300);
  const ImageFormat formats[] = {ImageFormat::png, ImageFormat::jpeg, ImageFormat::heic, ImageFormat::pdf};
  std::map<ImageFormat, QByteArray> alone;
  for (ImageFormat format : formats) alone[format] = valueOf(ImageEncoder::data(image, format, 2, 0.9));
  std::vector<std::map<ImageFormat, QByteArray>> together(4);
  std::vector<QImage> read(together.size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < together.size(); ++t) {
      threads.emplace_back([&, t] {
        for (ImageFormat format : formats) {
          const auto result = ImageEncoder::data(image, format, 2, 0.9);
          if (result) together[t][format] = result.value();
        }
        const auto result = ImageEncoder::decode(alone.at(ImageFormat::png));
        if (result) read[t] = result.value();
      });
    }
  }
  for (std::size_t t = 0; t < together.size(); ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(together[t][ImageFormat::png], alone[ImageFormat::png]);
    EXPECT_EQ(together[t][ImageFormat::jpeg], alone[ImageFormat::jpeg]);
    EXPECT_EQ(decoded(together[t][ImageFormat::heic]).size(), image.size());
    EXPECT_TRUE(together[t][ImageFormat::pdf].startsWith("%PDF-"));
    EXPECT_EQ(maxChannelDifference(read[t], image), 0);
  }
}

// The ids of this process's threads that the PNG encoder keeps.
QSet<QString> encoderThreads() {
  QSet<QString> found;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile name(tasks.filePath(id + QStringLiteral("/comm")));
    if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "PNG encoder") found << id;
  }
  return found;
}

// A capture's encode runs on threads kept from the encode before: it neither waits for
// threads to start nor faults in their stacks again.
TEST(ImageEncoderPngTest, encodesOnThreadsKeptFromOneEncodeToTheNext) {
  if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "on one processor an encode runs on its caller alone";
  const QImage image = photoImage(600, 1200);
  const QByteArray first = valueOf(ImageEncoder::data(image, ImageFormat::png, 1, 0.9));
  const QSet<QString> kept = encoderThreads();
  EXPECT_FALSE(kept.isEmpty()) << "the encode's threads ended with it";
  for (int again = 0; again < 5; ++again) {
    EXPECT_EQ(valueOf(ImageEncoder::data(image, ImageFormat::png, 1, 0.9)), first);
    EXPECT_TRUE(encoderThreads().contains(kept)) << "a thread of an earlier encode ended";
  }
}

// Writing ---------------------------------------------------------------------------------

TEST(ImageEncoderWriteTest, replacesTheFileOnlyWithACompleteEncoding) {
  QTemporaryDir dir;
  const QString path = dir.filePath("capture.png");
  writeFile(path, "old contents");
  EXPECT_EQ(ImageEncoder::write(coordinateImage(20, 10), path, ImageFormat::png, 2), std::nullopt);
  const QImage written = valueOf(ImageEncoder::load(path));
  EXPECT_EQ(written.size(), QSize(20, 10));
  EXPECT_NEAR(written.dotsPerMeterX(), 5669, 1);

  // A failed encoding leaves the file as it was.
  writeFile(path, "old contents");
  const auto failed = ImageEncoder::write(QImage(), path, ImageFormat::jpeg, 1);
  EXPECT_EQ(failed, ImageEncoder::WriteError(ImageEncoderError::cannotFinalize));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "old contents");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"capture.png"})
      << "no temporary file is left";
}

TEST(ImageEncoderWriteTest, aFolderThatCannotBeWrittenIsAFileError) {
  QTemporaryDir dir;
  writeFile(dir.filePath("file"), "a file where a folder is expected");
  const auto failed =
      ImageEncoder::write(coordinateImage(4, 4), dir.filePath("file/capture.png"), ImageFormat::png, 1);
  EXPECT_EQ(failed, ImageEncoder::WriteError(std::make_error_code(std::errc::not_a_directory)));
}

}  // namespace
