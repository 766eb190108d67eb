#include "ToviKit/Video/VideoPoster.h"

#include "ToviKit/Video/SyntheticVideo.h"

#include "MediaTools.h"

#include <gtest/gtest.h>
#include <QColor>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>

namespace tovi {
namespace {

// True when `actual` is within `tolerance` of `expected` in each channel (the encoder's
// colour conversion and compression move colours a little).
bool near(QColor actual, QColor expected, int tolerance = 24) {
  return std::abs(actual.red() - expected.red()) <= tolerance &&
         std::abs(actual.green() - expected.green()) <= tolerance &&
         std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// Clips whose left half is red and right half blue, of sizes the scaler's vector code meets
// differently: a row that is no multiple of its block, an odd side (4:4:4), a poster scaled
// down; the poster fits within the longest side asked for, with the halves where they were.
TEST(VideoPoster, FitsTheFirstFrameWithinTheLongestSideAndKeepsItsColours) {
  struct Case {
    Size clip;
    int maxSide;
    QSize poster;
  };
  const Case cases[] = {
      {{440, 280}, 1600, {440, 280}},
      {{1280, 800}, 640, {640, 400}},
      {{301, 201}, 1600, {301, 201}},
      {{330, 998}, 333, {110, 333}},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Case& c : cases) {
    const QString path = dir.filePath(QStringLiteral("%1x%2.mp4").arg(c.clip.width).arg(c.clip.height));
    const auto written = SyntheticVideo::write(path, c.clip, 10, 0.5, false, [](QPainter& p, int, Size size) {
                           p.fillRect(QRectF(0, 0, size.width / 2, size.height), Qt::red);
                           p.fillRect(QRectF(size.width / 2, 0, size.width / 2, size.height), Qt::blue);
                         }).result();
    ASSERT_TRUE(written) << written.error().text.toStdString();
    const std::optional<QImage> poster = VideoPoster::frame(path, 0, c.maxSide).result();
    ASSERT_TRUE(poster) << path.toStdString();
    EXPECT_EQ(poster->size(), c.poster) << path.toStdString();
    const int y = poster->height() / 2;
    EXPECT_TRUE(near(poster->pixelColor(poster->width() / 4, y), Qt::red)) << path.toStdString();
    EXPECT_TRUE(near(poster->pixelColor(poster->width() * 3 / 4, y), Qt::blue)) << path.toStdString();
  }
}

// A video whose track is turned by its display matrix: the poster is the picture a player
// shows, upright, for every quarter turn. A red corner in a blue frame tells which way up.
TEST(VideoPoster, IsUprightForAVideoWhoseTrackIsTurned) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString stored = dir.filePath(QStringLiteral("stored.mp4"));
  const auto written = SyntheticVideo::write(stored, {64, 36}, 10, 0.5, false, [](QPainter& p, int, Size size) {
                         p.fillRect(QRectF(0, 0, size.width, size.height), Qt::blue);
                         p.fillRect(QRectF(0, 0, 16, 12), Qt::red);
                       }).result();
  ASSERT_TRUE(written) << written.error().text.toStdString();
  for (const int degrees : {90, 180, 270}) {
    SCOPED_TRACE(degrees);
    const QString turned = dir.filePath(QStringLiteral("turned-%1.mp4").arg(degrees));
    test::writeTurned(stored, degrees, turned);
    const QImage player = test::firstFrame(turned);
    EXPECT_EQ(player.size(), degrees == 180 ? QSize(64, 36) : QSize(36, 64)) << "the file is turned";
    const std::optional<QImage> poster = VideoPoster::frame(turned, 0, 1600).result();
    ASSERT_TRUE(poster);
    ASSERT_EQ(poster->size(), player.size());
    const int w = poster->width() - 1;
    const int h = poster->height() - 1;
    for (const QPoint corner : {QPoint(3, 3), QPoint(w - 3, 3), QPoint(3, h - 3), QPoint(w - 3, h - 3)})
      EXPECT_TRUE(near(poster->pixelColor(corner), player.pixelColor(corner)))
          << corner.x() << "," << corner.y() << " " << poster->pixelColor(corner).name().toStdString();
  }
}

// A clip of twelve seconds whose colour changes every second, long enough for a key frame
// in its middle: a frame asked for at a time is the one shown then, on either side of that
// key frame, and past the end the last one.
TEST(VideoPoster, IsTheFrameShownAtTheTimeAskedFor) {
  const QColor colours[] = {Qt::red,
                            Qt::green,
                            Qt::blue,
                            Qt::yellow,
                            Qt::cyan,
                            Qt::magenta,
                            Qt::white,
                            QColor(255, 128, 0),
                            QColor(0, 128, 255),
                            QColor(128, 0, 255),
                            Qt::darkGreen,
                            QColor(255, 160, 200)};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("seconds.mp4"));
  constexpr int fps = 30;
  const auto written =
      SyntheticVideo::write(path, {64, 36}, fps, 12, false, [&](QPainter& p, int index, Size size) {
        p.fillRect(QRectF(0, 0, size.width, size.height), colours[index / fps]);
      }).result();
  ASSERT_TRUE(written) << written.error().text.toStdString();
  struct Case {
    double seconds;
    int second;
  };
  for (const Case c :
       {Case{0, 0}, Case{0.2, 0}, Case{3.5, 3}, Case{7.05, 7}, Case{9.5, 9}, Case{11.99, 11}, Case{30, 11}}) {
    const std::optional<QImage> frame = VideoPoster::frame(path, c.seconds, 1600).result();
    ASSERT_TRUE(frame) << c.seconds;
    EXPECT_TRUE(near(frame->pixelColor(32, 18), colours[c.second]))
        << c.seconds << " s shows " << frame->pixelColor(32, 18).name().toStdString();
  }
}

TEST(VideoPoster, AFileWithoutVideoHasNone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_FALSE(VideoPoster::frame(dir.filePath(QStringLiteral("missing.mp4")), 0, 100).result());
}

}  // namespace
}  // namespace tovi
