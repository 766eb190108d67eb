// Grabbed pictures' memory: what one picture leaves behind serves the next, until let go.
#include "Platform/PictureMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace tovi {
namespace {

// Whether `image` is on memory a filled picture left behind: new memory reads as zeros.
bool holdsTheLastPicture(const QImage& image) {
  return image.pixel(image.width() - 1, image.height() - 1) == 0xFFABCDEF;
}

QImage filled(PictureMemory& memory, int width, int height) {
  QImage image = memory.picture(width, height, QImage::Format_RGB32);
  image.fill(0xFFABCDEF);
  return image;
}

TEST(PictureMemory, APictureThatGoesLeavesItsMemoryToTheNextThatFits) {
  PictureMemory memory;
  filled(memory, 640, 480);
  const QImage smaller = memory.picture(320, 200, QImage::Format_ARGB32_Premultiplied);
  ASSERT_FALSE(smaller.isNull());
  EXPECT_EQ(smaller.size(), QSize(320, 200));
  EXPECT_EQ(smaller.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(smaller.bytesPerLine(), 320 * 4);
  EXPECT_TRUE(holdsTheLastPicture(smaller));
  // The kept memory is in use: the next picture has new memory.
  EXPECT_FALSE(holdsTheLastPicture(memory.picture(320, 200, QImage::Format_RGB32)));
}

TEST(PictureMemory, ALargerPictureHasNewMemoryAndTheLargerBlockIsKept) {
  PictureMemory memory;
  filled(memory, 100, 100);
  EXPECT_FALSE(holdsTheLastPicture(memory.picture(200, 100, QImage::Format_RGB32)));
  {
    const QImage small = filled(memory, 10, 10);
    const QImage large = filled(memory, 300, 300);
  }
  EXPECT_TRUE(holdsTheLastPicture(memory.picture(300, 300, QImage::Format_RGB32)));
}

TEST(PictureMemory, OnceLetGoNothingIsKeptUntilTheNextPicture) {
  PictureMemory memory;
  filled(memory, 64, 64);
  memory.releaseSpare();
  EXPECT_FALSE(holdsTheLastPicture(memory.picture(64, 64, QImage::Format_RGB32)));

  QImage late = filled(memory, 64, 64);
  memory.releaseSpare();
  late = QImage();  // goes while nothing is kept
  EXPECT_FALSE(holdsTheLastPicture(memory.picture(64, 64, QImage::Format_RGB32)));
}

TEST(PictureMemory, PicturesMayGoOnAnotherThreadAndAfterTheirMemory) {
  QImage outliving;
  {
    PictureMemory memory;
    QImage elsewhere = filled(memory, 64, 64);
    std::thread([picture = std::move(elsewhere)]() mutable { picture = QImage(); }).join();
    EXPECT_TRUE(holdsTheLastPicture(memory.picture(64, 64, QImage::Format_RGB32)));
    outliving = filled(memory, 32, 32);
  }
  EXPECT_EQ(outliving.pixel(31, 31), 0xFFABCDEFu);
}

TEST(PictureMemory, NewMemoryStartsOnAHugePageBoundaryAndHoldsEveryRow) {
  PictureMemory memory;
  // Huge pages are two megabytes; a start between them would leave every one of them split.
  QImage image = memory.picture(1001, 1003, QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.constBits()) % (std::uintptr_t(2) << 20), 0u);
  image.fill(0xFF102030);
  EXPECT_EQ(image.pixel(1000, 1002), 0xFF102030u);
}

TEST(PictureMemory, NoPixelsIsANullPicture) {
  PictureMemory memory;
  EXPECT_TRUE(memory.picture(0, 10, QImage::Format_RGB32).isNull());
}

}  // namespace
}  // namespace tovi
