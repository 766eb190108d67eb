#include "ToviKit/Text/BarcodeReader.h"

#include "TextRecognizerFixtures.h"

#include <QPainter>
#include <QSet>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

namespace tovi {
namespace {

QImage whiteGrey(QSize size) {
  QImage image(size, QImage::Format_Grayscale8);
  image.fill(255);
  return image;
}

QImage greyOf(const QImage& image) { return image.convertToFormat(QImage::Format_Grayscale8); }

// A linear barcode from ZXing's writer, as a grey image.
QImage linearCode(ZXing::BarcodeFormat format, const std::string& contents, QSize size) {
  const ZXing::BitMatrix matrix =
      ZXing::MultiFormatWriter(format).setMargin(20).encode(contents, size.width(), size.height());
  QImage code(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
  for (int y = 0; y < matrix.height(); ++y) {
    for (int x = 0; x < matrix.width(); ++x) code.scanLine(y)[x] = matrix.get(x, y) ? 0 : 255;
  }
  return code;
}

TEST(BarcodeReader, ReadsQrCodesAndLinearCodes) {
  QImage image = whiteGrey({700, 260}).convertToFormat(QImage::Format_RGB32);
  test::drawQrCode(image, QStringLiteral("Grüße aus Köln"), {10, 10}, 200);
  QPainter(&image).drawImage(QPoint(260, 60), linearCode(ZXing::BarcodeFormat::Code128, "TOVI-128", {400, 120}));
  const auto codes = BarcodeReader::read(greyOf(image));
  ASSERT_TRUE(codes);
  EXPECT_EQ(QSet<QString>(codes->begin(), codes->end()),
            (QSet<QString>{QStringLiteral("Grüße aus Köln"), QStringLiteral("TOVI-128")}));
}

TEST(BarcodeReader, FindsNothingOnAPlainOrTinyImage) {
  for (const QSize size : {QSize(1, 1), QSize(300, 200)}) {
    const auto codes = BarcodeReader::read(whiteGrey(size));
    ASSERT_TRUE(codes);
    EXPECT_TRUE(codes->isEmpty());
  }
}

TEST(BarcodeReader, SkipsBinaryPayloads) {
  // Control bytes make the content binary: it has no text to give.
  const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                      .setEncoding(ZXing::CharacterSet::BINARY)
                                      .setMargin(4)
                                      .encode(std::wstring(L"\x01\x02\x03\xff\x80\x7f"), 200, 200);
  QImage image = whiteGrey({200, 200});
  for (int y = 0; y < matrix.height(); ++y) {
    for (int x = 0; x < matrix.width(); ++x) image.scanLine(y)[x] = matrix.get(x, y) ? 0 : 255;
  }
  const auto codes = BarcodeReader::read(image);
  ASSERT_TRUE(codes);
  EXPECT_TRUE(codes->isEmpty()) << codes->join(',').toStdString();
}

TEST(BarcodeReader, RefusesImagesItWouldHaveToConvert) {
  QImage colour(50, 50, QImage::Format_RGB32);
  colour.fill(Qt::white);
  for (const QImage& image : {QImage(), colour}) {
    const auto codes = BarcodeReader::read(image);
    ASSERT_FALSE(codes);
    EXPECT_EQ(codes.error(), RecognitionError::invalidImage);
  }
}

}  // namespace
}  // namespace tovi
