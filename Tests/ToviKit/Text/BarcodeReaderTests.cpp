#include "ToviKit/Text/BarcodeReader.h"

#include "TextRecognizerFixtures.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>
#include <QPainter>
#include <QSet>

namespace tovi {
namespace {

QImage whiteGrey(QSize size) {
  QImage image(size, QImage::Format_Grayscale8);
  image.fill(255);
  return image;
}

QImage greyOf(const QImage& image) { return image.convertToFormat(QImage::Format_Grayscale8); }

TEST(BarcodeReader, ReadsQrCodesAndLinearCodes) {
  QImage image = whiteGrey({700, 260}).convertToFormat(QImage::Format_RGB32);
  test::drawQrCode(image, QStringLiteral("Grüße aus Köln"), {10, 10}, 200);
  const auto code128 = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128)
                           .setMargin(20)
                           .encode(std::string("TOVI-128"), 400, 120);
  QPainter(&image).drawImage(QPoint(260, 60), test::matrixImage(code128));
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
  const auto codes = BarcodeReader::read(test::matrixImage(matrix));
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
