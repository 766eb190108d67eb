// The save self-check's test picture: its size, its light grey ground and its two texts,
// read back where they were put.
#include "Tovi/SelfCheck/TestPicture.h"

#include "ToviKit/Text/TextRecognizer.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(TestPicture, IsLightGreyWithATitleAndABodyLine) {
  const std::optional<QImage> picture = TestPicture::make();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), QSize(640, 240));
  // Grey 0.96, opaque, in every corner and below the texts.
  for (const QPoint p : {QPoint(0, 0), QPoint(639, 0), QPoint(0, 239), QPoint(639, 239), QPoint(320, 200)})
    EXPECT_EQ(picture->pixel(p), qRgba(245, 245, 245, 255)) << p.x() << "," << p.y();

  const auto outcome = TextRecognizer::recognizeSynchronously(*picture, false, {}, false);
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->lines.size(), 2u) << outcome->text().toStdString();
  const TextRecognizer::Line& title = outcome->lines[0];
  const TextRecognizer::Line& body = outcome->lines[1];
  EXPECT_EQ(title.text, QStringLiteral("Rental Agreement"));
  EXPECT_EQ(body.text, QStringLiteral("The tenant pays the rent on the first day of each month."));
  // Each text's ink starts just right of and below its top-left corner: the title's at
  // (20, 20) in 40-pixel type, the body's at (20, 110) in 16-pixel type.
  EXPECT_GE(title.box.minX(), 20);
  EXPECT_LT(title.box.minX(), 26);
  EXPECT_GE(title.box.minY(), 20);
  EXPECT_LT(title.box.minY(), 20 + 40 / 2);
  EXPECT_GE(body.box.minX(), 20);
  EXPECT_LT(body.box.minX(), 24);
  EXPECT_GE(body.box.minY(), 110);
  EXPECT_LT(body.box.minY(), 110 + 16 / 2);
  // The title's capitals are far taller than the body's.
  EXPECT_GT(title.box.height(), 2 * body.box.height());
}

}  // namespace
}  // namespace tovi
