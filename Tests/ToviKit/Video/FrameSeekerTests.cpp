#include "ToviKit/Video/FrameSeeker.h"

#include "ToviKit/Video/SyntheticVideo.h"

#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QPainter>
#include <QPromise>
#include <QTemporaryDir>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>

namespace tovi {
namespace {

// A decoder the test answers by hand: each decode waits until the test finishes it.
struct HeldDecodes {
  struct Decode {
    QString path;
    double seconds = 0;
    std::shared_ptr<QPromise<std::optional<QImage>>> promise;
  };
  std::deque<Decode> running;

  FrameSeeker::Decode decode() {
    return [this](const QString& path, double seconds) {
      auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
      promise->start();
      running.push_back({path, seconds, promise});
      return promise->future();
    };
  }
  // Finishes the oldest decode with a frame of `colour`, or with none.
  void finish(std::optional<QColor> colour) {
    Decode decode = running.front();
    running.pop_front();
    std::optional<QImage> frame;
    if (colour) {
      frame = QImage(4, 4, QImage::Format_RGB32);
      frame->fill(*colour);
    }
    decode.promise->addResult(frame);
    decode.promise->finish();
  }
};

struct Shown {
  qint64 milliseconds;
  QRgb colour;
  bool operator==(const Shown&) const = default;
};

class FrameSeekerTest : public ::testing::Test {
 protected:
  // Lets the decoded frames reach the seeker.
  void settle() {
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
  }

  HeldDecodes decodes;
  std::vector<Shown> shown;
  // Called on each frame shown, after it is noted.
  std::function<void()> onShown;
  FrameSeeker seeker{decodes.decode(), [this](qint64 milliseconds, const QImage& frame) {
                       shown.push_back({milliseconds, frame.pixel(0, 0)});
                       if (onShown) onShown();
                     }};
};

// A handle dragged across a slow decode: the frame under way is shown, then only the time
// the pointer reached last is decoded; those in between are never asked for.
TEST_F(FrameSeekerTest, WhileAFrameDecodesOnlyTheLatestTimeWaits) {
  seeker.request(QStringLiteral("a.mp4"), 100);
  ASSERT_EQ(decodes.running.size(), 1u);
  EXPECT_EQ(decodes.running.front().path, QStringLiteral("a.mp4"));
  EXPECT_DOUBLE_EQ(decodes.running.front().seconds, 0.1);
  for (const qint64 ms : {200, 300, 400, 1500}) seeker.request(QStringLiteral("a.mp4"), ms);
  EXPECT_EQ(decodes.running.size(), 1u) << "one decode at a time";
  EXPECT_TRUE(seeker.busy());

  decodes.finish(QColor(Qt::red));
  settle();
  EXPECT_EQ(shown, (std::vector<Shown>{{100, qRgb(255, 0, 0)}}));
  ASSERT_EQ(decodes.running.size(), 1u);
  EXPECT_DOUBLE_EQ(decodes.running.front().seconds, 1.5);

  decodes.finish(QColor(Qt::green));
  settle();
  EXPECT_EQ(shown, (std::vector<Shown>{{100, qRgb(255, 0, 0)}, {1500, qRgb(0, 255, 0)}}));
  EXPECT_TRUE(decodes.running.empty());
  EXPECT_FALSE(seeker.busy());
}

// A time with no frame shows nothing and the next one goes on; cancelling drops the frame
// under way and the time waiting; the seeker works on afterwards.
TEST_F(FrameSeekerTest, NoFrameShowsNothingAndCancellingDropsWhatWasAskedFor) {
  seeker.request(QStringLiteral("a.mp4"), 100);
  seeker.request(QStringLiteral("b.mp4"), 900);
  decodes.finish(std::nullopt);
  settle();
  EXPECT_TRUE(shown.empty());
  ASSERT_EQ(decodes.running.size(), 1u);
  EXPECT_EQ(decodes.running.front().path, QStringLiteral("b.mp4"));

  seeker.request(QStringLiteral("b.mp4"), 1000);
  seeker.cancel();
  decodes.finish(QColor(Qt::blue));
  settle();
  EXPECT_TRUE(shown.empty()) << "a frame asked for before the cancel";
  EXPECT_TRUE(decodes.running.empty()) << "the waiting time was dropped";
  EXPECT_FALSE(seeker.busy());

  seeker.request(QStringLiteral("b.mp4"), 2000);
  decodes.finish(QColor(Qt::blue));
  settle();
  EXPECT_EQ(shown, (std::vector<Shown>{{2000, qRgb(0, 0, 255)}}));
}

// Whoever is shown a frame may ask for the next at once: that one is decoded next, not
// the older time that waited.
TEST_F(FrameSeekerTest, ATimeAskedForOnAFrameGoesBeforeTheOneThatWaited) {
  onShown = [this] {
    if (shown.size() == 1) seeker.request(QStringLiteral("a.mp4"), 3000);
  };
  seeker.request(QStringLiteral("a.mp4"), 100);
  seeker.request(QStringLiteral("a.mp4"), 200);
  decodes.finish(QColor(Qt::red));
  settle();
  ASSERT_EQ(decodes.running.size(), 1u);
  EXPECT_DOUBLE_EQ(decodes.running.front().seconds, 3.0);
  decodes.finish(QColor(Qt::red));
  settle();
  EXPECT_TRUE(decodes.running.empty());
}

// With the video library: the frame at a time of a real clip whose colour tells the second.
TEST(FrameSeeker, DecodesTheFrameAtTheTimeOfARealClip) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("clip.mp4"));
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  const auto written =
      SyntheticVideo::write(path, {64, 36}, 10, 3, false, [&](QPainter& p, int index, Size size) {
        p.fillRect(QRectF(0, 0, size.width, size.height), colours[index / 10]);
      }).result();
  ASSERT_TRUE(written) << written.error().text.toStdString();
  std::optional<QColor> seen;
  FrameSeeker seeker(1600, [&](qint64, const QImage& frame) { seen = frame.pixelColor(32, 18); });
  seeker.request(path, 2500);
  ASSERT_TRUE(test::waitUntil([&] { return seen.has_value(); }));
  EXPECT_LT(std::abs(seen->blue() - 255) + seen->red() + seen->green(), 72) << seen->name().toStdString();
}

}  // namespace
}  // namespace tovi
