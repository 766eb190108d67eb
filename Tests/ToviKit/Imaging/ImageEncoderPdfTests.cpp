// The PDF pages are read back with poppler's tools, an implementation independent of ours.
#include "ImageEncoderChecks.h"
#include "ImageFixtures.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

using tovi::ImageFormat;
using tovi::test::imageOf;
using tovi::test::maxChannelDifference;
using tovi::test::runTool;
using tovi::test::valueOf;
using tovi::test::writeFile;
namespace ImageEncoder = tovi::ImageEncoder;

namespace {

class ImageEncoderPdfTest : public testing::Test {
 protected:
  // Writes the PDF of `image` to a file and returns its path.
  QString pdfOf(const QImage& image, double scale) {
    const QString path = dir_.filePath(QStringLiteral("page%1.pdf").arg(++count_));
    writeFile(path, valueOf(ImageEncoder::data(image, ImageFormat::pdf, scale, 0.9)));
    return path;
  }

  // The page rendered at `dotsPerInch` over white. Poppler smooths images as it draws them:
  // only close to the pixels.
  QImage rendered(const QString& pdf, double dotsPerInch) {
    const QString prefix = dir_.filePath("rendered");
    runTool("pdftoppm", {"-r", QString::number(dotsPerInch), "-png", "-singlefile", pdf, prefix});
    return QImage(prefix + ".png");
  }

  // The images embedded in the PDF as they are stored, in order (a soft mask is one of
  // them, in grey).
  std::vector<QImage> extracted(const QString& pdf) {
    const QString folder = dir_.filePath(QStringLiteral("extracted%1").arg(++count_));
    QDir().mkpath(folder);
    runTool("pdfimages", {"-png", pdf, folder + "/image"});
    std::vector<QImage> images;
    for (const QString& name : QDir(folder).entryList({"*.png"}, QDir::Files, QDir::Name))
      images.push_back(QImage(folder + "/" + name));
    return images;
  }

  QTemporaryDir dir_;
  int count_ = 0;
};

// A value of pdfinfo's output, such as "Pages" or "MediaBox".
QString infoField(const QString& pdf, const QString& field) {
  const QString info = QString::fromUtf8(runTool("pdfinfo", {"-box", pdf}));
  const QRegularExpressionMatch match =
      QRegularExpression("^" + QRegularExpression::escape(field) + ":\\s*(.*)$",
                         QRegularExpression::MultilineOption)
          .match(info);
  return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// The rows of `pdfimages -list` after its two header lines, split into columns.
std::vector<QStringList> embeddedImages(const QString& pdf) {
  std::vector<QStringList> rows;
  const QStringList lines =
      QString::fromUtf8(runTool("pdfimages", {"-list", pdf})).split('\n', Qt::SkipEmptyParts);
  for (qsizetype i = 2; i < lines.size(); ++i) rows.push_back(lines[i].split(' ', Qt::SkipEmptyParts));
  return rows;
}

QImage opaquePattern(int width, int height) {
  return imageOf(width, height,
                 [](int x, int y) { return qRgb((x * 7) % 256, (y * 13) % 256, (x + y) % 256); });
}

TEST_F(ImageEncoderPdfTest, onePageWhoseMediaBoxIsThePixelSizeOverTheScaleExactly) {
  const struct {
    int width, height;
    double scale;
    const char* mediaBox;
  } cases[] = {
      {1000, 500, 2, "0.00     0.00   500.00   250.00"}, {1001, 500, 2, "0.00     0.00   500.50   250.00"},
      {7, 3, 1, "0.00     0.00     7.00     3.00"},      {7, 3, 0.5, "0.00     0.00     7.00     3.00"},
      {1441, 901, 4, "0.00     0.00   360.25   225.25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.scale);
    const QString pdf = pdfOf(opaquePattern(c.width, c.height), c.scale);
    EXPECT_EQ(infoField(pdf, "Pages"), "1");
    EXPECT_EQ(infoField(pdf, "MediaBox"), c.mediaBox);
  }
}

TEST_F(ImageEncoderPdfTest, holdsThePixelsLosslessly) {
  const QImage image = opaquePattern(101, 51);
  const QString pdf = pdfOf(image, 2);
  const std::vector<QStringList> images = embeddedImages(pdf);
  ASSERT_EQ(images.size(), 1u);
  // Columns: page num type width height color comp bpc enc ...
  EXPECT_EQ(images[0][2], "image");
  EXPECT_EQ(images[0][3], "101");
  EXPECT_EQ(images[0][4], "51");
  EXPECT_EQ(images[0][8], "image") << "Flate, not JPEG";
  const std::vector<QImage> stored = extracted(pdf);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(maxChannelDifference(stored[0], image), 0);
}

TEST_F(ImageEncoderPdfTest, keepsAlphaAsASoftMask) {
  QImage image(40, 20, QImage::Format_ARGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      image.setPixel(x, y, qRgba((x * 6) % 256, (y * 12) % 256, 90, x < 10 ? 0 : (x * 6) % 256));
  const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QString pdf = pdfOf(premultiplied, 1);
  const std::vector<QStringList> images = embeddedImages(pdf);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0][2], "image");
  EXPECT_EQ(images[1][2], "smask");
  for (const QStringList& row : images) EXPECT_NE(row[8], "jpeg");

  const std::vector<QImage> stored = extracted(pdf);
  ASSERT_EQ(stored.size(), 2u);
  ASSERT_EQ(stored[0].size(), image.size());
  ASSERT_EQ(stored[1].size(), image.size());
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      const QRgb expected = image.pixel(x, y);
      ASSERT_EQ(qGray(stored[1].pixel(x, y)), qAlpha(expected));
      // The colour is kept as exactly as premultiplied pixels allow.
      if (qAlpha(expected) >= 128) {
        const QRgb colour = stored[0].pixel(x, y);
        ASSERT_NEAR(qRed(colour), qRed(expected), 1);
        ASSERT_NEAR(qGreen(colour), qGreen(expected), 1);
        ASSERT_NEAR(qBlue(colour), qBlue(expected), 1);
      }
    }
  }
}

TEST_F(ImageEncoderPdfTest, imagesTallerThanOneEmbeddedImageCanBeAreStackedWithoutASeam) {
  // Taller than the 32,767 rows one embedded image can have here.
  const QImage image = imageOf(3, 33000, [](int x, int y) { return qRgb(y % 256, (y / 256) % 256, x * 80); });
  const QString pdf = pdfOf(image, 1);
  EXPECT_EQ(infoField(pdf, "Pages"), "1");
  EXPECT_EQ(infoField(pdf, "MediaBox"), "0.00     0.00     3.00 33000.00");
  const std::vector<QImage> stored = extracted(pdf);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(maxChannelDifference(stored[0], image.copy(0, 0, 3, 32767)), 0);
  EXPECT_EQ(maxChannelDifference(stored[1], image.copy(0, 32767, 3, 233)), 0);
  // No gap where they meet: every rendered row near it keeps the image's colour.
  const QImage page = rendered(pdf, 72);
  ASSERT_EQ(page.size(), image.size());
  for (int y = 32760; y < 32775; ++y) {
    SCOPED_TRACE(y);
    EXPECT_NEAR(qRed(page.pixel(0, y)), qRed(image.pixel(0, y)), 2);
    EXPECT_NEAR(qGreen(page.pixel(0, y)), qGreen(image.pixel(0, y)), 1);
  }
}

}  // namespace
