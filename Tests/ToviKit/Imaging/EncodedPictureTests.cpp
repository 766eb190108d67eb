// A picture's encodings are made once and shared, and its pixels survive being let go.
#include "ImageEncoderChecks.h"
#include "ImageFixtures.h"
#include "ToviKit/Imaging/EncodedPicture.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <gtest/gtest.h>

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
  // A later format is made from the same pixels.
  EXPECT_EQ(valueOf(picture.bytes(ImageFormat::pdf)),
            valueOf(ImageEncoder::data(sample(), ImageFormat::pdf, 1, 0.9)));
}

TEST(EncodedPicture, ANullPictureHasNoEncodings) {
  EncodedPicture picture(QImage(), 1);
  EXPECT_TRUE(picture.isNull());
  EXPECT_TRUE(test::errorOf(picture.bytes(ImageFormat::png)));
  EXPECT_TRUE(picture.picture().isNull());
}

}  // namespace
}  // namespace tovi
