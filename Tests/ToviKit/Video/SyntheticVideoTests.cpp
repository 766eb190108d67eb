/*
 * Exercises the synthetic clip writer and its inspector by writing small MP4 files into a
 * temporary folder and reading them back, both through the inspector and through ffmpeg and
 * ffprobe, so that an error shared by writer and inspector still shows. The fixture's wrappers
 * block until an operation has ended, so a test body reads as plain sequential code. Painting
 * callbacks run on another thread in the meantime; they may write to the test's local variables
 * without a lock because the test reads them only after the wait. Expected failures are checked by
 * error kind and, where it is known, by text.
 */
#include "ToviKit/Video/SyntheticVideo.h"

#include "MediaTools.h"
#include "Support/ChildRun.h"
#include "Support/FileSizeLimit.h"
#include "Support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace tovi {

namespace SyntheticVideo {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of Facts; in another one a failed comparison would print raw bytes.
void PrintTo(const Facts& facts, std::ostream* os) {
  *os << facts.duration << " s, " << facts.size.width << " x " << facts.size.height
      << (facts.hasAudio ? ", sound" : ", silent");
}
}  // namespace SyntheticVideo

namespace {

using SyntheticVideo::Facts;
using Kind = VideoExportError::Kind;

using test::decode;
using test::frameTimes;
using test::probe;
using test::probeEntries;
using test::streamTypes;
using test::ToolRun;

// "width,height,pix_fmt" of the video stream.
QString videoStream(const QString& path) {
  const QJsonArray streams =
      probeEntries(path, QStringLiteral("stream=width,height,pix_fmt"), QStringLiteral("v:0"));
  // The empty string equals none of the expected texts, so a file without a video stream fails the
  // comparison instead of being indexed out of range.
  if (streams.size() != 1) return {};
  const QJsonValue stream = streams[0];
  return QStringLiteral("%1,%2,%3")
      .arg(stream[QStringLiteral("width")].toInt())
      .arg(stream[QStringLiteral("height")].toInt())
      .arg(stream[QStringLiteral("pix_fmt")].toString());
}

// The decoded sound as 48 kHz mono 16-bit samples.
std::vector<qint16> decodedSound(const QString& path) {
  // Raw s16le output has no header, so the bytes are the samples themselves. They are copied as
  // they stand, which needs a little-endian host.
  const QByteArray bytes = decode(path, "-f s16le -ac 1 -ar 48000").out;
  std::vector<qint16> samples(size_t(bytes.size()) / 2);
  std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
  return samples;
}

// The amplitude of the `hz` component of 48 kHz samples, and the share of their energy it holds.
struct Component {
  // In sample units: a sine that peaks at 6000 gives about 6000.
  double amplitude = 0;
  // Near 1 for a pure sine of the frequency asked for, 0 for silence.
  double share = 0;
};

// Correlates the samples with a sine and a cosine of the frequency. Taking the hypotenuse of both
// sums makes the result independent of the phase at which the sound starts. The samples must not
// be empty, since the amplitude divides by their number.
Component component(const std::vector<qint16>& samples, double hz) {
  double inPhase = 0, quadrature = 0, energy = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double phase = 2 * std::numbers::pi * hz * double(i) / 48000;
    inPhase += samples[i] * std::sin(phase);
    quadrature += samples[i] * std::cos(phase);
    energy += double(samples[i]) * samples[i];
  }
  const double n = double(samples.size());
  // A sine of amplitude A sums to A × n / 2 against its own reference, so 2 / n gives back A.
  const double amplitude = 2 * std::hypot(inPhase, quadrature) / n;
  // The mean power of a sine is A² / 2, 18,000,000 for 6000, and it is set against the mean square
  // of the samples. Silence has no energy to divide by and gets the share 0.
  return {amplitude, energy > 0 ? (amplitude * amplitude / 2) / (energy / n) : 0};
}

// The painter for tests that look at the file's structure and not at its pictures.
void nothing(QPainter&, int, Size) {}

class SyntheticVideoTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const QString& name) const { return dir_.filePath(name); }

  // Waits for the write to end, so a callback that captures a test's locals by reference never
  // outlives them.
  static Result<void, VideoExportError> write(const QString& path, Size size, int fps, double seconds,
                                              bool withTone, SyntheticVideo::Draw draw = nothing) {
    return SyntheticVideo::write(path, size, fps, seconds, withTone, std::move(draw)).result();
  }

  static Result<Facts, VideoExportError> inspect(const QString& path) {
    return SyntheticVideo::inspect(path).result();
  }

  // GoogleTest makes a new fixture for each test, so tests do not see each other's files; the
  // folder goes with the fixture.
  QTemporaryDir dir_;
};

TEST_F(SyntheticVideoTest, MakesTruncSecondsTimesFpsFramesShownAtIndexOverFps) {
  const struct {
    double seconds;
    int fps;
    int frames;
  } cases[] = {
      {2.5, 30, 75},
      {1.0, 24, 24},
      // 29.97 frames: the part of a frame is cut.
      {0.999, 30, 29},
      {0.5, 60, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.fps);
    const QString file = path(QStringLiteral("frames.mp4"));
    ASSERT_TRUE(write(file, {64, 48}, c.fps, c.seconds, false));
    const std::vector<double> times = frameTimes(file);
    // Must stop the test on a mismatch, as the loop below indexes the times up to the expected
    // count.
    ASSERT_EQ(int(times.size()), c.frames);
    // Times such as 1/30 s have no finite decimal form, hence a tolerance; it is far below the
    // 1/60 s between the closest frames here.
    for (int i = 0; i < c.frames; ++i) EXPECT_NEAR(times[size_t(i)], double(i) / c.fps, 1e-5) << i;
  }
}

TEST_F(SyntheticVideoTest, DrawsEveryFrameInOrderOffTheGuiThread) {
  std::vector<int> indices;
  std::vector<Size> sizes;
  bool onGuiThread = false;
  const auto draw = [&](QPainter& painter, int index, Size size) {
    indices.push_back(index);
    sizes.push_back(size);
    // Accumulated with or, so a single frame drawn on the GUI thread is enough to fail the test.
    onGuiThread |= QThread::currentThread() == QCoreApplication::instance()->thread();
    // Each frame shows its index as a grey level, so the order can be read back.
    painter.fillRect(QRect(0, 0, 64, 48), QColor::fromRgb(index * 20, index * 20, index * 20));
  };
  const QString file = path(QStringLiteral("order.mp4"));
  // 1.25 s at 10 fps is 12.5 frames, cut to 12. The highest grey level is then 11 × 20 = 220,
  // still within a byte.
  ASSERT_TRUE(write(file, {64.5, 48.25}, 10, 1.25, true, draw));
  EXPECT_EQ(indices, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // The size as asked for, not the frame's whole pixels.
  EXPECT_THAT(sizes, testing::Each(Size{64.5, 48.25}));
  EXPECT_FALSE(onGuiThread);
  // One grey pixel a frame.
  const ToolRun gray = decode(file, "-vf scale=1:1 -f rawvideo -pix_fmt gray");
  ASSERT_EQ(gray.out.size(), 12);
  // Neighbouring frames differ by 20 levels, so a tolerance of 8 absorbs the compression and still
  // tells two swapped frames apart.
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(quint8(gray.out[i]), i * 20, 8) << i;
}

TEST_F(SyntheticVideoTest, FramesTakeTheWholePixelsOfTheSize) {
  const struct {
    Size size;
    const char* stream;
  } cases[] = {
      // An odd side cannot be 4:2:0.
      {{1279.6, 720.9}, "1279,720,yuv444p"},
      {{641, 480}, "641,480,yuv444p"},
      {{640, 481}, "640,481,yuv444p"},
      {{640.99, 480}, "640,480,yuv420p"},
  };
  // The expected text serves three checks: the stream's properties, the size of the decoded
  // picture and the size the inspector reports. 1279.6 must become 1279, which tells cutting from
  // rounding.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stream);
    const QString file = path(QStringLiteral("size.mp4"));
    ASSERT_TRUE(write(file, c.size, 30, 0.1, false));
    EXPECT_EQ(videoStream(file), QString::fromLatin1(c.stream));
    const QStringList expected = QString::fromLatin1(c.stream).split(QLatin1Char(','));
    EXPECT_EQ(test::firstFrame(file).size(), QSize(expected[0].toInt(), expected[1].toInt()));
    const auto facts = inspect(file);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->size, (Size{expected[0].toDouble(), expected[1].toDouble()}));
  }
}

TEST_F(SyntheticVideoTest, PaintsWithTheOriginAtTheTopLeft) {
  // Red in the top-left quadrant only: a flip moves it, swapped channels make it blue.
  const auto draw = [](QPainter& painter, int, Size size) {
    // For 320 x 240 this covers 160 x 120 pixels, so the other three quadrants keep the background
    // the writer gives a frame.
    painter.fillRect(QRectF(0, 0, size.width / 2, size.height / 2), Qt::red);
  };
  const QString file = path(QStringLiteral("red.mp4"));
  ASSERT_TRUE(write(file, {320, 240}, 30, 0.2, false, draw));
  const QImage frame = test::firstFrame(file);
  ASSERT_EQ(frame.size(), QSize(320, 240));
  // Colour conversion and lossy compression shift the values a little, so each channel may be off
  // by less than 24.
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
  };
  EXPECT_TRUE(near(frame.pixelColor(80, 60), Qt::red)) << frame.pixelColor(80, 60).name().toStdString();
  // The middles of the other three quadrants, far from the red edges that compression blurs.
  for (const QPoint p : {QPoint(240, 60), QPoint(80, 180), QPoint(240, 180)}) {
    EXPECT_TRUE(near(frame.pixelColor(p), Qt::black)) << p.x() << "," << p.y();
  }
}

TEST_F(SyntheticVideoTest, TheToneIsA440HzSoundTrackAsLongAsTheVideo) {
  const struct {
    double seconds;
    qint64 samples;
  } cases[] = {{1.0, 48000}, {0.25, 12000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const QString file = path(QStringLiteral("tone.mp4"));
    ASSERT_TRUE(write(file, {64, 48}, 30, c.seconds, true));
    const auto facts = inspect(file);
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->hasAudio);
    EXPECT_NEAR(facts->duration, c.seconds, 0.01);
    const QJsonArray audio =
        probeEntries(file, QStringLiteral("stream=codec_name,sample_rate,channels,time_base,duration_ts"),
                     QStringLiteral("a:0"));
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0][QStringLiteral("codec_name")], QStringLiteral("aac"));
    EXPECT_EQ(audio[0][QStringLiteral("sample_rate")], QStringLiteral("48000"));
    EXPECT_EQ(audio[0][QStringLiteral("channels")], 1);
    // The track declares exactly the tone's samples ...
    EXPECT_EQ(audio[0][QStringLiteral("time_base")], QStringLiteral("1/48000"));
    EXPECT_EQ(audio[0][QStringLiteral("duration_ts")], c.samples);
    // ... though this decoder also plays the padding of the last AAC frame.
    std::vector<qint16> sound = decodedSound(file);
    EXPECT_GE(qint64(sound.size()), c.samples);
    // AAC codes 1024 samples a frame: 12,000 samples need 12 frames, or 12,288 samples, so the
    // padding stays below one frame.
    EXPECT_LT(qint64(sound.size()), c.samples + 1024);
    // The encoder's start-up and end are no steady tone.
    sound = std::vector<qint16>(sound.begin() + 1024, sound.end() - 1024);
    // 6000 is the tone's peak value. A lossy encoder does not return it exactly, so 5 percent
    // either way is accepted.
    const Component tone = component(sound, 440);
    EXPECT_NEAR(tone.amplitude, 6000, 300);
    EXPECT_GT(tone.share, 0.95);
    // The counter-check: a frequency that is not in the tone must measure close to nothing.
    EXPECT_LT(component(sound, 1000).amplitude, 100);
  }
}

TEST_F(SyntheticVideoTest, WithoutToneThereIsNoSoundTrack) {
  const QString file = path(QStringLiteral("silent.mp4"));
  ASSERT_TRUE(write(file, {64, 48}, 30, 2.5, false));
  const auto facts = inspect(file);
  ASSERT_TRUE(facts) << facts.error().text.toStdString();
  // 2.5 s at 30 fps is exactly 75 frames, so no part of a frame is cut and the length can be
  // compared without a tolerance.
  EXPECT_EQ(facts.value(), (Facts{2.5, {64, 48}, false}));
  EXPECT_EQ(streamTypes(file), QStringList{QStringLiteral("video")});
}

TEST_F(SyntheticVideoTest, ALengthShorterThanAFrameGivesAValidFileWithoutFrames) {
  // The muxer leaves a track without samples out: no video track, only the tone's.
  const struct {
    bool withTone;
    Facts facts;
    QStringList streams;
  } cases[] = {
      {false, {0, {0, 0}, false}, {}},
      {true, {0.01, {0, 0}, true}, {QStringLiteral("audio")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withTone);
    int drawn = 0;
    const QString file = path(QStringLiteral("short.mp4"));
    // 0.01 s at 30 fps is 0.3 frames, cut to none, while the tone still has 480 samples.
    ASSERT_TRUE(write(file, {64, 48}, 30, 0.01, c.withTone, [&](QPainter&, int, Size) { ++drawn; }));
    EXPECT_EQ(drawn, 0);
    const auto facts = inspect(file);
    ASSERT_TRUE(facts) << facts.error().text.toStdString();
    EXPECT_NEAR(facts->duration, c.facts.duration, 0.001);
    EXPECT_EQ(facts->size, c.facts.size);
    EXPECT_EQ(facts->hasAudio, c.facts.hasAudio);
    // The other reader of MP4 files reads it too, without a complaint.
    const ToolRun read = probe(file, {QStringLiteral("-show_format")});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.err, QByteArray());
    EXPECT_TRUE(read.out.contains("format_name=mov,mp4")) << read.out.toStdString();
    EXPECT_EQ(streamTypes(file), c.streams);
  }
}

TEST_F(SyntheticVideoTest, ReplacesAFileAtThePath) {
  const QString file = path(QStringLiteral("old.mp4"));
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // One mebibyte is far more than the new clip needs, so remains of the old content would show in
  // the size checked at the end.
  old.write(QByteArray(1 << 20, 'x'));
  old.close();
  ASSERT_TRUE(write(file, {64, 48}, 30, 0.5, false));
  const auto facts = inspect(file);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts.value(), (Facts{0.5, {64, 48}, false}));
  EXPECT_LT(QFileInfo(file).size(), 1 << 20);
}

TEST_F(SyntheticVideoTest, WhatCannotStartIsReportedWithTheReason) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.mp4")));
  // Each row spoils one argument and keeps the others usable, so the error can be traced to it. A
  // width of 0.5 has no whole pixel, and 1e300 is beyond what an integer can hold.
  const struct {
    const char* what;
    const char* name;
    Size size;
    int fps;
    double seconds;
    // The library's text, when it is known.
    const char* text;
  } cases[] = {
      {"a folder at the path", "folder.mp4", {64, 48}, 30, 1, "Is a directory"},
      {"a missing folder", "missing/out.mp4", {64, 48}, 30, 1, "No such file or directory"},
      {"no pixels", "empty.mp4", {0.5, 48}, 30, 1, nullptr},
      {"no frame rate", "still.mp4", {64, 48}, 0, 1, "fps"},
      {"an endless length", "endless.mp4", {64, 48}, 30, INFINITY, "seconds"},
      {"a size past any integer", "huge.mp4", {1e300, 48}, 30, 1, "size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int drawn = 0;
    const auto draw = [&](QPainter&, int, Size) { ++drawn; };
    const auto written = write(path(QString::fromLatin1(c.name)), c.size, c.fps, c.seconds, true, draw);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, Kind::cannotStart);
    EXPECT_FALSE(written.error().text.isEmpty());
    if (c.text) {
      EXPECT_EQ(written.error().text, QString::fromLatin1(c.text));
    }
    // The refusal comes before the first frame is painted.
    EXPECT_EQ(drawn, 0);
  }
  // A refused write neither removes the folder in its way nor creates the one that is missing.
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder.mp4"))).isDir());
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing"))));
}

TEST_F(SyntheticVideoTest, AFullDiskFailsTheWrite) {
  // The file size limit holds for the whole process: the test runs alone in a child.
  if (!test::inChild()) return test::runInChild({}, {});
  // Noise does not compress: the file outgrows the limit in its first frames.
  std::mt19937 random(7);
  const auto draw = [&](QPainter& painter, int, Size) {
    QImage noise(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
      auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
      // Format_RGB32 expects the top byte of a pixel to be 0xff; random bits may fill only the
      // lower three.
      for (int x = 0; x < noise.width(); ++x) line[x] = random() | 0xff000000u;
    }
    painter.drawImage(0, 0, noise);
  };
  Result<void, VideoExportError> written;
  {
    // Only the write runs while the limit object lives; the checks and their output come after the
    // block.
    const test::FileSizeLimit fullDisk(64 * 1024);
    written = write(path(QStringLiteral("full.mp4")), {160, 120}, 30, 2, true, draw);
  }
  ASSERT_FALSE(written);
  // The system's own text for the failed write has to arrive unchanged. The kind is failed and not
  // cannotStart, because the write was already under way.
  EXPECT_EQ(written.error(), VideoExportError::failed(QStringLiteral("File too large")));
}

TEST_F(SyntheticVideoTest, InspectReadsAnAudioOnlyFileAsSizeZero) {
  // AAC with a cover picture, which the container keeps as a video stream of one picture.
  const auto facts = inspect(test::fixturesDir() + QStringLiteral("/video/tone-with-cover.m4a"));
  ASSERT_TRUE(facts) << facts.error().text.toStdString();
  EXPECT_NEAR(facts->duration, 0.5, 0.001);
  // The cover picture must not be taken for a video track, although the container lists it as one.
  EXPECT_EQ(facts->size, (Size{0, 0}));
  EXPECT_TRUE(facts->hasAudio);
}

TEST_F(SyntheticVideoTest, InspectFailsWithTheReasonOnWhatIsNoMediaFile) {
  const QString video = path(QStringLiteral("whole.mp4"));
  ASSERT_TRUE(write(video, {64, 48}, 30, 1, true));
  QFile whole(video);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  // Returns the path so that a table row can create its own file in place. It uses EXPECT because
  // ASSERT returns without a value, which a lambda that returns a string does not allow.
  const auto put = [&](const QString& name, const QByteArray& content) {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path(name);
  };
  const struct {
    const char* what;
    QString path;
  } cases[] = {
      {"a missing file", path(QStringLiteral("missing.mp4"))},
      {"text named .mp4", put(QStringLiteral("text.mp4"), "just some text, no video\n")},
      {"an empty file", put(QStringLiteral("empty.mp4"), {})},
      // As an interrupted write leaves it: the index, written last, is missing.
      {"the first half of a video", put(QStringLiteral("half.mp4"), bytes.left(bytes.size() / 2))},
      {"a folder", dir_.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto facts = inspect(c.path);
    ASSERT_FALSE(facts);
    EXPECT_EQ(facts.error().kind, Kind::failed);
    EXPECT_FALSE(facts.error().text.isEmpty());
  }
}

// The path is taken by value: the coroutine's frame then owns a copy that stays valid across its
// suspensions. A failure of either step becomes nullopt, which cannot equal the expected facts.
QCoro::Task<std::optional<Facts>> writeThenInspect(QString file) {
  const auto written = co_await SyntheticVideo::write(file, {64, 48}, 30, 0.5, true, nothing);
  if (!written) co_return std::nullopt;
  const auto facts = co_await SyntheticVideo::inspect(file);
  if (!facts) co_return std::nullopt;
  co_return facts.value();
}

TEST_F(SyntheticVideoTest, ACoroutineAwaitsBoth) {
  // Runs an event loop until the task is done, so the coroutine can be resumed on this thread.
  const auto facts = QCoro::waitFor(writeThenInspect(path(QStringLiteral("awaited.mp4"))));
  EXPECT_EQ(facts, (Facts{0.5, {64, 48}, true}));
}

}  // namespace
}  // namespace tovi
