#include "Tovi/Snapshot/DemoContent.h"

#include "ToviKit/Model/RGBA.h"
#include "ToviKit/Video/SyntheticVideo.h"
#include "ToviKit/Video/VideoPoster.h"

#include <QColor>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tovi {
namespace {

bool allWhite(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white)) return false;
  return true;
}

// White under a palette colour at alpha 0.25.
void expectBlock(const QImage& page, QPoint at, std::size_t paletteIndex) {
  const RGBA c = RGBA::palette()[paletteIndex];
  const QColor seen = page.pixelColor(at);
  const auto over = [](double channel) { return int(std::lround(255 * (0.75 + 0.25 * channel))); };
  EXPECT_NEAR(seen.red(), over(c.red), 2) << at.y();
  EXPECT_NEAR(seen.green(), over(c.green), 2) << at.y();
  EXPECT_NEAR(seen.blue(), over(c.blue), 2) << at.y();
}

TEST(DemoContentDesktop, HasTheSameWindowFramesInPointsAtEveryScale) {
  const DemoContent::Desktop one = DemoContent::desktop({1000, 800}, 1);
  const DemoContent::Desktop two = DemoContent::desktop({1000, 800}, 2);
  EXPECT_EQ(one.image.size(), QSize(1000, 800));
  EXPECT_EQ(two.image.size(), QSize(2000, 1600));
  for (const DemoContent::Desktop* d : {&one, &two}) {
    EXPECT_EQ(d->mailWindow, Rect(80, 120, 560, 496));
    EXPECT_EQ(d->notesWindow, Rect(520, 90, 380, 400));
  }
  // The same drawing at twice the pixels: the mail's body is white and its title bar
  // grey where the notes window lies under it, at both scales.
  for (const auto& [desktop, k] : {std::pair{&one, 1}, std::pair{&two, 2}}) {
    EXPECT_EQ(desktop->image.pixelColor(600 * k, 500 * k), QColor(Qt::white));
    EXPECT_NEAR(desktop->image.pixelColor(600 * k, 125 * k).red(), 242, 2);
  }
  // The mail window lies over the notes window: the notes title bar is hidden there.
  EXPECT_EQ(one.image.pixelColor(620, 300), QColor(Qt::white));
}

TEST(DemoContentLongPage, StaysWhiteWhenNoRowFits) {
  EXPECT_TRUE(allWhite(DemoContent::longPage(300, 100, 1)));
  EXPECT_TRUE(allWhite(DemoContent::longPage(600, 200, 2)));
  EXPECT_FALSE(allWhite(DemoContent::longPage(300, 101, 1)));
}

TEST(DemoContentLongPage, CountsItsWordsThroughTheVocabulary) {
  EXPECT_EQ(DemoContent::longPageLine(0),
            QStringLiteral("Capture The Text Window Private Can It This Later Keep With Every"));
  EXPECT_EQ(DemoContent::longPageLine(1),
            QStringLiteral("Share On Search Fast Mac Capture The Text Window Private Can It"));
}

TEST(DemoContentLongPage, PutsTheBlocksOfRowsThreeAndTenWhereTheRowsFallAtEachScale) {
  for (const int s : {1, 2}) {
    const QImage page = DemoContent::longPage(900 * s, 2400 * s, s);
    // Row 3's block spans y 180...300 and row 10's (after a heading) 630...750, in points.
    expectBlock(page, QPoint(450 * s, 240 * s), 3);
    expectBlock(page, QPoint(450 * s, 690 * s), 4);
    EXPECT_EQ(page.pixelColor(450 * s, 175 * s), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(20 * s, 240 * s), QColor(Qt::white));
  }
}

TEST(DemoContentLines, HoldASampleOfEachKindOfData) {
  const QStringList lines = DemoContent::lines();
  ASSERT_EQ(lines.size(), 7);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("From: ")));
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("@example.com>")));
  EXPECT_EQ(lines[4], QStringLiteral("Invoice INV-2048 for the Atlas launch: 1,250.00 EUR"));
}

TEST(DemoContentRecording, GlidesThePointerUpwardInTheFramesOwnSpace) {
  // Laid out upward from the bottom of an 800 pixel frame: the tip at (300, 500) is 300
  // pixels from the top, the other corners below it.
  EXPECT_EQ(DemoContent::pointer(0, 800), QPolygonF({{300, 300}, {300, 326}, {318, 318}}));
  EXPECT_EQ(DemoContent::pointer(60, 800), QPolygonF({{550, 400}, {550, 426}, {568, 418}}));
  EXPECT_EQ(DemoContent::pointer(120, 1000), QPolygonF({{800, 700}, {800, 726}, {818, 718}}));
}

TEST(DemoContentRecording, IsFourSecondsOfTheDesktopWithSoundAndThePointer) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("demo.mp4"));
  ASSERT_TRUE(DemoContent::recording(path, DemoContent::desktop({1600, 1000}, 1).image).result());
  const auto facts = SyntheticVideo::inspect(path).result();
  ASSERT_TRUE(facts);
  EXPECT_NEAR(facts->duration, 4.0, 0.05);
  EXPECT_EQ(facts->size, Size(1280, 800));
  EXPECT_TRUE(facts->hasAudio);

  const std::optional<QImage> first = VideoPoster::frame(path, 0, 1280).result();
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), QSize(1280, 800));
  // Inside the pointer near its tip: dark; where it would lie drawn downward: the desktop.
  EXPECT_LT(QColor(first->pixel(303, 316)).value(), 60);
  EXPECT_GT(QColor(first->pixel(303, 485)).value(), 100);
  // The desktop stretched from 1600 × 1000: the mail window's white body at (600, 500)
  // points lies at (480, 400).
  EXPECT_GT(QColor(first->pixel(480, 400)).value(), 230);
}

}  // namespace
}  // namespace tovi
