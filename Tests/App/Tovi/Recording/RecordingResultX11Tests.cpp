// The recording result window with the real player, video library, exporter and history
// on the shared X server: a synthetic clip plays on the screen (its frames read through the
// player's video sink, the screen through X), a real trim replaces the filed recording and
// its length, and a real compact saves a small copy.
#include "Support/FakeCaptureActions.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeThumbnailSink.h"
#include "Tovi/Application.h"
#include "Tovi/Recording/RecordingResultController.h"
#include "Tovi/Recording/RecordingResultModel.h"
#include "Tovi/Recording/RecordingResultView.h"
#include "Tovi/Recording/VideoLibrary.h"

#include "Support/ChildRun.h"
#include "Support/RawWindows.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchHistory.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/Exporter.h"
#include "Tovi/Capture/SaveSettings.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/History/HistoryController.h"
#include "Tovi/PreferenceViews.h"
#include "ToviKit/Video/SyntheticVideo.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <sys/stat.h>

namespace tovi {
namespace {

using Item = std::shared_ptr<CaptureItem>;

constexpr QRgb red = 0xFFE02020;
constexpr QRgb green = 0xFF20C040;

bool near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40;
}

// How many pixels of `image` are near `colour`.
qsizetype count(const QImage& image, QRgb colour) {
  qsizetype found = 0;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) found += near(rgb.pixel(x, y), colour);
  return found;
}

// The test is the window's capture actions (the application's clipboard, and real saves
// into the test's own save folder); what the window tells the user is noted in the log.
class RecordingResultWindow : public ::testing::Test, public test::FakeCaptureActions {
 protected:
  bool copy(const CaptureItem& item) override { return app.copy(item); }
  Result<QString, Exporter::SaveError> save(const Item& item, bool announce) override {
    return Exporter::save(item, std::nullopt, std::nullopt, announce ? &told : nullptr,
                          PreferenceViews::save(*prefs));
  }

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    oldTemp = qgetenv("TMPDIR");
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("tmp"))));
    qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("tmp"))));
    prefs->setSaveFolderChosen(saveFolder());

    HistoryController::Services h;
    h.historyDays = [this] { return prefs->historyDays(); };
    h.recognize = [](HistoryController::PictureSource) -> QCoro::Task<QString> { co_return QString(); };
    h.now = [] { return QDateTime::currentDateTime(); };
    h.log = [this](const QString& line) { log << line; };
    history =
        std::make_unique<HistoryController>(dir.filePath(QStringLiteral("History")), std::move(h), notifier);

    // The application's own, but for what reaches beyond the window: its own save folder,
    // history and messages.
    RecordingResultServices s = app.recordingResultServices();
    s.title = [](const CaptureItem&) { return QStringLiteral("Result window"); };
    controller =
        std::make_unique<RecordingResultController>(std::move(s), videos, *this, *history, thumbnails, told);
  }

  void TearDown() override {
    controller.reset();
    history.reset();
    qputenv("TMPDIR", oldTemp);
  }

  QString saveFolder() const { return dir.filePath(QStringLiteral("Shots")); }

  // A recording of `seconds` at 30 fps: red on the left, green on the right, with a white
  // square crossing it.
  Item clip(double seconds) {
    const QString path = dir.filePath(QStringLiteral("tmp/Pictavo-Recording-clip.mp4"));
    const auto written = SyntheticVideo::write(path, {640, 360}, 30, seconds, false, [](QPainter& p, int index, Size) {
                           p.fillRect(0, 0, 320, 360, QColor::fromRgb(red));
                           p.fillRect(320, 0, 320, 360, QColor::fromRgb(green));
                           p.fillRect(index * 5 % 600, 150, 40, 40, Qt::white);
                         }).result();
    EXPECT_TRUE(written);
    QImage poster(640, 360, QImage::Format_ARGB32);
    poster.fill(Qt::black);
    auto item = std::make_shared<CaptureItem>(CaptureKind::recording, poster, 1, std::nullopt, QDateTime::currentDateTime());
    item->videoURL = path;
    item->duration = seconds;
    return item;
  }

  // Lets the history finish what it was asked.
  void settle() { test::settle(*history); }

  QTemporaryDir dir;
  QByteArray oldTemp;
  test::ScratchPreferences prefs;
  QStringList log;
  // The history's notifier, and the window's, which notes into the log.
  test::FakeNotifier notifier;
  test::FakeNotifier told{&log};
  test::FakeThumbnailSink thumbnails{&log};
  VideoLibrary videos;
  std::unique_ptr<HistoryController> history;
  Application app;
  std::unique_ptr<RecordingResultController> controller;
};

TEST_F(RecordingResultWindow, PlaysASyntheticClipOnTheScreen) {
  // Qt's media backend leaves its decoders' option dictionaries behind and unloads the
  // plugin that made them, so no suppression can name them: playing runs in a child that
  // does not look for leaks. The window's own code is checked for leaks headless.
  if (!test::inChild()) return test::runInChild({}, {QStringLiteral("ASAN_OPTIONS=detect_leaks=0")});
  const Item item = clip(3);
  controller->open(item);
  RecordingResultView* view = controller->window(item->id);
  ASSERT_NE(view, nullptr);
  MediaPlayer* player = view->model().player();
  ASSERT_NE(player, nullptr);
  auto* video = qobject_cast<QVideoWidget*>(player->videoWidget());
  ASSERT_NE(video, nullptr);
  int frames = 0;
  QImage frame;
  QObject::connect(video->videoSink(), &QVideoSink::videoFrameChanged, view, [&](const QVideoFrame& shown) {
    ++frames;
    frame = shown.toImage();
  });
  ASSERT_TRUE(test::waitUntil([&] { return view->isVisible() && player->duration() > 0; }));
  EXPECT_NEAR(player->duration(), 3000, 100);
  player->play();
  ASSERT_TRUE(test::waitUntil([&] { return frames >= 10 && player->position() > 500; }));
  ASSERT_FALSE(frame.isNull());
  EXPECT_EQ(frame.size(), QSize(640, 360));
  EXPECT_TRUE(near(frame.pixel(100, 50), red));
  EXPECT_TRUE(near(frame.pixel(540, 300), green));

  // What the X server shows of the player: both halves of the clip.
  const QRect shown(video->mapToGlobal(QPoint()), video->size());
  test::RawClient client;
  QImage screen;
  ASSERT_TRUE(test::waitUntil([&] {
    screen = client.grab(shown);
    return count(screen, red) > shown.width() * shown.height() / 8 &&
           count(screen, green) > shown.width() * shown.height() / 8;
  }));
  // The position slider follows the playing clip.
  const auto* slider = view->findChild<QSlider*>();
  ASSERT_TRUE(test::waitUntil([&] { return slider->value() > 500; })) << slider->value();
  // The trim bar, its handles moved in.
  view->model().trim();
  view->model().setTrimStart(600);
  view->model().setTrimEnd(2200);
  const auto* ok = view->findChild<QWidget*>(QStringLiteral("trimOK"));
  ASSERT_TRUE(test::waitUntil([&] {
    const QWidget* row = ok->parentWidget();
    const QRect bar(row->mapToGlobal(QPoint()), row->size());
    // The kept part of the track is drawn in a light highlight.
    const QRgb kept = view->palette().color(QPalette::Highlight).lighter(160).rgb();
    return ok->isVisible() && count(client.grab(bar), kept) > 1000;
  }));
  view->model().endTrim(false);
  view->close();
  EXPECT_FALSE(player->isPlaying());
}

// The full-screen toggle shows the video alone on the whole screen; Escape brings it back
// into the window.
TEST_F(RecordingResultWindow, TheVideoGoesFullScreenAndEscapeBringsItBack) {
  if (!test::inChild()) return test::runInChild({}, {QStringLiteral("ASAN_OPTIONS=detect_leaks=0")});
  const Item item = clip(3);
  controller->open(item);
  RecordingResultView* view = controller->window(item->id);
  ASSERT_NE(view, nullptr);
  MediaPlayer* player = view->model().player();
  ASSERT_NE(player, nullptr);
  QWidget* video = player->videoWidget();
  ASSERT_TRUE(test::waitUntil([&] { return view->isVisible() && player->duration() > 0; }));
  const QRect screen = view->screen()->geometry();

  view->findChild<QToolButton*>(QStringLiteral("fullScreen"))->click();
  ASSERT_TRUE(test::waitUntil([&] {
    return player->isFullScreen() && video->isWindow() && QRect(video->mapToGlobal(QPoint()), video->size()) == screen;
  })) << "the video never filled the screen";
  player->play();
  // What the X server shows: the clip over the whole screen, the window's bar nowhere.
  test::RawClient client;
  ASSERT_TRUE(test::waitUntil([&] {
    const QImage shown = client.grab(screen);
    return count(shown, red) > screen.width() * screen.height() / 8 &&
           count(shown, green) > screen.width() * screen.height() / 8;
  }));
  player->pause();

  ASSERT_TRUE(test::waitUntil([&] {
    if (!video->isActiveWindow()) video->activateWindow();
    return video->isActiveWindow();
  }));
  test::typeKey(XK_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return !player->isFullScreen() && !video->isWindow(); }))
      << "Escape left the video on its own";
  EXPECT_EQ(video->window(), view->window());
  EXPECT_TRUE(test::waitUntil([&] { return video->isVisible() && video->width() < screen.width(); }));
  view->close();
}

// Before Play the player shows the recording's poster frame, decoded from its file (the
// capture's stored poster here is a black stand-in), and while a trim handle is dragged by
// the pointer the picture shows the frame under it. Each second of the clip has a colour of
// its own, so the picture tells the time it shows.
TEST_F(RecordingResultWindow, ThePosterShowsBeforePlayAndThePictureFollowsADraggedTrimHandle) {
  if (!test::inChild()) return test::runInChild({}, {QStringLiteral("ASAN_OPTIONS=detect_leaks=0")});
  constexpr QRgb seconds[] = {red, green, 0xFF2040E0, 0xFFE0D020};
  const Item item = clip(4);
  const auto written =
      SyntheticVideo::write(*item->videoURL, {640, 360}, 30, 4, false, [&](QPainter& p, int index, Size) {
        p.fillRect(0, 0, 640, 360, QColor::fromRgb(seconds[index / 30]));
      }).result();
  ASSERT_TRUE(written);
  controller->open(item);
  RecordingResultView* view = controller->window(item->id);
  ASSERT_NE(view, nullptr);
  MediaPlayer* player = view->model().player();
  ASSERT_NE(player, nullptr);
  auto* still = view->findChild<QWidget*>(QStringLiteral("still"));
  ASSERT_NE(still, nullptr);
  test::RawClient client;
  // Whether most of the picture's place shows `colour`, in the window's own drawing and on
  // the screen (where the video's window would cover it).
  const auto shows = [&](QRgb colour) {
    if (!still->isVisible()) return false;
    const QRect place(still->mapToGlobal(QPoint()), still->size());
    // The 16:9 clip fitted into its place.
    const QSize fitted = QSize(640, 360).scaled(place.size(), Qt::KeepAspectRatio);
    const qsizetype enough = qsizetype(fitted.width()) * fitted.height() * 9 / 10;
    return count(still->grab().toImage(), colour) >= enough && count(client.grab(place), colour) >= enough;
  };

  ASSERT_TRUE(test::waitUntil([&] { return view->isVisible() && player->duration() > 0; }));
  ASSERT_TRUE(test::waitUntil([&] { return shows(red); })) << "no poster frame before Play";
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(test::comesToMatchReferencePicture(
      [&] { return test::halved(client.grab(QRect(view->mapToGlobal(QPoint()), view->size()))); },
      QStringLiteral("result-window-poster")));

  view->model().trim();
  const auto* ok = view->findChild<QWidget*>(QStringLiteral("trimOK"));
  ASSERT_TRUE(test::waitUntil([&] { return ok->isVisible(); }));
  const QWidget* bar = ok->parentWidget()->findChildren<QWidget*>().first();
  ASSERT_TRUE(test::waitUntil([&] { return bar->isVisible() && bar->width() > 100; }));
  // The handles' track leaves a handle's width at either end.
  const auto at = [&](double secondsIn) {
    const double left = 10;
    const double width = bar->width() - 20;
    return bar->mapToGlobal(
        QPoint(int(left + width * secondsIn / (player->duration() / 1000.0)), bar->height() / 2));
  };

  // The start handle, taken near its place and dragged in; the button stays down.
  test::press(at(0.05));
  test::moveThrough({at(1.0), at(2.0), at(2.5)}, 10);
  EXPECT_TRUE(test::waitUntil([&] { return shows(seconds[2]); })) << "the picture stayed behind the handle";
  EXPECT_NEAR(view->model().trimRange()->start(), 2500, 100);
  test::moveThrough({at(1.5)}, 10);
  EXPECT_TRUE(test::waitUntil([&] { return shows(seconds[1]); })) << "the picture stayed behind the handle";
  test::release();
  // The end handle, from its place to the last second.
  test::press(at(3.95));
  test::moveThrough({at(3.5)}, 10);
  EXPECT_TRUE(test::waitUntil([&] { return shows(seconds[3]); }))
      << "the picture stayed behind the end handle";
  test::release();
  EXPECT_TRUE(test::comesToMatchReferencePicture(
      [&] { return test::halved(client.grab(QRect(view->mapToGlobal(QPoint()), view->size()))); },
      QStringLiteral("result-window-handle")));
  view->model().endTrim(false);

  // Playing, the video shows itself.
  player->play();
  EXPECT_TRUE(test::waitUntil([&] { return !still->isVisible() && player->videoWidget()->isVisible(); }));
  player->pause();
  view->close();
}

// The entries under `folder` (not itself) that anyone but their owner may read, write or
// enter.
QStringList openToOthers(const QString& folder) {
  QStringList open;
  QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    struct stat info;
    const QString entry = entries.next();
    if (::lstat(QFile::encodeName(entry).constData(), &info) == 0 && (info.st_mode & 077) != 0) open << entry;
  }
  return open;
}

// A trim, a GIF and a compact of a filed recording. What they leave in the temporary
// folder and the history is its user's alone; what is saved for him keeps his umask.
TEST_F(RecordingResultWindow, ATrimReplacesTheFiledRecordingAndACompactSavesASmallCopy) {
  // Qt's media backend leaves its decoders' option dictionaries behind and unloads the
  // plugin that made them, so no suppression can name them: playing runs in a child that
  // does not look for leaks. The window's own code is checked for leaks headless.
  if (!test::inChild()) return test::runInChild({}, {QStringLiteral("ASAN_OPTIONS=detect_leaks=0")});
  ::umask(022);
  const Item item = clip(4);
  history->add(item);
  settle();
  ASSERT_TRUE(item->historyID);
  controller->open(item);
  RecordingResultView* view = controller->window(item->id);
  ASSERT_NE(view, nullptr);
  RecordingResultModel& model = view->model();
  ASSERT_TRUE(test::waitUntil([&] { return model.player()->duration() > 0; }));

  model.trim();
  model.setTrimStart(1000);
  model.setTrimEnd(2000);
  model.endTrim(true);
  ASSERT_TRUE(test::waitUntil([&] { return !model.busy(); }));
  ASSERT_TRUE(log.contains(QStringLiteral("toast Trimmed | - | scissors | 1.8")))
      << log.join('\n').toStdString();
  EXPECT_TRUE(QFileInfo(*item->videoURL).fileName().startsWith(QStringLiteral("Pictavo-trim-")));
  EXPECT_EQ(item->duration, 1.0);
  const auto facts = SyntheticVideo::inspect(*item->videoURL).result();
  ASSERT_TRUE(facts);
  EXPECT_NEAR(facts.value().duration, 1.0, 0.15);
  EXPECT_TRUE(log.contains(QStringLiteral("thumbnail refreshed")));
  settle();
  const auto row = history->store()->item(*item->historyID).result();
  ASSERT_TRUE(row && row.value());
  EXPECT_EQ(row.value()->duration, 1.0);
  QFile filed(QDir(history->folder()).filePath(row.value()->fileName));
  QFile trimmed(*item->videoURL);
  ASSERT_TRUE(filed.open(QIODevice::ReadOnly) && trimmed.open(QIODevice::ReadOnly));
  EXPECT_EQ(filed.readAll(), trimmed.readAll());
  EXPECT_TRUE(model.sizeText().startsWith(QStringLiteral("0:01 \u00B7 ")));

  controller->compact(item);
  ASSERT_TRUE(test::waitUntil([&] {
    // A clip this short may already be as small as a compact copy: then it is saved as it is.
    return log.last().startsWith(QStringLiteral("toast Small copy")) ||
           log.last().startsWith(QStringLiteral("toast Already small enough")) ||
           log.last().startsWith("report");
  }));
  const QStringList saved = QDir(saveFolder()).entryList({QStringLiteral("Pictavo*.mp4")}, QDir::Files);
  if (log.last().startsWith(QStringLiteral("toast Already small enough"))) {
    EXPECT_EQ(saved, QStringList()) << "no copy as big as the recording is saved";
  } else {
    ASSERT_EQ(saved.size(), 1) << log.join('\n').toStdString();
    const auto copy = SyntheticVideo::inspect(QDir(saveFolder()).filePath(saved.first())).result();
    ASSERT_TRUE(copy);
    EXPECT_NEAR(copy.value().duration, 1.0, 0.2);
  }

  controller->makeGIF(item);
  ASSERT_TRUE(test::waitUntil([&] {
    return log.last().startsWith(QStringLiteral("toast GIF saved")) || log.last().startsWith("report");
  })) << log.join('\n').toStdString();
  settle();
  view->close();
  const QString temporary = dir.filePath(QStringLiteral("tmp"));
  EXPECT_TRUE(QDir(temporary).entryList({QStringLiteral("org.pictavo.Pictavo-*")}, QDir::Dirs).size() == 1)
      << "the copies are made in a folder of the user's own";
  EXPECT_EQ(openToOthers(temporary), QStringList());
  EXPECT_EQ(openToOthers(history->folder()), QStringList());
  for (const QString& file : QDir(saveFolder()).entryList(QDir::Files))
    EXPECT_EQ(QFile::permissions(QDir(saveFolder()).filePath(file)) & QFile::ReadOther, QFile::ReadOther)
        << "a saved copy keeps the umask: " << file.toStdString();
}

TEST_F(RecordingResultWindow, AFileThePlayerCannotOpenStillOpensAWindowThatSavesAndCopies) {
  const Item item = clip(1);
  QFile broken(*item->videoURL);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write(QByteArray(5000, 'x'));
  broken.close();
  controller->open(item);
  RecordingResultView* view = controller->window(item->id);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return view->isVisible(); }));
  view->model().player()->play();
  view->model().copy();
  view->model().save();
  EXPECT_EQ(QDir(saveFolder()).entryList({QStringLiteral("*.mp4")}, QDir::Files).size(), 1);
  EXPECT_TRUE(
      log.contains(QStringLiteral("toast Copied to the clipboard | - | doc.on.clipboard.fill | 1.8")));
  // Nothing to trim in what cannot be read.
  view->model().trim();
  EXPECT_FALSE(view->model().trimRange());
  view->close();
}

}  // namespace
}  // namespace tovi
