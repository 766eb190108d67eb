#include "Platform/Recording/X11ScreenStream.h"

#include "MediaTools.h"
#include "StreamRecording.h"
#include "Support/ChildRun.h"
#include "Support/FileSizeLimit.h"
#include "Support/PrivateXServer.h"
#include "Support/RawWindows.h"
#include "Support/SoundServer.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Configuration = ScreenStream::Configuration;

// The recorded area of the shared screen, in root pixels, and what stands in it: a dark
// background, three colour patches and a strip whose colour changes about every frame
// (moving content, as a frame counter would be).
constexpr QRect kArea(400, 300, 320, 240);
constexpr QRgb kBackground = 0x202020;
struct Patch {
  QRect rect;  // relative to the area
  QRgb colour;
};
constexpr Patch kPatches[] = {
    {{20, 20, 80, 60}, 0xE02010},
    {{120, 20, 80, 60}, 0x10C040},
    {{220, 20, 80, 60}, 0x2040E0},
};
constexpr QRect kCounter(20, 100, 280, 40);

Rect rectOf(const QRect& r) { return {double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }

// The content above, as windows of another client that the server paints itself.
class MovingContent {
 public:
  MovingContent() {
    client_.show(rectOf(kArea), kBackground, nullptr, true);
    for (const Patch& patch : kPatches)
      client_.show(rectOf(patch.rect.translated(kArea.topLeft())), patch.colour, nullptr, true);
    counter_ = client_.show(rectOf(kCounter.translated(kArea.topLeft())), 0, nullptr, true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      ++count_;
      const std::uint32_t colour = (count_ * 0x3F1F0Fu) & 0x00FFFFFF;
      xcb_change_window_attributes(client_.connection(), counter_, XCB_CW_BACK_PIXEL, &colour);
      xcb_clear_area(client_.connection(), 0, counter_, 0, 0, 0, 0);
      xcb_flush(client_.connection());
    });
    timer_.start(30);
  }

  test::RawClient& client() { return client_; }

 private:
  test::RawClient client_;
  xcb_window_t counter_ = 0;
  QTimer timer_;
  std::uint32_t count_ = 0;
};

Configuration areaConfiguration(const QString& path) {
  Configuration configuration;
  configuration.source = ScreenStream::Area{rectOf(kArea)};
  configuration.size = kArea.size();
  configuration.fps = 30;
  configuration.showsCursor = false;
  configuration.outputPath = path;
  return configuration;
}

using test::Recording;
using test::runFor;

// Records `configuration` for `length`, calling `meanwhile` once capture runs; the ticks
// of the frame rate that reached no file.
std::uint64_t record(const Configuration& configuration, std::chrono::milliseconds length,
                     const std::function<void()>& meanwhile = {}) {
  Recording recording;
  const auto started = recording.start(configuration);
  EXPECT_FALSE(started) << started->errorDescription().toStdString();
  if (started) return 0;
  if (meanwhile) meanwhile();
  runFor(length);
  EXPECT_TRUE(recording.stop());
  EXPECT_FALSE(recording.stopped);
  EXPECT_EQ(recording.finished.value_or(std::nullopt), std::nullopt)
      << recording.finished->value().errorDescription().toStdString();
  return recording.stream.droppedFrames();
}

// The MP4 boxes at the top level of the file, in order.
QStringList topLevelBoxes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  QStringList boxes;
  for (qsizetype at = 0; at + 8 <= bytes.size();) {
    const auto byte = [&](qsizetype i) { return quint64(quint8(bytes[at + i])); };
    quint64 size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    if (size == 1 && at + 16 <= bytes.size()) {
      size = 0;
      for (int i = 8; i < 16; ++i) size = size << 8 | byte(i);
    }
    boxes << QString::fromLatin1(bytes.mid(at + 4, 4));
    if (size < 8) break;
    at += qsizetype(size);
  }
  return boxes;
}

// Every frame of the video, decoded, as the player shows it.
std::vector<QImage> allFrames(const QString& path, QSize size) {
  const test::ToolRun decoded = test::decode(path, "-f rawvideo -pix_fmt bgra");
  std::vector<QImage> frames;
  const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 4;
  for (qsizetype at = 0; at + frameBytes <= decoded.out.size(); at += frameBytes) {
    frames.push_back(QImage(reinterpret_cast<const uchar*>(decoded.out.constData() + at), size.width(),
                            size.height(), QImage::Format_RGB32)
                         .copy());
  }
  return frames;
}

// The picture shown `seconds` into the video.
QImage frameAt(const QString& path, double seconds) {
  const QString png = path + QStringLiteral(".png");
  test::decode(path, QStringLiteral("-ss %1 -frames:v 1 -y").arg(seconds).toLatin1().constData(), png);
  return QImage(png).convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb a, QRgb b, int tolerance = 14) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Whether the file decodes whole: every packet gives a frame, and the decoder reports nothing.
void expectDecodes(const QString& path) {
  const test::ToolRun decoded =
      test::probe(path, test::words("-select_streams v:0 -show_entries frame=pts_time -of json"));
  EXPECT_EQ(decoded.exitCode, 0);
  EXPECT_EQ(decoded.err, QByteArray());
  const auto packets = test::probeEntries(path, QStringLiteral("packet=pts_time"), QStringLiteral("v:0"));
  EXPECT_GT(packets.size(), 0);
  const QJsonArray frames =
      QJsonDocument::fromJson(decoded.out).object().value(QStringLiteral("frames")).toArray();
  EXPECT_EQ(frames.size(), packets.size());
}

double lastFrameTime(const QString& path) {
  const std::vector<double> times = test::frameTimes(path);
  return times.empty() ? 0 : times.back();
}

TEST(X11ScreenStream, RecordsAnAreaIntoAPrivateRegularMP4) {
  MovingContent content;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("area.mp4"));
  QElapsedTimer wall;
  wall.start();
  const std::uint64_t dropped = record(areaConfiguration(path), 2000ms);
  // A loaded machine may stop the stream late; the file then lasts as long as it ran.
  const double ranFor = wall.elapsed() / 1000.0;

  const QJsonArray streams = test::probeEntries(
      path, QStringLiteral("stream=codec_name,width,height,pix_fmt"), QStringLiteral("v:0"));
  ASSERT_EQ(streams.size(), 1);
  EXPECT_EQ(streams[0][QStringLiteral("codec_name")].toString(), QStringLiteral("h264"));
  EXPECT_EQ(streams[0][QStringLiteral("width")].toInt(), kArea.width());
  EXPECT_EQ(streams[0][QStringLiteral("height")].toInt(), kArea.height());
  EXPECT_EQ(streams[0][QStringLiteral("pix_fmt")].toString(), QStringLiteral("yuv420p"));
  const double duration =
      test::probe(path, test::words("-show_entries format=duration -of csv=p=0")).out.trimmed().toDouble();
  EXPECT_GE(duration, 1.8);
  EXPECT_LE(duration, ranFor + 0.2);
  const std::vector<double> frames = test::frameTimes(path);
  ASSERT_GE(frames.size(), 2u);
  // Every tick at 30 a second from the first frame to the last has its frame or counts as
  // dropped (a starved machine may lose frames, but says so), and no more ticks than the
  // stream ran for are counted.
  const double ticks = std::floor(30 * (frames.back() - frames.front())) + 1;
  const double accounted = double(frames.size() + dropped);
  EXPECT_GE(accounted + 1, ticks) << frames.size() << " frames, " << dropped << " dropped";
  EXPECT_LE(accounted, 30 * ranFor + 2) << frames.size() << " frames, " << dropped << " dropped";
  expectDecodes(path);
  // A key frame at least every second, so a crash loses little: no frame lies more than a
  // second after the key frame before it. (A starved machine may grab nothing for longer
  // than that; two keys are then as far apart as the two frames.)
  const QJsonArray packets =
      test::probeEntries(path, QStringLiteral("packet=pts_time,flags"), QStringLiteral("v:0"));
  ASSERT_GE(packets.size(), 2);
  std::optional<double> key;
  for (const QJsonValue packet : packets) {
    const double time = packet[QStringLiteral("pts_time")].toString().toDouble();
    if (packet[QStringLiteral("flags")].toString().startsWith(QLatin1Char('K'))) {
      key = time;
      continue;
    }
    ASSERT_TRUE(key) << "the first frame is no key frame";
    EXPECT_LE(time - *key, 1.0) << "a frame at " << time << " s follows the key frame at " << *key << " s";
  }
  EXPECT_EQ(packets.first()[QStringLiteral("pts_time")].toString().toDouble(), 0.0);

  // Finalised: the index comes before the media, and no fragment is left.
  const QStringList boxes = topLevelBoxes(path);
  EXPECT_TRUE(boxes.contains(QStringLiteral("moov")) && boxes.contains(QStringLiteral("mdat")))
      << boxes.join(QLatin1Char(' ')).toStdString();
  EXPECT_LT(boxes.indexOf(QStringLiteral("moov")), boxes.indexOf(QStringLiteral("mdat")))
      << boxes.join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(boxes.contains(QStringLiteral("moof"))) << boxes.join(QLatin1Char(' ')).toStdString();
  // Captures are never readable by others.
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("area.mp4")});
}

// Each patch decodes to its colour at its place, also when the area is scaled down:
// catches swapped channels and shifted or misscaled pictures.
TEST(X11ScreenStream, ColourPatchesKeepTheirColourAndPlace) {
  MovingContent content;
  struct Case {
    const char* name;
    QSize size;
  };
  for (const Case& c : {Case{"same size", kArea.size()}, Case{"half size", kArea.size() / 2}}) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("patches.mp4"));
    Configuration configuration = areaConfiguration(path);
    configuration.size = c.size;
    record(configuration, 1200ms);
    // The last frame: on a starved machine the frames of the first second may be few, and
    // the one shown at a fixed time an early one.
    const std::vector<QImage> frames = allFrames(path, c.size);
    ASSERT_FALSE(frames.empty());
    const QImage& frame = frames.back();
    // The patches where the frame shows them, and a margin of output pixels that the
    // scaling and the halved colour resolution may blur.
    const double scale = double(c.size.width()) / kArea.width();
    const auto at = [&](int x, int y) { return frame.pixel(x, y); };
    for (const Patch& patch : kPatches) {
      const QRect r(
          QPoint(int(patch.rect.left() * scale), int(patch.rect.top() * scale)),
          QPoint(int((patch.rect.right() + 1) * scale) - 1, int((patch.rect.bottom() + 1) * scale) - 1));
      const int in = 4, out = 4;
      EXPECT_TRUE(near(at(r.center().x(), r.center().y()), patch.colour)) << std::hex << patch.colour;
      EXPECT_TRUE(near(at(r.left() + in, r.top() + in), patch.colour)) << std::hex << patch.colour;
      EXPECT_TRUE(near(at(r.right() - in, r.bottom() - in), patch.colour)) << std::hex << patch.colour;
      EXPECT_TRUE(near(at(r.left() - out, r.center().y()), kBackground)) << std::hex << patch.colour;
      EXPECT_TRUE(near(at(r.center().x(), r.top() - out), kBackground)) << std::hex << patch.colour;
      EXPECT_TRUE(near(at(r.center().x(), r.bottom() + out), kBackground)) << std::hex << patch.colour;
    }
  }
}

TEST(X11ScreenStream, DrawsTheCursorOnlyWhenAsked) {
  MovingContent content;
  const Patch& patch = kPatches[1];
  const QPoint pointer = patch.rect.center();
  test::movePointer(pointer + kArea.topLeft());
  for (const bool shows : {true, false}) {
    SCOPED_TRACE(shows ? "cursor on" : "cursor off");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cursor.mp4"));
    Configuration configuration = areaConfiguration(path);
    configuration.showsCursor = shows;
    record(configuration, 1000ms);
    const QImage frame = frameAt(path, 0.5);
    // The cursor's picture lies around its hot spot, within the patch.
    int foreign = 0;
    for (int y = pointer.y() - 12; y <= pointer.y() + 12; ++y)
      for (int x = pointer.x() - 12; x <= pointer.x() + 12; ++x)
        foreign += !near(frame.pixel(x, y), patch.colour, 40);
    if (shows) {
      EXPECT_GT(foreign, 10);
    } else {
      EXPECT_EQ(foreign, 0);
    }
  }
}

TEST(X11ScreenStream, DrawsARingAroundAClick) {
  MovingContent content;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("click.mp4"));
  Configuration configuration = areaConfiguration(path);
  configuration.showsClicks = true;
  // The middle of the background's lower band, away from the patches and the strip.
  const QPoint clicked(160, 190);
  record(configuration, 1500ms, [&] {
    runFor(500ms);
    test::click(clicked + kArea.topLeft());
  });
  const std::vector<QImage> frames = allFrames(path, kArea.size());
  ASSERT_FALSE(frames.empty());
  // Yellow on the dark background, on the circle around the click but not at its centre.
  const auto ringAt = [&](const QImage& frame) {
    int onRing = 0;
    for (int k = 0; k < 8; ++k) {
      const double angle = k * M_PI / 4;
      const QRgb p = frame.pixel(clicked.x() + int(std::round(20 * std::cos(angle))),
                                 clicked.y() + int(std::round(20 * std::sin(angle))));
      onRing += qRed(p) - qBlue(p) > 80 && qGreen(p) - qBlue(p) > 50;
    }
    return onRing >= 6 && near(frame.pixel(clicked), kBackground);
  };
  EXPECT_FALSE(ringAt(frames.front()));
  EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), ringAt));
  EXPECT_FALSE(ringAt(frames.back()));
}

// A stream that cannot start says why, leaves no file behind and sends no signal.
TEST(X11ScreenStream, AStreamThatCannotStartLeavesNoFile) {
  QTemporaryDir dir;
  test::RawClient raw;
  const xcb_window_t gone = raw.show(Rect(10, 10, 50, 50), 0x808080, nullptr, true);
  raw.destroy(gone);
  struct Case {
    const char* name;
    Configuration configuration;
  };
  std::vector<Case> cases{
      {"an area off the screen", areaConfiguration(dir.filePath(QStringLiteral("off.mp4")))},
      {"a folder that is missing", areaConfiguration(dir.filePath(QStringLiteral("missing/folder.mp4")))},
      {"a window that is gone", areaConfiguration(dir.filePath(QStringLiteral("gone.mp4")))},
  };
  cases[0].configuration.source = ScreenStream::Area{Rect(5000, 5000, 320, 240)};
  cases[2].configuration.source = ScreenStream::Window{gone};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recording recording;
    const auto started = recording.start(c.configuration);
    ASSERT_TRUE(started);
    EXPECT_FALSE(started->errorDescription().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(recording.stopped);
    EXPECT_FALSE(recording.finished);
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
}

// The top-level window (the window manager's frame) holding `window`.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t window) {
  while (true) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    if (!tree || tree->parent == tree->root) return window;
    window = tree->parent;
  }
}

QRect geometryOf(xcb_connection_t* c, xcb_window_t window, xcb_window_t relativeTo) {
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
  std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> placed(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, relativeTo, 0, 0), nullptr),
      &std::free);
  if (!geometry || !placed) return {};
  return {placed->dst_x, placed->dst_y, geometry->width, geometry->height};
}

// A managed window of another client, framed by the window manager; its top-level.
struct FramedWindow {
  xcb_window_t client = 0;
  xcb_window_t topLevel = 0;
};

FramedWindow showFramed(test::RawClient& raw, const QRect& frame, QRgb colour) {
  FramedWindow shown;
  shown.client = raw.show(rectOf(frame), colour, "PictavoRecordedWindow");
  // The window manager reparents first and sizes its frame around the window after.
  test::waitUntil([&] {
    shown.topLevel = topLevelOf(raw.connection(), shown.client);
    if (shown.topLevel == shown.client) return false;
    const QRect placed = geometryOf(raw.connection(), shown.topLevel, raw.root());
    return placed.width() >= frame.width() && placed.height() >= frame.height();
  });
  return shown;
}

Configuration windowConfiguration(xcb_connection_t* c, xcb_window_t topLevel, const QString& path) {
  Configuration configuration;
  configuration.source = ScreenStream::Window{topLevel};
  const QRect frame = geometryOf(c, topLevel, test::RawClient().root());
  configuration.size = QSize(frame.width() / 2 * 2, frame.height() / 2 * 2);
  configuration.fps = 30;
  configuration.showsCursor = false;
  configuration.outputPath = path;
  return configuration;
}

TEST(X11ScreenStream, RecordsAWindowsOwnContentUnderACover) {
  test::RawClient raw;
  constexpr QRgb kWindow = 0x10C040, kCover = 0xE02010;
  const FramedWindow window = showFramed(raw, QRect(900, 200, 240, 160), kWindow);
  ASSERT_NE(window.topLevel, window.client);
  const QRect frame = geometryOf(raw.connection(), window.topLevel, raw.root());
  raw.show(rectOf(frame.adjusted(-20, -20, 20, 20)), kCover, nullptr, true);
  // Where the client lies in its frame.
  const QRect client = geometryOf(raw.connection(), window.client, window.topLevel);
  ASSERT_TRUE(test::waitUntil(
      [&] { return raw.grab(frame.adjusted(5, 5, -5, -5)).pixel(0, 0) == (0xFF000000 | kCover); }));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("window.mp4"));
  const Configuration configuration = windowConfiguration(raw.connection(), window.topLevel, path);
  record(configuration, 1200ms);
  const QImage picture = frameAt(path, 0.8);
  ASSERT_EQ(picture.size(), configuration.size);
  for (const QPoint p :
       {client.center(), client.topLeft() + QPoint(6, 6), client.bottomRight() - QPoint(6, 6)})
    EXPECT_TRUE(near(picture.pixel(p), kWindow))
        << p.x() << "," << p.y() << " " << std::hex << picture.pixel(p);
}

TEST(X11ScreenStream, AWindowClosedMidRecordingStopsTheStreamAndKeepsTheFile) {
  test::RawClient raw;
  const FramedWindow window = showFramed(raw, QRect(900, 200, 240, 160), 0x2040E0);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("closed.mp4"));
  Recording recording;
  ASSERT_FALSE(recording.start(windowConfiguration(raw.connection(), window.topLevel, path)));
  runFor(1000ms);
  raw.destroy(window.client);
  ASSERT_TRUE(test::waitUntil([&] { return recording.stopped.has_value(); }));
  EXPECT_FALSE(recording.stopped->errorDescription().isEmpty());
  EXPECT_FALSE(recording.finished);
  ASSERT_TRUE(recording.stop());
  EXPECT_EQ(*recording.finished, std::nullopt);
  EXPECT_GE(lastFrameTime(path), 0.8);
  expectDecodes(path);
}

TEST(X11ScreenStream, TheXServerGoneStopsTheStream) {
  auto server = std::make_unique<test::PrivateXServer>(QStringLiteral("640x480x24"));
  ASSERT_FALSE(server->display().isEmpty());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("gone.mp4"));
  Configuration configuration = areaConfiguration(path);
  configuration.source = ScreenStream::Area{Rect(0, 0, 320, 240)};
  Recording recording;
  // The stream connects to the display the environment names.
  const QByteArray shared = qgetenv("DISPLAY");
  qputenv("DISPLAY", server->display().toLatin1());
  const auto started = recording.start(configuration);
  qputenv("DISPLAY", shared);
  ASSERT_FALSE(started) << started->errorDescription().toStdString();
  runFor(500ms);
  server.reset();
  ASSERT_TRUE(test::waitUntil([&] { return recording.stopped.has_value(); }));
  EXPECT_FALSE(recording.stopped->errorDescription().isEmpty());
  ASSERT_TRUE(recording.stop());
  EXPECT_GE(test::frameTimes(path).size(), 1u);
}

constexpr const char* kKilledRecording = "PICTAVO_TEST_KILLED_RECORDING";

// The child's part: records with sound until it is killed.
void recordUntilKilled(const QString& path) {
  Recording recording;
  Configuration configuration = areaConfiguration(path);
  configuration.capturesAudio = true;
  const auto started = recording.start(configuration);
  ASSERT_FALSE(started) << started->errorDescription().toStdString();
  std::fputs("STARTED\n", stdout);
  std::fflush(stdout);
  runFor(60000ms);
}

TEST(X11ScreenStreamCrash, AKilledRecordingLeavesAPlayableFile) {
  if (test::inChild()) return recordUntilKilled(qEnvironmentVariable(kKilledRecording));
  MovingContent content;
  const test::SoundServer server({test::SoundServer::playedTone(440)});
  ASSERT_TRUE(server.running());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("killed.mp4"));
  QProcess child;
  test::startInChild(child, {},
                     {QString::fromLatin1(kKilledRecording) + QLatin1Char('=') + path,
                      QStringLiteral("PULSE_SERVER=") + test::SoundServer::address()});
  QByteArray said;
  test::waitUntil(
      [&] {
        said += child.readAllStandardOutput();
        return said.contains("STARTED") || child.state() == QProcess::NotRunning;
      });
  ASSERT_TRUE(said.contains("STARTED")) << said.toStdString() << child.readAllStandardError().toStdString();
  // The seconds of sound in the file as far as it is written.
  const auto soundSeconds = [&] {
    return double(test::decode(path, "-map 0:a:0 -f f32le").out.size()) / (sizeof(float) * 2 * 48000);
  };
  // Killed once two seconds of both tracks are in the file, however late a loaded machine
  // encodes them: what was written must stay playable.
  ASSERT_TRUE(test::waitUntil([&] { return lastFrameTime(path) >= 2.0 && soundSeconds() >= 1.5; }));
  child.kill();
  ASSERT_TRUE(child.waitForFinished(test::eventBound));

  const double duration =
      test::probe(path, test::words("-show_entries format=duration -of csv=p=0")).out.trimmed().toDouble();
  EXPECT_GE(duration, 2.0);
  EXPECT_GE(lastFrameTime(path), 2.0);
  expectDecodes(path);
  // The sound plays too, as far as it got.
  EXPECT_EQ(test::streamTypes(path), (QStringList{QStringLiteral("video"), QStringLiteral("audio")}));
  EXPECT_GE(soundSeconds(), 1.5);
}

TEST(X11ScreenStreamCrash, AFullDiskStopsTheStreamWithTheSystemsReason) {
  // Noise compresses badly, so that the file grows quickly.
  QImage noise(160, 120, QImage::Format_RGB32);
  std::srand(7);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, qRgb(std::rand() % 256, std::rand() % 256, std::rand() % 256));
  test::RawClient raw;
  const xcb_window_t shown = raw.showPicture(Rect(300, 300, 160, 120), noise, "PictavoNoise");
  QRect placed;
  ASSERT_TRUE(test::waitUntil([&] {
    placed = geometryOf(raw.connection(), shown, raw.root());
    return !placed.isEmpty() && raw.grab(placed).pixel(0, 0) == noise.pixel(0, 0);
  }));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("full.mp4"));
  Recording recording;
  {
    test::FileSizeLimit limit(60 * 1024);
    Configuration configuration = areaConfiguration(path);
    configuration.source = ScreenStream::Area{rectOf(placed)};
    configuration.size = placed.size();
    ASSERT_FALSE(recording.start(configuration));
    ASSERT_TRUE(test::waitUntil([&] { return recording.stopped.has_value(); }));
    ASSERT_TRUE(recording.stop());
  }
  EXPECT_EQ(recording.stopped->errorDescription(), QString::fromLocal8Bit(std::strerror(EFBIG)));
  ASSERT_TRUE(recording.finished->has_value());
  EXPECT_FALSE(recording.finished->value().errorDescription().isEmpty());
  // What reached the disk plays.
  EXPECT_GE(test::frameTimes(path).size(), 1u);
}

}  // namespace
}  // namespace tovi
