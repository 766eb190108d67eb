// A picture's encodings are made once and shared, and its pixels survive being let go.
#include "ImageEncoderChecks.h"
#include "ImageFixtures.h"
#include "ToviKit/Imaging/EncodedPicture.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace tovi {
namespace {

using test::imageOf;
using test::maxChannelDifference;
using test::valueOf;

// Translucent, so that the PNG keeps alpha and premultiplication is exercised.
QImage sample() {
  return imageOf(37, 300,
                 [](int x, int y) { return qPremultiply(qRgba(x * 7, y, (x * y) % 256, (x + y) % 256)); });
}

// A PDF with its creation date blanked out.
QByteArray withoutCreationDate(QByteArray pdf) {
  static const QRegularExpression date(QStringLiteral(R"(/CreationDate \(D:[0-9A-Z'+-]*\))"));
  const QString blanked = QString::fromLatin1(pdf).replace(date, QStringLiteral("/CreationDate ()"));
  EXPECT_NE(blanked.size(), pdf.size()) << "no creation date";
  return blanked.toLatin1();
}

TEST(EncodedPicture, EachFormatIsEncodedOnceAndServedAsTheSameBytes) {
  EncodedPicture picture(sample(), 2);
  for (const ImageFormat format : {ImageFormat::png, ImageFormat::jpeg}) {
    SCOPED_TRACE(int(format));
    const QByteArray first = valueOf(picture.bytes(format));
    const QByteArray again = valueOf(picture.bytes(format));
    EXPECT_EQ(again.constData(), first.constData()) << "one buffer, not a second encode";
    EXPECT_EQ(first, valueOf(ImageEncoder::data(sample(), format, 2, 0.9))) << "what the encoder makes";
  }
}

TEST(EncodedPicture, ThePixelsComeBackAfterAPngOfThemExists) {
  EncodedPicture picture(sample(), 1);
  ASSERT_EQ(maxChannelDifference(picture.picture(), sample()), 0);
  valueOf(picture.bytes(ImageFormat::png));
  EXPECT_EQ(maxChannelDifference(picture.picture(), sample()), 0);
  // A later format is made from the same pixels: the same document, but for the second
  // it was made in.
  EXPECT_EQ(withoutCreationDate(valueOf(picture.bytes(ImageFormat::pdf))),
            withoutCreationDate(valueOf(ImageEncoder::data(sample(), ImageFormat::pdf, 1, 0.9))));
}

TEST(EncodedPicture, ANullPictureHasNoEncodings) {
  EncodedPicture picture(QImage(), 1);
  EXPECT_TRUE(picture.isNull());
  EXPECT_TRUE(test::errorOf(picture.bytes(ImageFormat::png)));
  EXPECT_TRUE(picture.picture().isNull());
}

}  // namespace
}  // namespace tovi
