#include "ToviKit/Video/GIFEncoder.h"

#include "ToviKit/Video/SyntheticVideo.h"

#include "MediaTools.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tovi {

// Defined with the synthetic video's tests, in the same executable.
void PrintTo(const Size& size, std::ostream* os);

namespace GIFEncoder {
void PrintTo(const Facts& facts, std::ostream* os) {
  *os << facts.frames << " frames, " << facts.duration << " s, " << facts.size.width << " x "
      << facts.size.height;
}
}  // namespace GIFEncoder

namespace {

using GIFEncoder::Facts;
using GIFEncoder::Failure;
using GIFEncoder::Options;

// The GIFs are read back from outside too, with the command-line tools.
QByteArray run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(120000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

QStringList words(const char* line) {
  return QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Frame `index` of `video` after the filters `filters` (e.g. a scale), as a picture.
QImage decodedFrame(const QString& video, int index, const QString& filters = {}) {
  const QString png = video + QStringLiteral(".%1.png").arg(index);
  QString chain = QStringLiteral("select=eq(n\\,%1)").arg(index);
  if (!filters.isEmpty()) chain += QLatin1Char(',') + filters;
  run(QStringLiteral("ffmpeg"),
      words("-v error -i") + QStringList{video, QStringLiteral("-vf"), chain} + words("-frames:v 1 -y") + QStringList{png});
  return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// Peak signal-to-noise ratio of two pictures of one size over their colour channels, in dB.
double psnr(const QImage& a, const QImage& b) {
  double squares = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const int dr = qRed(rowA[x]) - qRed(rowB[x]);
      const int dg = qGreen(rowA[x]) - qGreen(rowB[x]);
      const int db = qBlue(rowA[x]) - qBlue(rowB[x]);
      squares += dr * dr + dg * dg + db * db;
    }
  }
  const double mean = squares / (3.0 * a.width() * a.height());
  return 10 * std::log10(255.0 * 255.0 / mean);
}

// Every frame one flat colour of its own, so a GIF frame tells which source frame it is.
QColor colourOf(int index) { return QColor::fromHsv((index * 37) % 360, 255, 255); }

Options at(double fps, int maxPixelSide = 1200) {
  Options options;
  options.fps = fps;
  options.maxPixelSide = maxPixelSide;
  return options;
}

Options within(Options options, MediaTimeRange range) {
  options.timeRange = range;
  return options;
}

// Colours through the video's and the GIF's compression come back close, not equal.
bool looksLike(const QColor& seen, const QColor& drawn) {
  return std::abs(seen.red() - drawn.red()) <= 16 && std::abs(seen.green() - drawn.green()) <= 16 &&
         std::abs(seen.blue() - drawn.blue()) <= 16;
}

void flat(QPainter& painter, int index, Size size) {
  painter.fillRect(QRectF(0, 0, size.width, size.height), colourOf(index));
}

// A screen: a gradient desktop, a window of text, and a card that moves across it.
void screen(QPainter& p, int index, Size size) {
  QLinearGradient wallpaper(0, 0, size.width, size.height);
  wallpaper.setColorAt(0, QColor(40, 70, 140));
  wallpaper.setColorAt(1, QColor(200, 90, 120));
  p.fillRect(QRectF(0, 0, size.width, size.height), wallpaper);
  const QRectF window(size.width / 10, size.height / 8, size.width * 0.6, size.height * 0.7);
  p.fillRect(window, QColor(250, 250, 250));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(int(size.height / 24));
  p.setFont(font);
  p.setPen(QColor(30, 30, 30));
  for (int line = 0; line < 8; ++line) {
    p.drawText(window.adjusted(12, 12 + line * size.height / 14, -12, 0), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Line %1 of the quarterly report, as typed").arg(line + 1));
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(40, 160, 90));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(20 + index * size.width / 90, size.height * 0.55, size.width / 4, size.height / 5), 12, 12);
}

class GIFEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const QString& name) const { return dir_.filePath(name); }

  QString video(const QString& name, Size size, int fps, double seconds, SyntheticVideo::Draw draw = flat) {
    const QString file = path(name);
    const auto written = SyntheticVideo::write(file, size, fps, seconds, false, std::move(draw)).result();
    EXPECT_TRUE(written) << written.error().text.toStdString();
    return file;
  }

  static Result<void, Failure> encode(const QString& video, const QString& gif, const Options& options,
                                      GIFEncoder::Progress progress = {}, std::stop_token stop = {}) {
    return GIFEncoder::encode(video, gif, options, std::move(progress), std::move(stop)).result();
  }

  QTemporaryDir dir_;
};

TEST_F(GIFEncoderTest, EveryFrameLastsTheFpsInWholeCentisecondsAtLeastTwo) {
  // 60 fps, so that there is a frame near every time of every row.
  const QString source = video(QStringLiteral("clip.mp4"), {32, 24}, 60, 2);
  const struct {
    double fps;
    double delay;
  } cases[] = {{15, 0.07}, {10, 0.1}, {24, 0.04}, {30, 0.03}, {60, 0.02}, {45, 0.02}, {0, 1}, {-3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fps " << c.fps);
    const QString gif = path(QStringLiteral("delay.gif"));
    ASSERT_TRUE(encode(source, gif, at(c.fps)));
    const auto facts = GIFEncoder::inspect(gif);
    ASSERT_TRUE(facts);
    // floor(2 / d) frames, each d long.
    EXPECT_EQ(facts->frames, int(std::floor(2 / c.delay + 1e-9)));
    EXPECT_NEAR(facts->duration, facts->frames * c.delay, 1e-9);
    // Each frame on its own, as a player sees it.
    const QJsonArray frames =
        QJsonDocument::fromJson(run(QStringLiteral("ffprobe"), words("-v error -show_entries packet=duration_time -of json") +
                                                                   QStringList{gif}))
            .object()[QStringLiteral("packets")]
            .toArray();
    ASSERT_EQ(frames.size(), facts->frames);
    for (const QJsonValue frame : frames) {
      EXPECT_NEAR(frame[QStringLiteral("duration_time")].toString().toDouble(), c.delay, 1e-9);
    }
  }
}

TEST_F(GIFEncoderTest, TakesFloorOfLengthOverDelayFramesFromTheStart) {
  const struct {
    double seconds;
    int sourceFps;
    int frames;
  } cases[] = {
      // 7 / 0.07 is 99.999... in doubles.
      {7, 30, 99},
      {10, 30, 142},
      // A length under 0.05 s counts as 0.05: floor(0.05 / 0.07) = 0, raised to one frame.
      {0.03, 100, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s");
    const QString source = video(QStringLiteral("clip.mp4"), {32, 24}, c.sourceFps, c.seconds);
    const QString gif = path(QStringLiteral("count.gif"));
    ASSERT_TRUE(encode(source, gif, at(15)));
    const auto facts = GIFEncoder::inspect(gif);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->frames, c.frames);
    // The first frame is the source's first.
    EXPECT_PRED2(looksLike, decodedFrame(gif, 0).pixelColor(16, 12), colourOf(0));
  }
}

TEST_F(GIFEncoderTest, ATwoSecondVideoGives28FramesOf1_96SecondsLoopingForever) {
  const QString source = video(QStringLiteral("clip.mp4"), {320, 240}, 30, 2, screen);
  const QString gif = path(QStringLiteral("clip.gif"));
  {
    QFile old(gif);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file in the way");
  }
  ASSERT_TRUE(encode(source, gif, at(15)));
  EXPECT_EQ(GIFEncoder::inspect(gif), (Facts{28, 1.96, {320, 240}}));
  QFile file(gif);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The looping block with a repeat count of 0: forever.
  EXPECT_TRUE(file.readAll().contains(QByteArray("NETSCAPE2.0\x03\x01\x00\x00", 16)));
}

TEST_F(GIFEncoderTest, ScalesTheLongerSideDownToMaxPixelSideOnly) {
  const struct {
    Size source;
    Size gif;
  } cases[] = {{{1920, 1080}, {1200, 675}}, {{1000, 800}, {1000, 800}}, {{1080, 1920}, {675, 1200}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source.width << " x " << c.source.height);
    const QString source = video(QStringLiteral("clip.mp4"), c.source, 30, 0.1);
    const QString gif = path(QStringLiteral("scaled.gif"));
    ASSERT_TRUE(encode(source, gif, at(15)));
    const auto facts = GIFEncoder::inspect(gif);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->size, c.gif);
    EXPECT_EQ(decodedFrame(gif, 0).size(), QSize(int(c.gif.width), int(c.gif.height)));
  }
}

TEST_F(GIFEncoderTest, TimesWithoutAFrameAreLeftOutButCountedForProgress) {
  // Frames at 0, 0.2, 0.4 ... s; times 0.07 s apart with ±0.035 s around them: only the
  // times 0, 0.21, 0.42, 0.63 and 0.77 s have a frame near enough, of 14 times.
  const QString source = video(QStringLiteral("slow.mp4"), {32, 24}, 5, 1);
  const QString gif = path(QStringLiteral("slow.gif"));
  std::mutex guard;
  std::vector<double> reported;
  bool offGuiThread = true;
  ASSERT_TRUE(encode(source, gif, at(15), [&](double fraction) {
    const std::lock_guard lock(guard);
    reported.push_back(fraction);
    offGuiThread = offGuiThread && QThread::currentThread() != qApp->thread();
  }));
  // The two times after the source's last frame are counted together once it has ended.
  std::vector<double> expected;
  for (int k = 1; k <= 12; ++k) expected.push_back(double(k) / 14);
  expected.push_back(1);
  EXPECT_EQ(reported, expected);
  EXPECT_TRUE(offGuiThread);
  EXPECT_EQ(GIFEncoder::inspect(gif), (Facts{5, 0.35, {32, 24}}));
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_PRED2(looksLike, decodedFrame(gif, frame).pixelColor(16, 12), colourOf(frame)) << frame;
  }
}

TEST_F(GIFEncoderTest, EncodesOnlyTheTimeRange) {
  const QString source = video(QStringLiteral("clip.mp4"), {32, 24}, 10, 3);
  const QString gif = path(QStringLiteral("range.gif"));
  // 1.2 s to 1.7 s: five frames of 0.1 s, the first the source's frame at 1.2 s.
  ASSERT_TRUE(encode(source, gif, within(at(10), {{12, 10}, {5, 10}})));
  EXPECT_EQ(GIFEncoder::inspect(gif), (Facts{5, 0.5, {32, 24}}));
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_PRED2(looksLike, decodedFrame(gif, frame).pixelColor(16, 12), colourOf(12 + frame)) << frame;
  }
}

TEST_F(GIFEncoderTest, AStopEndsTheEncodingAfterTheFrameInHand) {
  const QString source = video(QStringLiteral("clip.mp4"), {32, 24}, 30, 2);
  std::stop_source stop;
  int reported = 0;
  const auto stopped = encode(
      source, path(QStringLiteral("stopped.gif")), at(15),
      [&](double) {
        if (++reported == 3) stop.request_stop();
      },
      stop.get_token());
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), Failure(GIFEncoder::Stopped{}));
  EXPECT_EQ(reported, 3);
}

TEST_F(GIFEncoderTest, AFileClaimingYearsBecomesAGifOfTheFramesItHolds) {
  // A damaged recording: 0.6 s of 48x32 video at 10 fps beside a sound track whose length says
  // 23 billion seconds. Walking every time of that length took minutes; a stop after a
  // thousand reports tells.
  const QString source =
      test::sourceDir() + QStringLiteral("/Tests/fuzz/corpus/video-conversion/audio-claims-years.mp4");
  const QString gif = path(QStringLiteral("years.gif"));
  std::stop_source stop;
  int reported = 0;
  double last = 0;
  const auto made = encode(
      source, gif, at(15),
      [&](double fraction) {
        last = fraction;
        if (++reported == 1000) stop.request_stop();
      },
      stop.get_token());
  ASSERT_TRUE(made) << "reported " << reported << " times";
  EXPECT_EQ(last, 1.0);
  const auto facts = GIFEncoder::inspect(gif);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->size, (Size{48, 32}));
  EXPECT_GE(facts->frames, 1);
  EXPECT_LE(facts->frames, 6);
}

TEST_F(GIFEncoderTest, AFileWithoutVideoFailsBeforeTheDestinationIsTouched) {
  const QString gif = path(QStringLiteral("kept.gif"));
  {
    QFile old(gif);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
  }
  // Sound with a cover picture: the picture is no video track.
  const auto made =
      encode(test::fixturesDir() + QStringLiteral("/video/tone-with-cover.m4a"), gif, GIFEncoder::Options::compact);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), Failure(GIFEncoderError::noVideoTrack));
  QFile kept(gif);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "kept");
}

TEST_F(GIFEncoderTest, WhatCannotBeReadOrWrittenIsReported) {
  const QString source = video(QStringLiteral("clip.mp4"), {32, 24}, 30, 0.5);
  const auto missing = encode(path(QStringLiteral("missing.mp4")), path(QStringLiteral("a.gif")), Options{});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(std::holds_alternative<VideoExportError>(missing.error()));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.gif"))));

  const QString nowhere = path(QStringLiteral("no/such/folder/b.gif"));
  const auto unmade = encode(source, nowhere, Options{});
  ASSERT_FALSE(unmade);
  EXPECT_EQ(unmade.error(), Failure(GIFEncoderError::cannotCreateDestination));
  EXPECT_FALSE(QFile::exists(nowhere));

  // The index whole, every coded picture zeroed: the file opens and no frame decodes, which
  // is the source's failure, not the GIF's.
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  const qsizetype pictures = bytes.indexOf("mdat") + 4;
  const qsizetype index = bytes.indexOf("moov") - 4;
  ASSERT_LT(pictures, index) << "the index after the pictures, as the writer puts it";
  std::fill(bytes.begin() + pictures, bytes.begin() + index, '\0');
  ASSERT_TRUE(file.seek(0));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();
  const auto blank = encode(source, path(QStringLiteral("c.gif")), Options{});
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error(), Failure(VideoExportError::failed(QStringLiteral("frames"))));
}

TEST_F(GIFEncoderTest, ACorruptStretchIsSkippedAndTheGifFinished) {
  const QString source = video(QStringLiteral("clip.mp4"), {320, 240}, 30, 4, screen);
  {
    // Noise over the middle of the coded pictures; the index at the file's end stays whole.
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    ASSERT_TRUE(file.seek(size * 2 / 5));
    QByteArray noise(int(size / 5), '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919) ^ (i >> 3));
    file.write(noise);
  }
  const QString gif = path(QStringLiteral("corrupt.gif"));
  double last = 0;
  ASSERT_TRUE(encode(source, gif, at(15), [&](double fraction) { last = fraction; }));
  EXPECT_EQ(last, 1.0);
  const auto facts = GIFEncoder::inspect(gif);
  ASSERT_TRUE(facts);
  EXPECT_GT(facts->frames, 0);
  EXPECT_LE(facts->frames, 57);
  // Finished: the file ends with the trailer.
  QFile file(gif);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().endsWith('\x3B'));
}

TEST_F(GIFEncoderTest, ColoursAreNoWorseThanTheCommandLinePaletteFilters) {
  const QString source = video(QStringLiteral("screen.mp4"), {640, 360}, 30, 2, screen);
  const QString ours = path(QStringLiteral("ours.gif"));
  ASSERT_TRUE(encode(source, ours, at(15, 320)));
  const QString theirs = path(QStringLiteral("theirs.gif"));
  run(QStringLiteral("ffmpeg"),
      words("-v error -i") + QStringList{source} +
          words("-vf fps=100/7,scale=320:180:flags=bicubic,split[a][b];[a]palettegen[p];[b][p]paletteuse -loop 0 -y") +
          QStringList{theirs});
  // GIF frame 10 is at 0.7 s: the source's frame 21 in both.
  const QImage reference = decodedFrame(source, 21, QStringLiteral("scale=320:180:flags=bicubic"));
  const double ourPsnr = psnr(decodedFrame(ours, 10), reference);
  const double theirPsnr = psnr(decodedFrame(theirs, 10), reference);
  EXPECT_GE(ourPsnr, theirPsnr - 1) << "ours " << ourPsnr << " dB, theirs " << theirPsnr << " dB";
}

// A video whose track is turned by its display matrix: the GIF shows it upright, as a
// player does, at the upright size, also when it is scaled down.
TEST_F(GIFEncoderTest, TheFramesOfATurnedVideoAreUpright) {
  const QString stored = video(QStringLiteral("stored.mp4"), {64, 36}, 10, 1, [](QPainter& p, int, Size size) {
    p.fillRect(QRectF(0, 0, size.width, size.height), Qt::blue);
    p.fillRect(QRectF(0, 0, 16, 12), Qt::red);
  });
  const QString turned = path(QStringLiteral("turned.mp4"));
  test::writeTurned(stored, 90, turned);
  const QImage player = test::firstFrame(turned);
  ASSERT_EQ(player.size(), QSize(36, 64)) << "the file is turned";

  const QString gif = path(QStringLiteral("turned.gif"));
  ASSERT_TRUE(encode(turned, gif, at(10)));
  EXPECT_EQ(GIFEncoder::inspect(gif)->size, (Size{36, 64}));
  const QImage first = decodedFrame(gif, 0);
  ASSERT_EQ(first.size(), player.size());
  for (const QPoint corner : {QPoint(3, 3), QPoint(32, 3), QPoint(3, 60), QPoint(32, 60)})
    EXPECT_TRUE(looksLike(first.pixelColor(corner), player.pixelColor(corner)))
        << corner.x() << "," << corner.y() << " " << first.pixelColor(corner).name().toStdString();

  ASSERT_TRUE(encode(turned, gif, at(10, 32)));
  EXPECT_EQ(GIFEncoder::inspect(gif)->size, (Size{18, 32}));
}

// Builds a GIF by hand: a 40 × 30 logical screen with a global colour table of two
// entries, then `body`, then the trailer.
QByteArray gifFile(const QByteArray& body, bool trailer = true) {
  QByteArray bytes("GIF89a");
  bytes += QByteArray("\x28\x00\x1e\x00\x80\x00\x00", 7);
  bytes += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
  bytes += body;
  if (trailer) bytes += '\x3B';
  return bytes;
}

QByteArray delayBlock(int centiseconds) {
  return QByteArray("\x21\xf9\x04\x00", 4) + char(centiseconds & 0xff) + char(centiseconds >> 8) +
         QByteArray("\x00\x00", 2);
}

// A 1 × 1 image at the origin: descriptor, LZW code size 2, one data block, terminator.
QByteArray image() {
  return QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10) + QByteArray("\x02\x02\x44\x01\x00", 5);
}

TEST_F(GIFEncoderTest, InspectReadsTheBlocksOfAGif) {
  const QByteArray comment = QByteArray("\x21\xfe\x03why\x00", 7);
  const struct {
    const char* name;
    QByteArray bytes;
    std::optional<Facts> facts;
  } cases[] = {
      {"no images", gifFile({}), Facts{0, 0, {0, 0}}},
      {"delays add up", gifFile(delayBlock(5) + image() + comment + delayBlock(300) + image()), Facts{2, 3.05, {40, 30}}},
      {"an image without a delay adds none", gifFile(image() + delayBlock(7) + image()), Facts{2, 0.07, {40, 30}}},
      {"cut at a block boundary", gifFile(delayBlock(7) + image(), false), Facts{1, 0.07, {40, 30}}},
      {"cut inside an image", gifFile(image()).left(gifFile({}).size() + 8), std::nullopt},
      {"no GIF", QByteArray("\x89PNG\r\n\x1a\n", 8), std::nullopt},
      {"empty", QByteArray(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = path(QStringLiteral("hand.gif"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.bytes);
    out.close();
    EXPECT_EQ(GIFEncoder::inspect(file), c.facts);
  }
  EXPECT_EQ(GIFEncoder::inspect(path(QStringLiteral("missing.gif"))), std::nullopt);
}

}  // namespace
}  // namespace tovi
