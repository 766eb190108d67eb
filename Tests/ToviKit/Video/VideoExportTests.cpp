/*
 * Tests how a video export is planned, how a clip is encoded again within a byte target and how a
 * range is cut out without encoding. The source clips carry their frame number as black and white
 * stripes, so a test can decode an output and tell which source frames it shows, in what order and
 * at what times. Sources are made on first use and shared by the tests of a process, so a test
 * that damages one works on a copy. The trim and compact wrappers wait for the operation to end,
 * which lets progress callbacks write to local variables without a lock.
 */
#include "ToviKit/Video/VideoExport.h"

#include "MediaTools.h"
#include "Support/ChildRun.h"
#include "Support/FileSizeLimit.h"
#include "Support/TestEnvironment.h"
#include "ToviKit/Video/GIFEncoder.h"
#include "ToviKit/Video/SyntheticVideo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonValue>
#include <QMediaPlayer>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <sys/stat.h>

#include <cmath>
#include <numeric>

namespace tovi {

namespace VideoExport {
// Stands in the namespace of CompactPlan because GoogleTest looks printers up through the
// argument's type.
void PrintTo(const CompactPlan& plan, std::ostream* os) {
  *os << plan.size.width << " x " << plan.size.height << ", video " << plan.videoBitRate << ", audio "
      << plan.audioBitRate << ", " << plan.fps << " fps";
}
}  // namespace VideoExport

// The error type belongs to the outer namespace, so its printer does too. The kind is printed as
// its number.
void PrintTo(const VideoExportError& error, std::ostream* os) {
  *os << int(error.kind) << " " << error.text.toStdString();
}

namespace {

using VideoExport::CompactPlan;
using Kind = VideoExportError::Kind;
using test::probeEntries;

// The plans below follow from 15,000,000 bytes: × 8 × 0.94 gives 112,800,000 bits to spread over
// the clip's length.
constexpr qint64 kLimit = VideoExport::messengerLimit;

// The synthetic frames draw their index in binary, one bit a vertical stripe (white is 1),
// so the frames can be told apart after scaling and compression.
constexpr int kBits = 10;

// Bit 0 is the leftmost stripe: frame 5 has the first and the third stripe white. Ten bits reach
// 1023, well above 299, the last frame of the longest source. Zero bits are left unpainted and
// rely on a dark background.
void drawIndex(QPainter& painter, int index, Size size) {
  const double stripe = size.width / kBits;
  for (int bit = 0; bit < kBits; ++bit) {
    if (index >> bit & 1) painter.fillRect(QRectF(bit * stripe, 0, stripe, size.height), Qt::white);
  }
}

// The index each decoded frame shows, in the order a player shows them.
std::vector<int> shownIndices(const QString& path) {
  // One grey level a stripe, averaged over it.
  const QByteArray grey =
      test::decode(path, "-fps_mode passthrough -vf scale=10:1:flags=area -f rawvideo -pix_fmt gray").out;
  // Passthrough keeps ffmpeg from repeating or dropping frames to even out the rate, so the list
  // has one entry for each frame of the file.
  std::vector<int> indices;
  // Each frame is ten bytes, one a stripe; an incomplete group at the end would be ignored.
  for (qsizetype at = 0; at + kBits <= grey.size(); at += kBits) {
    int index = 0;
    // The cast matters where char is signed: a white byte of 255 would otherwise read as -1 and
    // count as black.
    for (int bit = 0; bit < kBits; ++bit) index |= (quint8(grey[at + bit]) > 128) << bit;
    indices.push_back(index);
  }
  return indices;
}

// Reads the same stripes from one picture, without ffmpeg.
int indexIn(const QImage& frame) {
  int index = 0;
  for (int bit = 0; bit < kBits; ++bit) {
    // One pixel in the middle of each stripe, away from the edges that compression blurs: in a
    // picture 320 wide, x = 16 for bit 0 and x = 304 for bit 9.
    const QPoint middle(int((bit + 0.5) * frame.width() / kBits), frame.height() / 2);
    index |= (qGray(frame.pixel(middle)) > 128) << bit;
  }
  return index;
}

// The end is excluded: from 0 to 60 by 3 gives 20 values, the last of them 57. The step must be
// positive or the loop does not end.
std::vector<int> stepping(int from, int to, int step) {
  std::vector<int> values;
  for (int value = from; value < to; value += step) values.push_back(value);
  return values;
}

double number(const QJsonValue& value) {
  return value.isString() ? value.toString().toDouble() : value.toDouble();
}

// A value of one stream of the file ("v:0", "a:0").
QJsonValue streamEntry(const QString& path, const char* streams, const char* entry) {
  const QJsonArray found = probeEntries(path, QStringLiteral("stream=") + QLatin1String(entry),
                                        QString::fromLatin1(streams));
  // A missing stream gives a null value, which equals no expected string or number; passed through
  // number() it becomes 0.
  return found.isEmpty() ? QJsonValue() : found[0][QString::fromLatin1(entry)];
}

// The length the container declares, which may differ from that of a single stream. The options
// reduce the output to the bare value; text that is no number becomes 0.
double fileDuration(const QString& path) {
  const test::ToolRun probed =
      test::probe(path, test::words("-show_entries format=duration -of default=nw=1:nk=1"));
  return probed.out.trimmed().toDouble();
}

// ASSERT can be used because the function returns nothing, but it leaves only this function and
// not the calling test. The content is flushed when the file object is destroyed on return.
void put(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

// Sources made once per test process, when a test first needs them.
class Sources {
 public:
  // 160 x 120 at 60 fps, 1 s, silent.
  static QString sixty() {
    // Its frames are numbered 0 to 59, frame n being shown at n / 60 s.
    return made(QStringLiteral("sixty.mp4"), [](const QString& path) {
      return SyntheticVideo::write(path, {160, 120}, 60, 1, false, drawIndex).result().hasValue();
    });
  }

  // 1920 x 1080 at 30 fps, 1 s, with the tone.
  static QString fullHd() {
    return made(QStringLiteral("hd.mp4"), [](const QString& path) {
      return SyntheticVideo::write(path, {1920, 1080}, 30, 1, true, drawIndex).result().hasValue();
    });
  }

  // 320 x 240 at 30 fps, 10 s with the tone, a key frame exactly every 2 s, the index at
  // the file's end as the synthetic writer leaves it.
  static QString keyed() {
    return made(QStringLiteral("keyed.mp4"), [](const QString& path) {
      const QString plain = path + QStringLiteral(".plain.mp4");
      // Written under a second name first, since ffmpeg needs an input apart from its output.
      if (!SyntheticVideo::write(plain, {320, 240}, 30, 10, true, drawIndex).result()) return false;
      // 60 frames at 30 fps are 2 s. Equal lower and upper bounds fix the distance between key
      // frames, and the scene cut detection is off because it could add more where the stripes
      // change.
      return test::decode(plain, "-c:v libx264 -g 60 -keyint_min 60 -sc_threshold 0 -c:a copy", path)
                 .exitCode == 0;
    });
  }

  // keyed() with its index before the media, as the compact copies have it.
  static QString indexFirst() {
    return made(QStringLiteral("index-first.mp4"), [](const QString& path) {
      // Copies the packets and changes only the layout of the file. The call to keyed() makes that
      // source first when it does not exist yet.
      return test::decode(keyed(), "-c copy -movflags +faststart", path).exitCode == 0;
    });
  }

 private:
  // Takes a plain function pointer, so the lambdas passed in cannot capture anything and get the
  // path as their argument.
  static QString made(const QString& name, bool (*make)(const QString&)) {
    // Created on the first call and shared by all sources; it is removed when the process ends
    // normally.
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!QFileInfo::exists(path)) {
      // A failed make is recorded against the test that asked first, and the path is returned all
      // the same.
      EXPECT_TRUE(make(path)) << name.toStdString();
    }
    return path;
  }
};

// A copy of `source` in `dir` that a test may cut short or delete.
QString copyOf(const QString& source, const QTemporaryDir& dir) {
  const QString copy = dir.filePath(QStringLiteral("source-copy.mp4"));
  // QFile::copy refuses to overwrite, and a test that loops over cases asks for the same name
  // again.
  QFile::remove(copy);
  EXPECT_TRUE(QFile::copy(source, copy));
  return copy;
}

Result<void, VideoExportError> trim(const QString& source, MediaTimeRange range, const QString& to) {
  return VideoExport::trim(source, range, to).result();
}

// Without a range the whole source is used. Waiting here also keeps a progress callback's captured
// locals alive for as long as it can be called.
Result<CompactPlan, VideoExportError> compact(const QString& source, const QString& to, qint64 target,
                                              std::optional<MediaTimeRange> range = std::nullopt,
                                              VideoExport::Progress progress = {}) {
  return VideoExport::compact(source, to, target, range, std::move(progress)).result();
}

// Rounded to whole milliseconds, so that a difference such as 7.3 - 2.5 becomes 4800 even if its
// binary value lies slightly below 4.8.
MediaTime seconds(double s) { return {qint64(std::llround(s * 1000)), 1000}; }
// The second part of a range is its duration, not its end: between(3, 2) therefore has a duration
// of -1 s, which the failure tests use as an inverted range.
MediaTimeRange between(double from, double to) { return {seconds(from), seconds(to - from)}; }

// --- plan ---------------------------------------------------------------------------------

TEST(VideoExportPlan, SizesTheMessagingCopyOfAFullHdRecording) {
  // For 60 s the budget is 112,800,000 / 60 = 1,880,000 bits a second, and 64,000 for the sound
  // leave 1,816,000. For 10 s the same sum gives 11,216,000, which is capped at 6,000,000. Lower
  // rates also bring smaller pictures and, further down, fewer frames a second.
  const struct {
    double duration;
    CompactPlan plan;
  } rows[] = {
      {10, {{1920, 1080}, 6'000'000, 64'000, 30}},
      {60, {{1920, 1080}, 1'816'000, 64'000, 30}},
      {120, {{1280, 720}, 876'000, 64'000, 30}},
      {240, {{960, 540}, 406'000, 64'000, 24}},
      {600, {{640, 360}, 124'000, 64'000, 15}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.duration);
    EXPECT_EQ(VideoExport::plan({1920, 1080}, row.duration, true, kLimit), row.plan);
  }
}

TEST(VideoExportPlan, EdgeCases) {
  // Fractions of a bit are cut: 112,800,000 / 281.9 is 400,141.9 and gives 400,141. When the sound
  // alone exceeds the budget, the video still gets 80,000. An odd side such as 999 is halved to
  // 499.5, rounded to 500 and doubled to 1000, so sides come out even.
  const struct {
    const char* what;
    Size size;
    double duration;
    bool hasAudio;
    qint64 target;
    CompactPlan plan;
  } cases[] = {
      {"0.4 s counts as 1 s", {1920, 1080}, 0.4, false, kLimit, {{1920, 1080}, 6'000'000, 0, 30}},
      {"so does a negative length", {1920, 1080}, -5, false, kLimit, {{1920, 1080}, 6'000'000, 0, 30}},
      {"a very long clip keeps the floor", {1920, 1080}, 1e6, true, kLimit, {{640, 360}, 80'000, 64'000, 15}},
      {"a target smaller than the sound", {1920, 1080}, 10, true, 1000, {{640, 360}, 80'000, 64'000, 15}},
      {"portrait just under 500,000", {1080, 1920}, 200.001, true, kLimit, {{540, 960}, 499'997, 64'000, 24}},
      {"halves rounded, then doubled", {999, 333}, 10, false, kLimit, {{1000, 334}, 6'000'000, 0, 30}},
      {"a source smaller than the cap is kept", {320, 240}, 600, true, kLimit, {{320, 240}, 124'000, 64'000, 15}},
      {"sides never below 2", {1, 0.4}, 10, false, kLimit, {{2, 2}, 6'000'000, 0, 30}},
      // Either side of each step of the bit rate (no audio, the 15 MB target).
      {"just under 400,000", {1920, 1080}, 282.1, false, kLimit, {{640, 360}, 399'858, 0, 15}},
      {"just over 400,000", {1920, 1080}, 281.9, false, kLimit, {{960, 540}, 400'141, 0, 24}},
      {"just under 700,000", {1920, 1080}, 161.2, false, kLimit, {{960, 540}, 699'751, 0, 24}},
      {"just over 700,000", {1920, 1080}, 161.1, false, kLimit, {{1280, 720}, 700'186, 0, 30}},
      {"just under 1,600,000", {1920, 1080}, 70.6, false, kLimit, {{1280, 720}, 1'597'733, 0, 30}},
      {"just over 1,600,000", {1920, 1080}, 70.4, false, kLimit, {{1920, 1080}, 1'602'272, 0, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VideoExport::plan(c.size, c.duration, c.hasAudio, c.target), c.plan);
  }
}

// --- compact ------------------------------------------------------------------------------

class VideoExportCompact : public ::testing::Test {
 protected:
  // Stops a test before its body when the folder could not be made.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  // New for each test and removed with it, unlike the folder of the shared sources.
  QTemporaryDir dir_;
};

TEST_F(VideoExportCompact, KeepsAFrameWhenMostOfAFrameOfThePlansRateHasPassed) {
  // A 60 fps source; the targets give plans of 30, 24 and 15 fps for its 1 s.
  const struct {
    qint64 target;
    double fps;
    // Every step-th source frame: 2/60 ≥ 0.98/30; 2/60 < 0.98/24 ≤ 3/60; 3/60 < 0.98/15 ≤ 4/60.
    int step;
  } cases[] = {{kLimit, 30, 2}, {66'489, 24, 3}, {40'000, 15, 4}};
  // 66,489 bytes × 8 × 0.94 over 1 s are 499,997 bits a second, which means 24 fps; 40,000 bytes
  // give 300,800 and 15 fps.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    const QString out = path(QStringLiteral("thin.mp4"));
    const auto plan = compact(Sources::sixty(), out, c.target);
    ASSERT_TRUE(plan) << plan.error().text.toStdString();
    EXPECT_EQ(plan->fps, c.fps);
    const std::vector<int> kept = stepping(0, 60, c.step);
    EXPECT_EQ(shownIndices(out), kept);
    const std::vector<double> times = test::frameTimes(out);
    ASSERT_EQ(times.size(), kept.size());
    // Kept frames stay at their source times and are not moved to an even grid: under the 24 fps
    // plan they come every 3/60 s, which is 20 a second.
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_NEAR(times[i], kept[i] / 60.0, 1e-3) << i;
  }
}

TEST_F(VideoExportCompact, AFullHdClipWithSoundBecomesHighProfileH264AndStereoAac) {
  const QString out = path(QStringLiteral("hd.mp4"));
  const auto plan = compact(Sources::fullHd(), out, kLimit);
  ASSERT_TRUE(plan) << plan.error().text.toStdString();
  EXPECT_EQ(plan.value(), (CompactPlan{{1920, 1080}, 6'000'000, 64'000, 30}));
  EXPECT_EQ(test::streamTypes(out), (QStringList{QStringLiteral("video"), QStringLiteral("audio")}));
  EXPECT_EQ(streamEntry(out, "v:0", "codec_name"), QStringLiteral("h264"));
  EXPECT_EQ(streamEntry(out, "v:0", "profile"), QStringLiteral("High"));
  EXPECT_EQ(streamEntry(out, "v:0", "width"), 1920);
  EXPECT_EQ(streamEntry(out, "v:0", "height"), 1080);
  EXPECT_EQ(streamEntry(out, "a:0", "codec_name"), QStringLiteral("aac"));
  EXPECT_EQ(streamEntry(out, "a:0", "sample_rate"), QStringLiteral("48000"));
  // The tone in the source is mono, so the second channel is the export's doing.
  EXPECT_EQ(streamEntry(out, "a:0", "channels"), 2);
  // The tolerance covers one AAC frame, 1024 samples or about 21 ms.
  EXPECT_NEAR(number(streamEntry(out, "a:0", "duration")), 1.0, 0.03);
  EXPECT_EQ(shownIndices(out), stepping(0, 30, 1));
  EXPECT_LT(QFileInfo(out).size(), kLimit);
  // The index comes before the media.
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray head = file.read(4096);
  // The media may well begin after the first 4096 bytes. It is then not found, and the search
  // result of -1 is replaced by 4096, a place behind everything that was read.
  EXPECT_LT(head.indexOf("moov"), head.indexOf("mdat") < 0 ? 4096 : head.indexOf("mdat"));
  // Needed beside the comparison above, which an index that was not found, at -1, would pass.
  EXPECT_GE(head.indexOf("moov"), 0);
}

TEST_F(VideoExportCompact, KeyFramesAtMostTwoSecondsApartAndTheFileUnderItsTarget) {
  // 10 s with sound and a target the plan has to squeeze: 150,400 − 64,000 bits a second
  // for the video, 320 x 240 at 15 fps.
  constexpr qint64 target = 200'000;
  const QString out = path(QStringLiteral("small.mp4"));
  const auto plan = compact(Sources::keyed(), out, target);
  ASSERT_TRUE(plan) << plan.error().text.toStdString();
  EXPECT_EQ(plan.value(), (CompactPlan{{320, 240}, 86'400, 64'000, 15}));
  EXPECT_LT(QFileInfo(out).size(), target);
  std::vector<double> keys;
  const QJsonArray frames =
      probeEntries(out, QStringLiteral("frame=pts_time,key_frame"), QStringLiteral("v:0"));
  for (const QJsonValue frame : frames) {
    if (frame[QStringLiteral("key_frame")].toInt()) keys.push_back(number(frame[QStringLiteral("pts_time")]));
  }
  // Guards front() and also last() below: a key frame was found, so the list of frames is not
  // empty.
  ASSERT_FALSE(keys.empty());
  EXPECT_NEAR(keys.front(), 0, 1e-3);
  // The last frame's time closes the list, so the stretch after the final key frame is held to the
  // bound as well.
  keys.push_back(number(frames.last()[QStringLiteral("pts_time")]));
  for (size_t i = 1; i < keys.size(); ++i) EXPECT_LE(keys[i] - keys[i - 1], 2.0 + 1e-3) << keys[i];
}

TEST_F(VideoExportCompact, WithoutSoundTheWholeBudgetGoesToTheVideo) {
  const QString out = path(QStringLiteral("silent.mp4"));
  // 100,000 bytes × 8 × 0.94 over 1 s.
  const auto plan = compact(Sources::sixty(), out, 100'000);
  ASSERT_TRUE(plan) << plan.error().text.toStdString();
  // 752,000 is above the step at 700,000, so the plan keeps 30 fps. The picture is already smaller
  // than the cap and is not enlarged.
  EXPECT_EQ(plan.value(), (CompactPlan{{160, 120}, 752'000, 0, 30}));
  EXPECT_EQ(test::streamTypes(out), QStringList{QStringLiteral("video")});
}

TEST_F(VideoExportCompact, ARangeStartsAtZeroWithTheFrameShownAtItsStart) {
  // 3.5 s lies between key frames: decoding starts at the one at 2 s.
  const QString out = path(QStringLiteral("range.mp4"));
  const auto plan = compact(Sources::keyed(), out, kLimit, between(3.5, 5.5));
  ASSERT_TRUE(plan) << plan.error().text.toStdString();
  EXPECT_EQ(plan->fps, 30);
  // 3.5 s × 30 is frame 105 and 5.5 s × 30 is frame 165, which is excluded. Frames 60 to 104 are
  // decoded on the way from the key frame but must not appear.
  EXPECT_EQ(shownIndices(out), stepping(105, 165, 1));
  const std::vector<double> times = test::frameTimes(out);
  ASSERT_FALSE(times.empty());
  EXPECT_NEAR(times.front(), 0, 1e-3);
  EXPECT_NEAR(number(streamEntry(out, "a:0", "duration")), 2.0, 0.03);
  EXPECT_NEAR(fileDuration(out), 2.0, 0.05);
}

TEST_F(VideoExportCompact, ReportsProgressOnTheWorkerInTimeOrder) {
  std::vector<double> reported;
  bool onGuiThread = false;
  const auto progress = [&](double share) {
    reported.push_back(share);
    // One call on the GUI thread is enough to set this for good.
    onGuiThread |= QThread::currentThread() == QCoreApplication::instance()->thread();
  };
  ASSERT_TRUE(compact(Sources::sixty(), path(QStringLiteral("progress.mp4")), kLimit, {}, progress));
  // One report a kept frame, at its share of the second.
  ASSERT_EQ(reported.size(), 30u);
  for (size_t i = 0; i < reported.size(); ++i) EXPECT_NEAR(reported[i], double(i) / 30, 1e-3) << i;
  EXPECT_FALSE(onGuiThread);
}

TEST_F(VideoExportCompact, FailuresAreErrorsNotFiles) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.mp4")));
  put(path(QStringLiteral("text.mp4")), "just some text, no video\n");
  const QString out = path(QStringLiteral("out.mp4"));
  const struct {
    const char* what;
    QString source;
    QString to;
    std::optional<MediaTimeRange> range;
    Kind kind;
    // The text, when it is known.
    const char* text;
  } cases[] = {
      {"a missing source", path(QStringLiteral("missing.mp4")), out, {}, Kind::failed, "No such file or directory"},
      {"a source that is no video", path(QStringLiteral("text.mp4")), out, {}, Kind::failed, nullptr},
      {"sound with a cover picture", test::fixturesDir() + QStringLiteral("/video/tone-with-cover.m4a"), out, {},
       Kind::noVideoTrack, ""},
      {"an empty range", Sources::sixty(), out, between(0.5, 0.5), Kind::cannotStart, "range"},
      {"an inverted range", Sources::sixty(), out, between(0.5, 0.2), Kind::cannotStart, "range"},
      {"a range past the end", Sources::sixty(), out, between(1.5, 2), Kind::cannotStart, "range"},
      {"a missing folder", Sources::sixty(), path(QStringLiteral("missing/out.mp4")), {}, Kind::cannotStart,
       "No such file or directory"},
      {"a folder at the output", Sources::sixty(), path(QStringLiteral("folder.mp4")), {}, Kind::cannotStart,
       "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Put back before every case, so that its absence afterwards shows the failed export removed
    // it.
    put(out, "an older file");
    const auto plan = compact(c.source, c.to, kLimit, c.range);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().kind, c.kind);
    // A null text asks only for some message, while an empty one, as for the missing video track,
    // demands that there is none.
    if (c.text) {
      EXPECT_EQ(plan.error().text, QString::fromUtf8(c.text));
    } else {
      EXPECT_FALSE(plan.error().text.isEmpty());
    }
    // Rows that write elsewhere never touch this file, so its absence is expected only where it
    // was the output.
    if (c.to == out) {
      EXPECT_FALSE(QFileInfo::exists(out)) << "an empty or older file is left as if written";
    }
  }
  // Clearing away failed outputs must not extend to a folder that was there before.
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder.mp4"))).isDir());
}

TEST_F(VideoExportCompact, ASourceThatLosesItsEndFailsButADeletedOneIsStillReadWhole) {
  const struct {
    const char* what;
    // Done to the source when the copy is about a third done.
    void (*change)(const QString& source);
    bool succeeds;
  } cases[] = {
      {"cut short", [](const QString& source) { QFile::resize(source, QFileInfo(source).size() / 2); }, false},
      // The open file stays readable to its end after its name is gone.
      {"deleted", [](const QString& source) { QFile::remove(source); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, because the change damages or removes it. The index has to come
    // first here, so that it has been read before the file loses its end.
    const QString source = copyOf(Sources::indexFirst(), dir_);
    bool changed = false;
    const auto progress = [&](double share) {
      // Acts once, at the first report of 0.3 or more. It runs within the export's own progress
      // call, while the source is still in use.
      if (share < 0.3 || changed) return;
      changed = true;
      c.change(source);
    };
    const QString out = path(QStringLiteral("changed.mp4"));
    const auto plan = compact(source, out, kLimit, {}, progress);
    // Without this, an export that never reached the point of change would let the deleted case
    // pass untested.
    EXPECT_TRUE(changed);
    EXPECT_EQ(plan.hasValue(), c.succeeds);
    if (plan) {
      // All 300 frames of the 10 s: the plan for this target is 30 fps, so none is thinned out.
      EXPECT_EQ(shownIndices(out), stepping(0, 300, 1));
    } else {
      EXPECT_EQ(plan.error().kind, Kind::failed);
      EXPECT_FALSE(plan.error().text.isEmpty());
    }
  }
}

TEST_F(VideoExportCompact, ATruncatedSourceFails) {
  // With the index first the media can be read until the data runs out; with the index last
  // (as the synthetic writer leaves it) the file cannot be read at all.
  for (const QString& whole : {Sources::indexFirst(), Sources::keyed()}) {
    SCOPED_TRACE(whole.toStdString());
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString half = path(QStringLiteral("half.mp4"));
    // Half of the bytes, whatever they hold; the two layouts then fail at different points.
    put(half, file.readAll().left(file.size() / 2));
    const auto plan = compact(half, path(QStringLiteral("from-half.mp4")), kLimit);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().kind, Kind::failed);
    EXPECT_FALSE(plan.error().text.isEmpty());
    // The range reaches to 9 s of 10, so the cut has to run into the part that is gone.
    const auto trimmed = trim(half, between(1, 9), path(QStringLiteral("cut-from-half.mp4")));
    ASSERT_FALSE(trimmed);
    EXPECT_EQ(trimmed.error().kind, Kind::failed);
  }
}

TEST_F(VideoExportCompact, AFullDiskFailsBothOperations) {
  // The file size limit holds for the whole process: the test runs alone in a child.
  if (!test::inChild()) return test::runInChild({}, {});
  // Made before the limit is set, since making a source writes files too.
  const QString source = Sources::keyed();
  // Starts as a failure without text, which differs from the error expected below, so a result
  // that was never assigned cannot pass.
  Result<CompactPlan, VideoExportError> compacted = VideoExportError::failed({});
  Result<void, VideoExportError> trimmed;
  {
    // Both operations run under the limit and write to separate files, so each has to hit it on
    // its own.
    const test::FileSizeLimit fullDisk(64 * 1024);
    compacted = compact(source, path(QStringLiteral("full.mp4")), kLimit);
    trimmed = trim(source, between(0, 9), path(QStringLiteral("full-trim.mp4")));
  }
  ASSERT_FALSE(compacted);
  EXPECT_EQ(compacted.error(), VideoExportError::failed(QStringLiteral("File too large")));
  ASSERT_FALSE(trimmed);
  EXPECT_EQ(trimmed.error(), VideoExportError::failed(QStringLiteral("File too large")));
}

// --- trim ---------------------------------------------------------------------------------

class VideoExportTrim : public VideoExportCompact {};

// The sizes of the file's video packets in decoding order, and the index of the first one
// whose presentation time is `keyTime`.
struct Packets {
  std::vector<int> sizes;
  // Stays -1 when no packet has the time asked for.
  qsizetype at = -1;
};

// The default matches no packet of the cut file below, where only the sizes matter.
Packets videoPackets(const QString& path, double keyTime = -1) {
  Packets packets;
  for (const QJsonValue packet : probeEntries(path, QStringLiteral("packet=pts_time,size"), QStringLiteral("v:0"))) {
    // The first match wins. The position is taken before the packet's size is appended, so it is
    // the index of that packet itself.
    if (packets.at < 0 && std::abs(number(packet[QStringLiteral("pts_time")]) - keyTime) < 1e-3) {
      packets.at = qsizetype(packets.sizes.size());
    }
    packets.sizes.push_back(int(number(packet[QStringLiteral("size")])));
  }
  return packets;
}

TEST_F(VideoExportTrim, CopiesTheRangeFromTheKeyFrameBeforeItsStartAndShowsItFromZero) {
  const QString out = path(QStringLiteral("cut.mp4"));
  const auto trimmed = trim(Sources::keyed(), between(2.5, 7.3), out);
  ASSERT_TRUE(trimmed) << trimmed.error().text.toStdString();
  // The end overshoots by the frames decoded before 7.3 s but shown after it (the source
  // reorders a few frames), never by many more.
  const double overshoot = 5 / 30.0;
  EXPECT_THAT(fileDuration(out), testing::AllOf(testing::Ge(4.8 - 0.01), testing::Le(4.8 + overshoot)));
  EXPECT_NEAR(number(streamEntry(out, "a:0", "duration")), 4.8, 0.05);
  // Shown: the source's frame at 2.5 s first, then every one to 7.3 s.
  const std::vector<int> shown = shownIndices(out);
  ASSERT_FALSE(shown.empty());
  // 2.5 s × 30 is frame 75. The packets from the key frame at 2 s are in the file, but a player
  // must not show what they hold before 2.5 s.
  EXPECT_EQ(shown.front(), 75);
  // The expected list takes its length from what was shown, so this checks for gaps and order; the
  // line below bounds the end.
  EXPECT_EQ(shown, stepping(75, 75 + int(shown.size()), 1));
  // 7.3 s × 30 is 219, so 218 is the last frame before the end; the five frames of allowed
  // overshoot make it 223.
  EXPECT_THAT(shown.back(), testing::AllOf(testing::Ge(218), testing::Le(223)));
  // Not encoded again: the packets are the source's, from its key frame at 2 s on.
  const Packets source = videoPackets(Sources::keyed(), 2.0);
  const Packets cut = videoPackets(out);
  ASSERT_GE(source.at, 0);
  // Keeps the slice below within the source's list.
  ASSERT_LE(source.at + qsizetype(cut.sizes.size()), qsizetype(source.sizes.size()));
  // Packet sizes serve as a fingerprint: a new encoding would hardly give the same sequence of
  // sizes.
  EXPECT_EQ(cut.sizes, std::vector<int>(source.sizes.begin() + source.at,
                                        source.sizes.begin() + source.at + qsizetype(cut.sizes.size())));
}

TEST_F(VideoExportTrim, PlaysInTheMediaPlayer) {
  // The media backend is chosen when the application object is made: in a child. Full
  // stacks let the leak check tell the backend's own leaks from ours.
  if (!test::inChild()) {
    return test::runInChild({}, {QStringLiteral("QT_MEDIA_BACKEND=ffmpeg"),
                                 QStringLiteral("ASAN_OPTIONS=fast_unwind_on_malloc=0")});
  }
  const QString out = path(QStringLiteral("play.mp4"));
  ASSERT_TRUE(trim(Sources::keyed(), between(2.5, 7.3), out));
  QMediaPlayer player;
  QVideoSink sink;
  player.setVideoSink(&sink);
  std::vector<int> shown;
  // Notifications without a valid frame are skipped, since they hold no picture to read an index
  // from.
  QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& frame) {
    if (frame.isValid()) shown.push_back(indexIn(frame.toImage()));
  });
  bool failed = false;
  QObject::connect(&player, &QMediaPlayer::errorOccurred, [&] { failed = true; });
  // The player reports through the event loop, so waiting has to keep it running. The wait also
  // ends on a player error or after 60 s, and the condition is then evaluated once more, which
  // makes a timeout return false.
  const auto waitFor = [&](const auto& done) {
    const QDeadlineTimer bound(60'000);
    while (!done() && !failed && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
  };
  player.setSource(QUrl::fromLocalFile(out));
  ASSERT_TRUE(waitFor([&] { return player.mediaStatus() == QMediaPlayer::LoadedMedia; }))
      << player.errorString().toStdString();
  // In milliseconds.
  EXPECT_NEAR(player.duration(), 4800, 100);
  player.play();
  ASSERT_TRUE(waitFor([&] { return player.mediaStatus() == QMediaPlayer::EndOfMedia; }))
      << player.errorString().toStdString();
  EXPECT_FALSE(failed) << player.errorString().toStdString();
  ASSERT_FALSE(shown.empty());
  // A player that ignored the hidden lead-in would show frame 60, the key frame at 2 s, first.
  EXPECT_EQ(shown.front(), 75);
}

TEST_F(VideoExportTrim, ReplacesAFileAtTheOutput) {
  const QString out = path(QStringLiteral("old.mp4"));
  put(out, QByteArray(1 << 20, 'x'));
  ASSERT_TRUE(trim(Sources::keyed(), between(4, 5), out));
  const auto facts = SyntheticVideo::inspect(out).result();
  ASSERT_TRUE(facts) << facts.error().text.toStdString();
  // The range starts on the key frame at 4 s; up to five reordered frames may lengthen its end, as
  // in the cut above.
  EXPECT_THAT(facts->duration, testing::AllOf(testing::Ge(1 - 0.01), testing::Le(1 + 5 / 30.0)));
  EXPECT_EQ(facts->size, (Size{320, 240}));
  EXPECT_TRUE(facts->hasAudio);
  EXPECT_EQ(shownIndices(out).front(), 120);
}

// The outputs are temporary files in a folder other users may share: each is readable by
// its owner alone whatever the umask, and a link put where one goes is replaced, never
// followed.
TEST_F(VideoExportTrim, EveryOutputIsItsOwnersAloneAndNoLinkIsFollowed) {
  const QString victim = path(QStringLiteral("victim"));
  put(victim, "theirs");
  const QString linked = path(QStringLiteral("linked.mp4"));
  ASSERT_TRUE(QFile::link(victim, linked));
  const QString gifOut = path(QStringLiteral("out.gif"));
  const QString synthetic = path(QStringLiteral("synthetic.mp4"));
  // With no bits masked, the files get exactly the permissions they are created with, so 0600
  // cannot come from the environment.
  const mode_t umask = ::umask(0);
  // Results are only collected until the mask is restored: an ASSERT in between would leave the
  // test early and pass the open mask on to later tests.
  const bool trimmed = bool(trim(Sources::keyed(), between(4, 5), linked));
  const bool compacted = bool(compact(Sources::keyed(), path(QStringLiteral("small.mp4")), 15'000'000));
  const bool encoded = bool(GIFEncoder::encode(Sources::keyed(), gifOut, GIFEncoder::Options{5, 64, {}}).result());
  const bool written = bool(SyntheticVideo::write(synthetic, {64, 48}, 10, 0.5, false, [](QPainter&, int, Size) {}).result());
  ::umask(umask);
  ASSERT_TRUE(trimmed && compacted && encoded && written);
  for (const QString& output : {linked, path(QStringLiteral("small.mp4")), gifOut, synthetic}) {
    struct stat info;
    // lstat looks at the name itself, so a link that was left in place shows up as no regular
    // file.
    ASSERT_EQ(::lstat(QFile::encodeName(output).constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << output.toStdString();
    EXPECT_EQ(info.st_mode & 0777, 0600u) << output.toStdString();
  }
  QFile kept(victim);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // A write that went through the link would have changed this content.
  EXPECT_EQ(kept.readAll(), "theirs");
}

TEST_F(VideoExportTrim, FailuresAreErrorsNotFiles) {
  const QString gif = path(QStringLiteral("clip.gif"));
  // GIF pictures cannot be carried over into an MP4 file as they are, so this source opens well
  // but cannot be trimmed without encoding.
  ASSERT_EQ(test::decode(Sources::sixty(), "-t 0.2", gif).exitCode, 0);
  const QString out = path(QStringLiteral("out.mp4"));
  const struct {
    const char* what;
    QString source;
    MediaTimeRange range;
    QString to;
    Kind kind;
    const char* text;
  } cases[] = {
      {"an empty range", Sources::keyed(), between(3, 3), out, Kind::cannotStart, "range"},
      {"an inverted range", Sources::keyed(), between(3, 2), out, Kind::cannotStart, "range"},
      {"a range before the start", Sources::keyed(), between(-1, 2), out, Kind::cannotStart, "range"},
      {"a range past the end", Sources::keyed(), between(10.5, 12), out, Kind::cannotStart, "range"},
      {"a missing source", path(QStringLiteral("missing.mp4")), between(0, 1), out, Kind::failed,
       "No such file or directory"},
      {"nothing an MP4 file holds", gif, between(0, 0.1), out, Kind::cannotStart, "passthrough"},
      {"a missing folder", Sources::keyed(), between(0, 1), path(QStringLiteral("missing/out.mp4")),
       Kind::cannotStart, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // As for the compact copies, each case starts with a file at the output, so that its removal
    // can be seen.
    put(out, "an older file");
    const auto trimmed = trim(c.source, c.range, c.to);
    ASSERT_FALSE(trimmed);
    // Here every row knows its exact text, so kind and text are compared together.
    EXPECT_EQ(trimmed.error(), (VideoExportError{c.kind, QString::fromUtf8(c.text)}));
    if (c.to == out) {
      EXPECT_FALSE(QFileInfo::exists(out)) << "an empty or older file is left as if written";
    }
  }
}

}  // namespace
}  // namespace tovi
