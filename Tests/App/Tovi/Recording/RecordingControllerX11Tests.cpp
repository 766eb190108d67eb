// The built application on the shared X server, tried as a new user would: the record keys
// (the standard ⌥⇧⌘R, or ⌥⇧⌘G for a GIF), a drag over moving content and Return; four
// seconds later the record keys again. The recording ends up in the save folder with the
// system's sound in it, and in the history.
#include "MediaTools.h"
#include "Platform/DefaultsStore.h"
#include "Support/HistoryKinds.h"
#include "Support/PictavoProcess.h"
#include "Support/ProcessorLoad.h"
#include "Support/RawWindows.h"
#include "Support/SoundServer.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Video/GIFEncoder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>

#include <X11/keysym.h>
#include <sys/stat.h>
#include <xcb/xcb.h>
#include <optional>

namespace tovi {
namespace {

// The area recorded, in root pixels, away from the middle where onboarding opens.
const QRect area(60, 60, 440, 280);

// A window over the area with a patch that changes colour 30 times a second, a sound
// server playing a 440 Hz tone, and Pictavo on a new user's home who records the system's
// sound at 30 fps without a countdown.
class RecordingEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.running());
    ASSERT_TRUE(home_.isValid());
    {
      qputenv(DefaultsStore::directoryVariable,
              QFile::encodeName(home_.filePath(QStringLiteral(".config/org.pictavo.Pictavo"))));
      Preferences prefs(DefaultsStore::standard());
      qunsetenv(DefaultsStore::directoryVariable);
      prefs.setRecordCountdown(false);
      prefs.setRecordSystemAudio(true);
      prefs.setRecordFPS(30);
      prefs.setRecordShowKeys(showKeys());
    }
    client_.show(Rect(area.x(), area.y(), area.width(), area.height()), 0x204060, nullptr, true);
    patch_ = client_.show(Rect(area.x() + 100, area.y() + 80, 120, 90), 0, nullptr, true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const std::uint32_t colour = (++count_ * 0x3F1F0Fu) & 0x00FFFFFF;
      xcb_change_window_attributes(client_.connection(), patch_, XCB_CW_BACK_PIXEL, &colour);
      xcb_clear_area(client_.connection(), 0, patch_, 0, 0, 0, 0);
      xcb_flush(client_.connection());
    });
    timer_.start(33);
    ASSERT_TRUE(QDir().mkpath(temporary()));
    // Its log is read (the recorder reports the frames it dropped there) and passed on.
    QObject::connect(&pictavo_, &QProcess::readyReadStandardError, [this] {
      const QByteArray read = pictavo_.readAllStandardError();
      log_ += read;
      std::cerr << read.constData();
    });
    test::startPictavo(pictavo_, home_.filePath(QStringLiteral(".config")), home_.runtime(), {},
                       {QStringLiteral("HOME=") + home_.path(),
                        QStringLiteral("XDG_DATA_HOME=") + home_.filePath(QStringLiteral(".local/share")),
                        QStringLiteral("PULSE_SERVER=") + test::SoundServer::address(),
                        QStringLiteral("TMPDIR=") + temporary()},
                       QProcess::ForwardedOutputChannel);
    ASSERT_TRUE(pictavo_.waitForStarted());
  }
  void TearDown() override {
    pictavo_.kill();
    pictavo_.waitForFinished();
  }

  // The frames the recorder said it dropped ("Recorded N frames, D dropped ..."), once it has.
  std::optional<std::uint64_t> reportedDropped() {
    static const QRegularExpression report(QStringLiteral("Recorded \\d+ frames, (\\d+) dropped"));
    QRegularExpressionMatch match;
    if (!test::waitUntil([&] { return (match = report.match(QString::fromUtf8(log_))).hasMatch(); }))
      return std::nullopt;
    return match.captured(1).toULongLong();
  }

  // Whether the recording shows the keys pressed.
  virtual bool showKeys() const { return false; }

  // The record keys, a drag over the area and Return. False when the overlay never opened.
  bool startArea(std::uint32_t key) {
    if (!client_.openOverlay(pictavo_.processId(), key, {XK_Control_L, XK_Alt_L, XK_Shift_L})) return false;
    test::drag(area.topLeft(), area.bottomRight() + QPoint(1, 1));
    test::typeKey(XK_Return);
    return true;
  }
  // startArea(); then, once the recording runs (its panel shows beside the area's
  // border), `seconds` of recording and the record keys again. False when the overlay
  // never opened or the recording never started.
  bool recordArea(std::uint32_t key, int seconds) {
    if (!startArea(key)) return false;
    const qint64 pid = pictavo_.processId();
    if (!test::waitUntil(
            [&] { return !client_.showsFullScreenWindowOf(pid) && client_.windowsOf(pid).size() >= 2; }))
      return false;
    QElapsedTimer recording;
    recording.start();
    // The recording's time passes as the user waits.
    test::waitUntil([&] { return recording.elapsed() > seconds * 1000; });
    test::typeKey(key, {XK_Control_L, XK_Alt_L, XK_Shift_L});
    return true;
  }
  // The application's temporary folder.
  QString temporary() const { return home_.filePath(QStringLiteral("tmp")); }
  QStringList saved(const QString& pattern) const {
    return QDir(home_.filePath(QStringLiteral("Desktop"))).entryList({pattern}, QDir::Files);
  }

  const test::SoundServer server_{{test::SoundServer::playedTone(440)}};
  test::NewUserHome home_;
  test::RawClient client_;
  xcb_window_t patch_ = 0;
  QTimer timer_;
  std::uint32_t count_ = 0;
  QProcess pictavo_;
  QByteArray log_;
};

TEST_F(RecordingEndToEnd, TheRecordKeysTwiceSaveAnMP4WithTheToneAndFileItInTheHistory) {
  ASSERT_TRUE(recordArea(XK_r, 4)) << "the overlay never opened or the recording never started";
  ASSERT_TRUE(test::waitUntil([&] { return saved(QStringLiteral("*.mp4")).size() == 1; }))
      << "no recording was saved";
  const QString file = home_.filePath(QStringLiteral("Desktop/") + saved(QStringLiteral("*.mp4")).front());

  const QJsonArray streams =
      test::probeEntries(file, QStringLiteral("stream=codec_name,codec_type,width,height"));
  ASSERT_EQ(streams.size(), 2) << test::streamTypes(file).join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(streams[0].toObject()[QStringLiteral("codec_name")].toString(), QStringLiteral("h264"));
  EXPECT_EQ(streams[0].toObject()[QStringLiteral("width")].toInt(), 440);
  EXPECT_EQ(streams[0].toObject()[QStringLiteral("height")].toInt(), 280);
  EXPECT_EQ(streams[1].toObject()[QStringLiteral("codec_name")].toString(), QStringLiteral("aac"));
  const std::vector<double> frames = test::frameTimes(file);
  ASSERT_FALSE(frames.empty());
  const double duration = frames.back();
  EXPECT_NEAR(duration, 4, 1);
  // Every tick at 30 a second from the first frame to the last has its frame or counts as
  // dropped: a starved machine may lose frames, but says so.
  const std::optional<std::uint64_t> dropped = reportedDropped();
  ASSERT_TRUE(dropped) << "the recorder never reported its frames";
  const double ticks = std::floor(30 * (frames.back() - frames.front())) + 1;
  EXPECT_GE(double(frames.size() + *dropped) + 1, ticks)
      << frames.size() << " frames, " << *dropped << " dropped";
  // The tone: a loud sound, not silence.
  const test::ToolRun volume =
      test::run(QStringLiteral("ffmpeg"),
                {"-v", "info", "-i", file, "-map", "0:a", "-af", "volumedetect", "-f", "null", "-"});
  const QRegularExpressionMatch mean =
      QRegularExpression(QStringLiteral("mean_volume: (-?[0-9.]+) dB")).match(QString::fromUtf8(volume.err));
  ASSERT_TRUE(mean.hasMatch()) << volume.err.toStdString();
  EXPECT_GT(mean.captured(1).toDouble(), -40);

  // The thumbnail: the one panel of the application on the screen now.
  EXPECT_TRUE(test::waitUntil([&] { return client_.windowsOf(pictavo_.processId()).size() == 1; }));
  // The recorded content: the area's blue around the changing patch.
  const QImage first = test::firstFrame(file);
  ASSERT_EQ(first.size(), QSize(440, 280));
  EXPECT_NEAR(qBlue(first.pixel(20, 20)), 0x60, 12);

  const QString database = home_.filePath(QStringLiteral(".local/share/Pictavo/History/history.sqlite"));
  EXPECT_TRUE(test::waitUntil([&] {
    return test::historyKinds(database) == QStringList{QStringLiteral("recording")};
  })) << test::historyKinds(database).join(QLatin1Char(',')).toStdString();
}

// Twenty recordings in a row by the record keys alone while every core is busy: each
// second press stops its recording, which is saved before the next one starts. The
// recordings take turns between the area and the whole display, and between keys typed
// at once and keys held as a hand holds them (down until the overlay shows or the panel
// goes, then up). Each step waits for what the user would see: the overlay, the panel,
// the saved file.
TEST_F(RecordingEndToEnd, EverySecondPressOfTheRecordKeysStopsTheRecordingUnderLoad) {
  const test::ProcessorLoad load;
  const qint64 pid = pictavo_.processId();
  const QStringList display = test::xdotool({QStringLiteral("getdisplaygeometry")}).split(QLatin1Char(' '));
  ASSERT_EQ(display.size(), 2);
  const QSize screen(display[0].toInt(), display[1].toInt());
  const Rect border(area.x() - 4, area.y() - 4, area.width() + 8, area.height() + 8);
  // The panel: 12 points under the area's border, or 24 points above the screen's bottom.
  const auto panelShows = [&](bool wholeDisplay) {
    const std::vector<Rect> windows = client_.windowsOf(pid);
    return std::any_of(windows.begin(), windows.end(), [&](const Rect& frame) {
      if (wholeDisplay)
        return frame.maxY() == screen.height() - 24 && std::abs(frame.midX() - screen.width() / 2.0) <= 1;
      return frame.minY() == border.maxY() + 12 && std::abs(frame.midX() - border.midX()) <= 1;
    });
  };
  const QString keys = QStringLiteral("ctrl+alt+shift+r");
  for (int cycle = 1; cycle <= 20; ++cycle) {
    const bool wholeDisplay = cycle % 2 == 0;
    const bool held = (cycle / 2) % 2 == 1;
    if (held) {
      test::xdotool({QStringLiteral("keydown"), keys});
      const bool opened = test::waitUntil([&] { return client_.showsFullScreenWindowOf(pid); });
      test::xdotool({QStringLiteral("keyup"), keys});
      ASSERT_TRUE(opened) << "cycle " << cycle << ": the overlay never opened";
      ASSERT_TRUE(test::waitUntil([&] { return client_.topsTheScreen(pid); }));
    } else {
      ASSERT_TRUE(client_.openOverlay(pid, XK_r, {XK_Control_L, XK_Alt_L, XK_Shift_L}))
          << "cycle " << cycle << ": the overlay never opened";
    }
    if (!wholeDisplay) test::drag(area.topLeft(), area.bottomRight() + QPoint(1, 1));
    test::typeKey(XK_Return);
    ASSERT_TRUE(test::waitUntil([&] { return panelShows(wholeDisplay); }))
        << "cycle " << cycle << ": the recording never started";

    if (held) {
      test::xdotool({QStringLiteral("keydown"), keys});
      test::waitUntil([&] { return !panelShows(wholeDisplay); });
      test::xdotool({QStringLiteral("keyup"), keys});
    } else {
      test::typeKey(XK_r, {XK_Control_L, XK_Alt_L, XK_Shift_L});
    }
    ASSERT_TRUE(test::waitUntil([&] { return saved(QStringLiteral("*.mp4")).size() == cycle; }))
        << "cycle " << cycle << ": the second press did not stop the recording";
    ASSERT_TRUE(test::waitUntil([&] { return !panelShows(wholeDisplay); }))
        << "cycle " << cycle << ": the panel stays";
  }
}

// The visible window of the process `pid` whose content area is `size`: that area on the
// screen, as xwininfo finds it; none when there is no such window.
std::optional<QRect> windowSized(qint64 pid, QSize size) {
  const QStringList ids = test::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--pid"), QString::number(pid)})
                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& id : ids) {
    QHash<QString, int> info;
    for (const QString& line :
         QString::fromUtf8(test::run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).out)
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      info[line.section(QLatin1Char(':'), 0, 0).trimmed()] =
          line.section(QLatin1Char(':'), 1).trimmed().toInt();
    const QRect area(info[QStringLiteral("Absolute upper-left X")],
                     info[QStringLiteral("Absolute upper-left Y")], info[QStringLiteral("Width")],
                     info[QStringLiteral("Height")]);
    if (area.size() == size) return area;
  }
  return std::nullopt;
}

TEST_F(RecordingEndToEnd, ADoubleClickOnTheThumbnailOpensTheResultWindowThatPlaysTheRecording) {
  ASSERT_TRUE(recordArea(XK_r, 3)) << "the overlay never opened or the recording never started";
  // The thumbnail, once it has slid in from beyond the screen's edge.
  const QStringList display = test::xdotool({QStringLiteral("getdisplaygeometry")}).split(QLatin1Char(' '));
  ASSERT_EQ(display.size(), 2);
  const QRect screen(0, 0, display[0].toInt(), display[1].toInt());
  QRect thumbnail;
  ASSERT_TRUE(test::waitUntil([&] {
    const std::vector<Rect> shown = client_.windowsOf(pictavo_.processId());
    if (shown.size() != 1) return false;
    const Rect& frame = shown.front();
    thumbnail = QRectF(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height).toRect();
    return screen.contains(thumbnail);
  })) << "no thumbnail";
  test::xdotool({QStringLiteral("mousemove"), QString::number(thumbnail.center().x()),
                 QString::number(thumbnail.center().y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                 QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
  std::optional<QRect> window;
  ASSERT_TRUE(test::waitUntil([&] {
    return (window = windowSized(pictavo_.processId(), {900, 620})).has_value();
  })) << "no 900 x 620 window opened";
  EXPECT_TRUE(test::waitUntil([&] { return client_.windowsOf(pictavo_.processId()).empty(); }))
      << "the thumbnail stays";

  // Play: the area's blue shows, and the picture changes as the recorded patch did. The
  // clip lasts three seconds, which a loaded machine may spend before a second look: every
  // picture from the click on counts.
  const QRect video(window->topLeft(), QSize(900, 480));
  test::click(window->topLeft() + QPoint(24, 551));
  std::optional<QImage> firstShown;
  bool plays = false;
  test::waitUntil([&] {
    const QImage picture = client_.grab(video).convertToFormat(QImage::Format_RGB32);
    int blue = 0;
    for (int y = 0; y < picture.height(); y += 4)
      for (int x = 0; x < picture.width(); x += 4) {
        const QRgb pixel = picture.pixel(x, y);
        blue += std::abs(qRed(pixel) - 0x20) < 16 && std::abs(qGreen(pixel) - 0x40) < 16 &&
                std::abs(qBlue(pixel) - 0x60) < 16;
      }
    // Most of the picture: the recorded area around its patch.
    if (blue <= picture.width() * picture.height() / 16 / 3) return false;
    if (!firstShown) firstShown = picture;
    plays = picture != *firstShown;
    return plays;
  });
  ASSERT_TRUE(firstShown) << "the recording is not shown";
  EXPECT_TRUE(plays) << "nothing plays";
}

TEST_F(RecordingEndToEnd, TheGIFKeysSaveAGIF) {
  ASSERT_TRUE(recordArea(XK_g, 2)) << "the overlay never opened or the recording never started";
  ASSERT_TRUE(
      test::waitUntil([&] { return saved(QStringLiteral("*.gif")).size() == 1; }, 2 * test::eventBound))
      << "no GIF was saved";
  const auto facts = GIFEncoder::inspect(
      home_.filePath(QStringLiteral("Desktop/") + saved(QStringLiteral("*.gif")).front()));
  ASSERT_TRUE(facts);
  EXPECT_GT(facts->frames, 10);

  // The recording and its GIF stay the user's own in the history; the GIF made in the
  // temporary folder is gone once saved.
  const QString history = home_.filePath(QStringLiteral(".local/share/Pictavo/History"));
  ASSERT_TRUE(test::waitUntil([&] {
    return test::historyKinds(history + QStringLiteral("/history.sqlite")) ==
           QStringList{QStringLiteral("gif")};
  }));
  const QStringList left = QDir(temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
  EXPECT_TRUE(left.front().startsWith(QStringLiteral("org.pictavo.Pictavo-")));
  EXPECT_TRUE(QDir(temporary() + QLatin1Char('/') + left.front()).entryList({QStringLiteral("*.gif")}).isEmpty());
  for (const QString& folder : {temporary(), history}) {
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
      const QString entry = entries.next();
      struct stat info;
      ASSERT_EQ(::lstat(QFile::encodeName(entry).constData(), &info), 0);
      EXPECT_EQ(info.st_mode & 077, 0u) << entry.toStdString() << " is open to others";
    }
  }
}

// The same, with the keys pressed shown.
class RecordingWindowsEndToEnd : public RecordingEndToEnd {
 protected:
  bool showKeys() const override { return true; }
};

// During the recording a dashed border sits 4 points outside the area with the panel
// under it, and a key typed shows in the capsule near the area's bottom, in the video too;
// after the stop, border and panel are gone.
TEST_F(RecordingWindowsEndToEnd, AnAreaRecordingHasItsBorderItsPanelAndTheKeysTyped) {
  ASSERT_TRUE(startArea(XK_r)) << "the overlay never opened or the recording never started";
  const Rect border(area.x() - 4, area.y() - 4, area.width() + 8, area.height() + 8);
  const auto shown = [&](const std::function<bool(const Rect&)>& which) {
    const std::vector<Rect> windows = client_.windowsOf(pictavo_.processId());
    return std::any_of(windows.begin(), windows.end(), which);
  };
  const auto isBorder = [&](const Rect& frame) { return frame == border; };
  // Centred under the border, 12 points below it.
  const auto isPanel = [&](const Rect& frame) {
    return frame.minY() == border.maxY() + 12 && std::abs(frame.midX() - border.midX()) <= 1;
  };
  ASSERT_TRUE(test::waitUntil([&] { return shown(isBorder) && shown(isPanel); }))
      << "no border and panel around the area";

  // The capsule: 420 points wide (the area less 20), centred, 28 points above its bottom.
  const Rect capsule(area.x() + 10, area.bottom() + 1 - 28 - 64, 420, 64);
  const auto isCapsule = [&](const Rect& frame) { return frame == capsule; };
  EXPECT_FALSE(shown(isCapsule));
  // The key goes to another program, the recorded one: the capsule leaves out what is
  // typed into Pictavo's own windows (a new user's welcome has the keyboard).
  test::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(patch_)});
  QElapsedTimer recording;
  recording.start();
  test::typeKey(XK_a);
  ASSERT_TRUE(test::waitUntil([&] { return shown(isCapsule); })) << "no capsule for the key";
  // The capsule stays 1.4 s after the key: the video has it for many frames.
  test::waitUntil([&] { return recording.elapsed() > 2500; });
  test::typeKey(XK_r, {XK_Control_L, XK_Alt_L, XK_Shift_L});
  ASSERT_TRUE(test::waitUntil([&] { return saved(QStringLiteral("*.mp4")).size() == 1; }))
      << "no recording was saved";
  EXPECT_TRUE(test::waitUntil([&] { return !shown(isBorder) && !shown(isPanel) && !shown(isCapsule); }));

  // Some frame shows the capsule's black over the area's blue, in its padding above the key.
  const QString file = home_.filePath(QStringLiteral("Desktop/") + saved(QStringLiteral("*.mp4")).front());
  QTemporaryDir frames;
  test::decode(file, "-vf fps=5 -y", frames.filePath(QStringLiteral("%03d.png")));
  const QPoint padding(int(capsule.midX()) - area.x(), int(capsule.midY()) - area.y() - 20);
  int dark = 0;
  const QStringList pictures = QDir(frames.path()).entryList({QStringLiteral("*.png")});
  for (const QString& name : pictures) {
    const QImage frame(frames.filePath(name));
    if (qBlue(frame.pixel(padding)) < 40 && qGreen(frame.pixel(padding)) < 40) ++dark;
  }
  EXPECT_GT(dark, 2) << "of " << pictures.size() << " frames";
}

}  // namespace
}  // namespace tovi
