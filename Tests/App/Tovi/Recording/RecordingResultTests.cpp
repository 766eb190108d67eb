// The recording result window over stand-in video operations (files written at once, or
// held until the test lets them finish) and a stand-in player, with the real exporter and
// clipboard: which windows open, the size line, the bar by kind, the trim and its failures,
// and the two conversions with their files, clipboard and toasts; the real GIF encoder on
// movies it cannot read.
#include "Tovi/Recording/RecordingResultController.h"
#include "Tovi/Recording/RecordingResultModel.h"
#include "Tovi/Recording/RecordingResultView.h"
#include "Tovi/Recording/TrimRange.h"
#include "Tovi/Recording/VideoConversions.h"

#include "Platform/TemporaryFolder.h"
#include "Support/FakeCaptureActions.h"
#include "Support/FakeHistorySink.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeThumbnailSink.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/Exporter.h"
#include "Tovi/Capture/SaveSettings.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/Recording/RecordingController.h"
#include "ToviKit/Files/ByteCountFormatter.h"
#include "ToviKit/Video/SyntheticVideo.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QProgressBar>
#include <QPromise>
#include <QShortcut>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace tovi {
namespace {

using Item = std::shared_ptr<CaptureItem>;

// Replaces what the file held, which lets encodeGIF() write a partial GIF and then the whole one
// to the same path. A failed open marks the test as failed but ends only this helper; the caller
// goes on.
void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing with expected bytes fails where the
// file is missing. Two missing files would compare equal, so a test that compares two also has to
// check one of them by itself.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives a future that is already finished, so code waiting on it need not go back to the event
// loop; tests built on it look at files, log and clipboard right after the call. The result goes
// in before finish(), because a finished promise takes no more.
template <typename T>
QFuture<T> ready(T value) {
  QPromise<T> promise;
  promise.start();
  promise.addResult(std::move(value));
  promise.finish();
  return promise.future();
}

// A player that plays nothing: it says what it was given, and keeps its sound and full
// screen as set.
class StandInPlayer : public MediaPlayer {
 public:
  StandInPlayer(QString path, qint64 duration, bool sound, QStringList& log)
      : path(std::move(path)), duration_(duration), sound_(sound), log_(log) {
    // Written with `this->` because the parameter of the same name has been moved from by now.
    // setSource() logs the same words, so an entry tells which movie is shown, be it by a new
    // player or a switched one.
    log_ << QStringLiteral("player on ") + this->path;
    // A video's place: black.
    widget_->setAutoFillBackground(true);
    widget_->setPalette(QPalette(Qt::black));
  }
  // The player owns its widget and deletes it. The widget must still exist at that point, so a
  // window showing it has to drop the player before its own children are destroyed.
  ~StandInPlayer() override { delete widget_; }
  QWidget* videoWidget() override { return widget_; }
  void setSource(const QString& source) override {
    path = source;
    log_ << QStringLiteral("player on ") + source;
  }
  void play() override { playing_ = true; }
  void pause() override { playing_ = false; }
  bool isPlaying() const override { return playing_; }
  // Set by the constructor and not read from the file. services() gives 4000 ms, so even a
  // recording of 10 s offers a trim range of 4 s.
  qint64 duration() const override { return duration_; }
  qint64 position() const override { return 0; }
  void setPosition(qint64) override {}
  bool hasAudio() const override { return sound_; }
  double volume() const override { return volume_; }
  void setVolume(double level) override {
    volume_ = level;
    changed();
  }
  bool isMuted() const override { return muted_; }
  void setMuted(bool muted) override {
    muted_ = muted;
    changed();
  }
  bool isFullScreen() const override { return fullScreen_; }
  void setFullScreen(bool fullScreen) override {
    fullScreen_ = fullScreen;
    changed();
  }
  void setOnChange(std::function<void()> onChange) override { onChange_ = std::move(onChange); }

  QString path;

 private:
  // Called after the new value is stored, so a listener that asks the player reads the new state.
  // Volume, mute and full screen report this way; play(), pause() and setPosition() do not. With
  // no listener set it does nothing.
  void changed() {
    if (onChange_) onChange_();
  }

  QWidget* widget_ = new QWidget;
  qint64 duration_;
  bool sound_;
  double volume_ = 1;
  bool muted_ = false;
  bool fullScreen_ = false;
  bool playing_ = false;
  std::function<void()> onChange_;
  QStringList& log_;
};

// Empty when the clipboard holds no file links, which is how a test tells that nothing was copied.
QStringList urlsOnClipboard() {
  QStringList paths;
  if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
    for (const QUrl& url : data->urls()) paths << url.toLocalFile();
  return paths;
}

// The test is the window's video conversions, noting what they are asked, and its capture
// actions (the real clipboard, and real saves into its save folder); what the windows and
// conversions tell the user is noted in the log too.
class RecordingResultTest : public ::testing::Test, public VideoConversions, public test::FakeCaptureActions {
 protected:
  bool copy(const CaptureItem& item) override { return CaptureClipboard::copy(item); }
  // The notifier is passed on only when the caller wants the save announced; otherwise no toast
  // can come from here. The preferences are read at each save, which sends the file to the folder
  // chosen in SetUp().
  Result<QString, Exporter::SaveError> save(const Item& item, bool announce) override {
    return Exporter::save(item, std::nullopt, std::nullopt, announce ? &notifier : nullptr,
                          PreferenceViews::save(*prefs));
  }

  // TMPDIR is moved into the scratch folder before a controller exists, so temporary files land
  // where a test can list them and a leftover is known to be its own. The folder is made first, as
  // the variable should name one that exists. The clipboard is shared by the whole process, so it
  // is cleared lest an earlier test's copy be read as this one's.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    oldTemp = qgetenv("TMPDIR");
    ASSERT_TRUE(QDir().mkpath(temp()));
    qputenv("TMPDIR", QFile::encodeName(temp()));
    prefs->setSaveFolderChosen(saveFolder());
    history.folderPath = historyFolder();
    QGuiApplication::clipboard()->clear();
  }
  // The controller has to go first. It is declared above the log, notifier, history and thumbnails
  // it uses, so if it were left to the members' destruction it would outlive them. TMPDIR changes
  // back only after that, so anything the controller does while ending still sees this test's
  // folder.
  void TearDown() override {
    controller.reset();
    qputenv("TMPDIR", oldTemp);
  }

  // Logs the request as start+duration in seconds, `0+4` for an untouched 4 s, then waits for the
  // test, fails on a missing source, or copies the source as the trimmed movie. The copy has the
  // source's bytes, so a new duration seen by a test comes from the requested range and not from
  // the file.
  QFuture<Result<void, VideoExportError>> trim(const QString& source, MediaTimeRange range,
                                               const QString& to) override {
    log << QStringLiteral("trim %1 %2+%3 to %4")
               .arg(QFileInfo(source).fileName())
               .arg(range.start.seconds())
               .arg(range.duration.seconds())
               .arg(QFileInfo(to).fileName());
    trimmedTo = to;
    if (holdTrim) {
      // Started but given no result, the promise keeps the model busy until the test calls
      // trimFinishes. Both paths are captured by value, because the arguments are references that
      // may be gone by then.
      heldTrim.emplace();
      heldTrim->start();
      trimFinishes = [this, source, to] {
        QFile::copy(source, to);
        heldTrim->addResult(Result<void, VideoExportError>());
        heldTrim->finish();
      };
      return heldTrim->future();
    }
    // Worded as the system would put it. The window's toast says it differently, which the test of
    // a vanished source checks.
    if (!QFile::exists(source))
      return ready(Result<void, VideoExportError>(
          VideoExportError::failed(QStringLiteral("No such file or directory"))));
    QFile::copy(source, to);
    return ready(Result<void, VideoExportError>());
  }
  // The real encoder is called before anything is logged, so the log then holds only what the user
  // was told. Otherwise the flags choose between an encoding that is held, one that fails and one
  // that succeeds, and the partial file is written in each of the three.
  QFuture<Result<void, GIFEncoder::Failure>> encodeGIF(const QString& video, const QString& to,
                                                       const GIFEncoder::Options& options) override {
    if (realEncoder) return GIFEncoder::encode(video, to, options);
    log << QStringLiteral("gif of %1 at %2 fps, %3 px")
               .arg(QFileInfo(video).fileName())
               .arg(options.fps)
               .arg(options.maxPixelSide);
    gifWrittenTo = to;
    // An encoder writes its output before it can fail.
    write(to, "partial");
    // A held encoding has its partial file on disk and no result yet, the state in which a second
    // request for the same movie arrives.
    if (holdGIF) {
      heldGIF.emplace();
      heldGIF->start();
      return heldGIF->future();
    }
    // The partial file stays where it is, so a failed conversion has something to clear away.
    if (gifFails) return ready(Result<void, GIFEncoder::Failure>(GIFEncoderError::cannotFinalize));
    // The bytes carry the movie's path, so a test can tell from a saved GIF which movie it was
    // made from.
    write(to, "GIF89a of " + video.toUtf8());
    return ready(Result<void, GIFEncoder::Failure>());
  }
  // Writes 2345 bytes whatever the target, so the recording's own size decides whether the copy is
  // smaller: it is for the usual 3000 bytes and is not for 2000. A failure writes no file.
  QFuture<Result<VideoExport::CompactPlan, VideoExportError>> compact(const QString& source,
                                                                      const QString& to,
                                                                      qint64 targetBytes) override {
    log << QStringLiteral("compact %1 under %2").arg(QFileInfo(source).fileName()).arg(targetBytes);
    if (compactFails)
      return ready(Result<VideoExport::CompactPlan, VideoExportError>(
          VideoExportError::failed(QStringLiteral("No space left on device"))));
    write(to, QByteArray(2345, 'c'));
    return ready(Result<VideoExport::CompactPlan, VideoExportError>(VideoExport::CompactPlan{}));
  }

  // The player's maker reads playerLoads and withSound when it is called, not when the services
  // are built. A test can therefore change them between two windows although the controller is
  // made once.
  RecordingResultServices services() {
    RecordingResultServices s;
    s.copyFile = CaptureClipboard::copyFile;
    s.makePlayer = [this](const QString& path) -> std::unique_ptr<MediaPlayer> {
      if (!playerLoads) return nullptr;
      return std::make_unique<StandInPlayer>(path, 4000, withSound, log);
    };
    s.title = [](const CaptureItem&) { return QStringLiteral("Recording title"); };
    return s;
  }

  QString temp() const { return dir.filePath(QStringLiteral("tmp")); }
  QString saveFolder() const { return dir.filePath(QStringLiteral("Shots")); }
  QString historyFolder() const { return dir.filePath(QStringLiteral("History")); }

  // A recording of `seconds` whose movie holds `bytes` bytes (and, for a GIF recording,
  // whose GIF beside it holds half as many).
  Item recording(CaptureKind kind = CaptureKind::recording, double seconds = 4, int bytes = 3000,
                 const QString& folder = {}) {
    QImage poster(64, 36, QImage::Format_ARGB32);
    poster.fill(Qt::darkCyan);
    auto item = std::make_shared<CaptureItem>(kind, poster, 1, QStringLiteral("Films"), QDateTime::currentDateTime());
    const QString place = folder.isEmpty() ? temp() : folder;
    QDir().mkpath(place);
    // The running number gives each recording of a test a name of its own, so several can lie in
    // one folder. The bytes written are no movie; with the scripted conversions only their count
    // and the path matter.
    item->videoURL = QDir(place).filePath(QStringLiteral("Pictavo-Recording-%1.mp4").arg(++count));
    write(*item->videoURL, QByteArray(bytes, 'm'));
    if (kind == CaptureKind::gif) {
      // The same path that a GIF made from this movie would take, so converting a GIF recording
      // meets a file that is already there.
      item->gifURL = RecordingController::gifURL(*item->videoURL);
      write(*item->gifURL, QByteArray(bytes / 2, 'g'));
    }
    item->duration = seconds;
    return item;
  }

  // Made at first use and then kept, so later calls in a test reach the same controller and the
  // windows it remembers. The fixture is passed twice: as the video conversions and as the capture
  // actions.
  RecordingResultController& made() {
    if (!controller)
      controller = std::make_unique<RecordingResultController>(services(), *this, *this, history, thumbnails,
                                                               notifier);
    return *controller;
  }
  // Null when the controller opened nothing; otherwise the window it keeps under the item's id, be
  // it new or already open.
  RecordingResultView* open(const Item& item) {
    made().open(item);
    return controller->window(item->id);
  }
  // Goes by the text on the button and returns null when none has it, so a renamed button has to
  // be renamed in the tests too.
  static QAbstractButton* buttonTitled(const RecordingResultView* view, const QString& text) {
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
      if (button->text() == text) return button;
    return nullptr;
  }
  // A save folder that does not exist yet lists as empty, so this also serves to show that nothing
  // was saved.
  QStringList saved() const { return QDir(saveFolder()).entryList(QDir::Files); }

  QTemporaryDir dir;
  QByteArray oldTemp;
  test::ScratchPreferences prefs;
  std::unique_ptr<RecordingResultController> controller;
  // Shared by player, conversions, notifier, history and thumbnails, so the order of its entries
  // is the order of events across them. It stands above the members that take its address.
  QStringList log;
  test::FakeNotifier notifier{&log};
  // Notes "history replaces the video"; files in historyFolder().
  test::FakeHistorySink history{&log};
  // Notes "thumbnail refreshed".
  test::FakeThumbnailSink thumbnails{&log};
  int count = 0;
  bool playerLoads = true;
  bool withSound = false;
  bool holdTrim = false;
  bool holdGIF = false;
  bool gifFails = false;
  // The media library's own encoder instead of the stand-in.
  bool realEncoder = false;
  bool compactFails = false;
  // Empty until the matching hold flag is set and a conversion is asked for. A test may finish one
  // only after it has started that conversion.
  std::optional<QPromise<Result<void, VideoExportError>>> heldTrim;
  std::optional<QPromise<Result<void, GIFEncoder::Failure>>> heldGIF;
  std::function<void()> trimFinishes;
  QString trimmedTo;
  QString gifWrittenTo;
};

TEST_F(RecordingResultTest, OpenShowsOneWindowPerCaptureAndNoneWithoutAFile) {
  // A still image has neither movie nor GIF, so no window opens, and the empty log shows that no
  // player was made for it either.
  auto still = std::make_shared<CaptureItem>(CaptureKind::area, QImage(8, 8, QImage::Format_ARGB32), 1, std::nullopt,
                                             QDateTime::currentDateTime());
  EXPECT_EQ(open(still), nullptr);
  EXPECT_TRUE(log.isEmpty());

  const Item item = recording();
  RecordingResultView* first = open(item);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Recording title"));
  EXPECT_EQ(first->size(), QSize(900, 620));
  EXPECT_EQ(first->minimumSize(), QSize(720, 460));
  EXPECT_TRUE(first->isVisible());
  // The open window is returned again, and the single log entry shows that the movie was not
  // loaded a second time.
  EXPECT_EQ(open(item), first);
  EXPECT_EQ(log.count(QStringLiteral("player on ") + *item->videoURL), 1);

  // Closing pauses the player and forgets the window: the next open makes a new one.
  first->model().player()->play();
  // Fetched beforehand because the controller forgets the window within close(), after which the
  // player can no longer be reached through it.
  auto* player = static_cast<StandInPlayer*>(first->model().player());
  // The window goes on the next turn of the event loop, the player with it.
  first->close();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(controller->window(item->id), nullptr);
  RecordingResultView* second = open(item);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->model().trimRange());
  second->close();
}

TEST_F(RecordingResultTest, SizeLineShowsWholeSecondsAndTheFilesSize) {
  struct Case {
    double seconds;
    int bytes;
    bool removeFile;
    const char* text;
  };
  // Seconds are cut, so 59.9 gives 0:59, and minutes run past the hour: 3725 = 62 x 60 + 5. Sizes
  // count in thousands: 3000 bytes are 3 KB, while 999 are still given in bytes. A file that is
  // gone counts as zero and does not spoil the line.
  const Case cases[] = {
      {65, 3000, false, "1:05 \u00B7 3 KB"},
      {0, 3000, false, "0:00 \u00B7 3 KB"},
      {59.9, 1'500'000, false, "0:59 \u00B7 1.5 MB"},
      {3725, 999, false, "62:05 \u00B7 999 bytes"},
      {12, 3000, true, "0:12 \u00B7 Zero KB"},
  };
  for (const Case& c : cases) {
    const Item item = recording(CaptureKind::recording, c.seconds, c.bytes);
    if (c.removeFile) QFile::remove(*item->videoURL);
    RecordingResultModel model(item, *item->videoURL, services(), *this, *this, history, thumbnails,
                               notifier);
    EXPECT_EQ(model.sizeText(), QString::fromUtf8(c.text)) << c.seconds;
  }
}

TEST_F(RecordingResultTest, TheBarHoldsItsElementsInOrderByKind) {
  struct Case {
    CaptureKind kind;
    bool movie;
    QStringList elements;
    bool trimEnabled;
    bool compactEnabled;
  };
  const QString size = QStringLiteral("size");
  // A GIF recording gets no "Save as GIF", as it has its GIF. With the movie missing, Trim and
  // Compact keep their places in the bar but are disabled, since both work from the movie.
  const Case cases[] = {
      {CaptureKind::recording, true,
       {"Trim", size, "spinner", "Compact for Messengers", "Save as GIF", "Copy", "Save"}, true, true},
      {CaptureKind::gif, true, {"Trim", size, "spinner", "Compact for Messengers", "Copy", "Save"}, true, true},
      // A capture with only its GIF.
      {CaptureKind::gif, false, {"Trim", size, "spinner", "Compact for Messengers", "Copy", "Save"}, false, false},
  };
  for (const Case& c : cases) {
    const Item item = recording(c.kind);
    // recording() made both files; dropping just the path leaves a capture that knows its GIF
    // alone, though the movie is still on disk.
    if (!c.movie) item->videoURL.reset();
    RecordingResultView* view = open(item);
    ASSERT_NE(view, nullptr);
    QStringList elements;
    // Turns each widget into a word, tried as button, progress bar and label. The size label is
    // recognised by showing the model's text, because its value differs between cases; a widget of
    // another type would be left out of the list.
    for (QWidget* element : view->barElements()) {
      if (auto* button = qobject_cast<QAbstractButton*>(element))
        elements << button->text();
      else if (qobject_cast<QProgressBar*>(element))
        elements << QStringLiteral("spinner");
      else if (auto* label = qobject_cast<QLabel*>(element))
        elements << (label->text() == view->model().sizeText() ? size : label->text());
    }
    EXPECT_EQ(elements, c.elements);
    EXPECT_EQ(buttonTitled(view, QStringLiteral("Trim"))->isEnabled(), c.trimEnabled);
    EXPECT_EQ(buttonTitled(view, QStringLiteral("Compact for Messengers"))->isEnabled(), c.compactEnabled);
    EXPECT_EQ(buttonTitled(view, QStringLiteral("Compact for Messengers"))->toolTip(),
              QStringLiteral("A copy under 15 MB that plays everywhere"));
    // The player plays the movie when there is one; the size is the GIF's for a GIF recording.
    EXPECT_EQ(static_cast<StandInPlayer*>(view->model().player())->path,
              c.movie ? *item->videoURL : *item->gifURL);
    // recording() gives the GIF half of the movie's 3000 bytes, so 1500 shows that the GIF was
    // measured even while the player has the movie.
    const qint64 bytes = c.kind == CaptureKind::gif ? 1500 : 3000;
    EXPECT_TRUE(view->model().sizeText().endsWith(ByteCountFormatter::file(bytes))) << view->model().sizeText().toStdString();
    view->close();
  }
}

// The player's own controls: the sound's mute and level only for a recording with sound,
// and the full-screen toggle, whose Escape works only while the video is on its own.
TEST_F(RecordingResultTest, ThePlayerHasSoundControlsForARecordingWithSoundAndAFullScreenToggle) {
  for (const bool sound : {false, true}) {
    SCOPED_TRACE(sound);
    withSound = sound;
    const Item item = recording();
    RecordingResultView* view = open(item);
    ASSERT_NE(view, nullptr);
    MediaPlayer& player = *view->model().player();
    auto* mute = view->findChild<QToolButton*>(QStringLiteral("mute"));
    auto* volume = view->findChild<QSlider*>(QStringLiteral("volume"));
    auto* fullScreen = view->findChild<QToolButton*>(QStringLiteral("fullScreen"));
    ASSERT_TRUE(mute && volume && fullScreen);
    // isHidden() tells what was set on the control itself, whether or not its window is on the
    // screen yet.
    EXPECT_EQ(!mute->isHidden(), sound);
    EXPECT_EQ(!volume->isHidden(), sound);
    EXPECT_FALSE(fullScreen->isHidden());
    EXPECT_EQ(volume->value(), 100);
    EXPECT_EQ(mute->toolTip(), QStringLiteral("Mute"));

    mute->click();
    EXPECT_TRUE(player.isMuted());
    EXPECT_EQ(mute->toolTip(), QStringLiteral("Unmute"));
    mute->click();
    EXPECT_FALSE(player.isMuted());
    // The slider counts hundredths of the player's level, so 35 becomes 0.35. The other way, 0.8
    // set on the player returns as 80 through its change callback.
    volume->setValue(35);
    EXPECT_DOUBLE_EQ(player.volume(), 0.35);
    // Set elsewhere, the slider follows.
    player.setVolume(0.8);
    EXPECT_EQ(volume->value(), 80);

    auto* escape = view->findChild<QShortcut*>();
    ASSERT_NE(escape, nullptr);
    EXPECT_FALSE(escape->isEnabled()) << "Escape is the window's own until the video is full screen";
    fullScreen->click();
    EXPECT_TRUE(player.isFullScreen());
    EXPECT_TRUE(escape->isEnabled());
    // Emitted by hand, so the step needs neither keyboard focus nor an active window.
    emit escape->activated();
    EXPECT_FALSE(player.isFullScreen());
    EXPECT_FALSE(escape->isEnabled());
    view->close();
  }
}

// The player with its controls, for a recording with sound, as a person has judged it.
TEST_F(RecordingResultTest, ThePlayerAndItsControlsLookAsDrawnBefore) {
  withSound = true;
  const Item item = recording();
  RecordingResultView* view = open(item);
  ASSERT_NE(view, nullptr);
  // A fixed size gives the picture the same dimensions at each run, and events are processed
  // before the grab so that the new layout has taken effect. The player's plain black widget keeps
  // the video's place constant as well.
  view->resize(RecordingResultView::minimumWidth, RecordingResultView::minimumHeight);
  QCoreApplication::processEvents();
  const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_TRUE(test::matchesReferencePicture(picture, QStringLiteral("recording-result-player-controls")));
  view->close();
}

TEST_F(RecordingResultTest, ACancelledTrimChangesNothingAndAnUntouchedOneKeepsTheWholeRecording) {
  const Item item = recording();
  const QString movie = *item->videoURL;
  RecordingResultView* view = open(item);
  RecordingResultModel& model = view->model();

  // trim() only offers the range, here the player's 4000 ms; no file is written before
  // endTrim(true). endTrim(false) drops the range together with the handle that was moved.
  model.trim();
  ASSERT_TRUE(model.trimRange());
  EXPECT_EQ(*model.trimRange(), TrimRange(4000));
  model.setTrimStart(1000);
  model.endTrim(false);
  EXPECT_FALSE(model.trimRange());
  EXPECT_EQ(item->videoURL, movie);
  EXPECT_EQ(item->duration, 4);
  EXPECT_FALSE(log.join('\n').contains(QStringLiteral("trim ")));

  log.clear();
  model.trim();
  // The untouched range is still cut, as 0+4, into a new file. The whole log is compared because
  // the order counts: the player moves to the new movie, history and thumbnail follow, and the
  // user is told last.
  model.endTrim(true);
  ASSERT_TRUE(trimmedTo.startsWith(QDir(TemporaryFolder::usualPath()).filePath(QStringLiteral("Pictavo-trim-"))))
      << trimmedTo.toStdString();
  EXPECT_TRUE(trimmedTo.endsWith(QStringLiteral(".mp4")));
  EXPECT_EQ(log,
            QStringList({QStringLiteral("trim %1 0+4 to %2")
                             .arg(QFileInfo(movie).fileName(), QFileInfo(trimmedTo).fileName()),
                         QStringLiteral("player on ") + trimmedTo,
                         QStringLiteral("history replaces the video"), QStringLiteral("thumbnail refreshed"),
                         QStringLiteral("toast Trimmed | - | scissors | 1.8")}));
  EXPECT_EQ(item->videoURL, trimmedTo);
  EXPECT_EQ(item->duration, 4);
  EXPECT_FALSE(model.busy());
  // The earlier movie stays.
  EXPECT_TRUE(QFile::exists(movie));
  view->close();
}

TEST_F(RecordingResultTest, WhileATrimRunsOnlyTrimIsDisabledAndTheSpinnerShows) {
  holdTrim = true;
  // The recording claims 10 s while the player offers 4 s; handles at 1000 and 2500 ms fit both.
  // The result lasts 1.5 s, which the size line cuts to 0:01.
  const Item item = recording(CaptureKind::recording, 10);
  RecordingResultView* view = open(item);
  RecordingResultModel& model = view->model();
  model.trim();
  model.setTrimStart(1000);
  model.setTrimEnd(2500);
  model.endTrim(true);
  ASSERT_TRUE(model.busy());
  const auto spinner = view->findChild<QProgressBar*>();
  EXPECT_TRUE(spinner->isVisibleTo(view));
  EXPECT_FALSE(buttonTitled(view, QStringLiteral("Trim"))->isEnabled());
  for (const char* other : {"Compact for Messengers", "Save as GIF", "Copy", "Save"})
    EXPECT_TRUE(buttonTitled(view, QString::fromUtf8(other))->isEnabled()) << other;
  // A second trim cannot start meanwhile.
  model.trim();
  EXPECT_FALSE(model.trimRange());

  // Writes the trimmed file and finishes the held future. The model may hear of it only through
  // the event loop, hence the wait.
  trimFinishes();
  ASSERT_TRUE(test::waitUntil([&] { return !model.busy(); }));
  EXPECT_FALSE(spinner->isVisibleTo(view));
  EXPECT_TRUE(buttonTitled(view, QStringLiteral("Trim"))->isEnabled());
  EXPECT_EQ(item->duration, 1.5);
  EXPECT_TRUE(model.sizeText().startsWith(QStringLiteral("0:01 \u00B7 ")));
  view->close();
}

TEST_F(RecordingResultTest, ATrimWhoseSourceVanishedReportsAndChangesNothing) {
  const Item item = recording();
  const QString movie = *item->videoURL;
  RecordingResultView* view = open(item);
  // Removed after the window opened, so it is the trim that fails and not the opening. Two log
  // entries, the request and the toast, mean that neither the player nor the history was touched.
  QFile::remove(movie);
  log.clear();
  view->model().trim();
  view->model().endTrim(true);
  EXPECT_EQ(log.size(), 2);
  EXPECT_EQ(log.last(),
            QStringLiteral("toast Couldn't trim the recording | The recording's file is missing. | "
                           "exclamationmark.triangle.fill | 3"));
  EXPECT_FALSE(view->model().busy());
  EXPECT_EQ(item->videoURL, movie);
  EXPECT_EQ(item->duration, 4);
  view->close();
}

TEST_F(RecordingResultTest, AGIFRecordingChangesItsMovieLengthAndGIFOnlyTogether) {
  // The trim succeeds in both turns; in the first only the GIF made from it fails. The item may
  // therefore change only after both steps: if the movie were switched at once, the failed turn
  // would leave a movie of 2 s beside a GIF of 4 s.
  for (const bool fails : {true, false}) {
    gifFails = fails;
    const Item item = recording(CaptureKind::gif);
    const QString movie = *item->videoURL;
    const QString gif = *item->gifURL;
    RecordingResultView* view = open(item);
    RecordingResultModel& model = view->model();
    const QString sizeBefore = model.sizeText();
    log.clear();
    model.trim();
    model.setTrimEnd(2000);
    model.endTrim(true);
    EXPECT_FALSE(model.busy());
    if (fails) {
      EXPECT_EQ(item->videoURL, movie);
      EXPECT_EQ(item->duration, 4);
      EXPECT_EQ(item->gifURL, gif);
      EXPECT_EQ(model.sizeText(), sizeBefore);
      EXPECT_EQ(
          log.last(),
          QStringLiteral("toast Couldn't trim the recording | The GIF could not be written to its end. | "
                         "exclamationmark.triangle.fill | 3"));
      EXPECT_FALSE(log.contains(QStringLiteral("history replaces the video")));
    } else {
      EXPECT_EQ(item->videoURL, trimmedTo);
      EXPECT_EQ(item->duration, 2);
      EXPECT_EQ(item->gifURL, RecordingController::gifURL(trimmedTo));
      // The new GIF is encoded from the trimmed movie and not from the earlier one, which would
      // give it the old length.
      EXPECT_TRUE(log.contains(QStringLiteral("gif of %1 at 15 fps, 1200 px").arg(QFileInfo(trimmedTo).fileName())));
      EXPECT_EQ(log.last(), QStringLiteral("toast Trimmed | - | scissors | 1.8"));
      // The player plays the trimmed movie; the size line measures the new GIF.
      EXPECT_EQ(static_cast<StandInPlayer*>(model.player())->path, trimmedTo);
      EXPECT_TRUE(model.sizeText().startsWith(QStringLiteral("0:02 \u00B7 ")));
    }
    view->close();
  }
}

TEST_F(RecordingResultTest, ConversionsOfACaptureWithoutAMovieDoNothing) {
  // The item keeps its GIF, so it is the missing movie that stops both conversions. They stop
  // before the toast that announces a start, as the empty log shows.
  const Item item = recording(CaptureKind::gif);
  item->videoURL.reset();
  made().makeGIF(item);
  made().compact(item);
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(RecordingResultTest, SaveAsGIFSavesACopyAndCopiesTheGIFBesideTheMovie) {
  const Item item = recording();
  made().makeGIF(item);
  const QString gif = RecordingController::gifURL(*item->videoURL);
  EXPECT_EQ(contents(gif), "GIF89a of " + item->videoURL->toUtf8());
  ASSERT_EQ(saved().size(), 1);
  EXPECT_TRUE(saved().first().endsWith(QStringLiteral(".gif")));
  EXPECT_EQ(contents(QDir(saveFolder()).filePath(saved().first())), contents(gif));
  // The link leads to the GIF beside the movie in the temporary folder, not to the saved copy. The
  // two files counted further down are the movie and that GIF; hidden names are included, so a
  // leftover under one would be noticed.
  EXPECT_EQ(urlsOnClipboard(), QStringList{gif});
  EXPECT_EQ(log.first(), QStringLiteral("toast Making the GIF… | - | photo.stack | 30"));
  EXPECT_EQ(log.last(),
            QStringLiteral("toast GIF saved and copied | %1 | photo.stack.fill | 1.8").arg(saved().first()));
  // Nothing of the temporary GIF is left, the source capture is unchanged and the copy
  // is not filed.
  EXPECT_EQ(QDir(temp()).entryList(QDir::Files | QDir::Hidden).size(), 2);
  EXPECT_FALSE(item->gifURL);
  EXPECT_FALSE(log.join('\n').contains(QStringLiteral("history")));
}

TEST_F(RecordingResultTest, AFailedGIFOfAGIFRecordingLeavesItsGIFWhole) {
  gifFails = true;
  const Item item = recording(CaptureKind::gif);
  const QByteArray before = contents(*item->gifURL);
  made().makeGIF(item);
  EXPECT_EQ(contents(*item->gifURL), before);
  // The encoder was given another name in the same folder, so its partial output could not touch
  // the GIF already there. After the failure that other file is gone.
  EXPECT_NE(gifWrittenTo, *item->gifURL);
  EXPECT_EQ(QFileInfo(gifWrittenTo).dir(), QFileInfo(*item->gifURL).dir());
  EXPECT_FALSE(QFile::exists(gifWrittenTo));
  EXPECT_TRUE(saved().isEmpty());
  EXPECT_EQ(log.last(),
            QStringLiteral("toast Couldn't make the GIF | The GIF could not be written to its end. | "
                           "exclamationmark.triangle.fill | 3"));
  EXPECT_TRUE(urlsOnClipboard().isEmpty());
}

// "Save as GIF" of a movie the media library cannot read names what failed and says why
// as a user would put it, not in the library's words.
TEST_F(RecordingResultTest, AGIFOfADamagedOrMissingMovieSaysWhyInPlainWords) {
  realEncoder = true;
  const Item whole = recording();
  // recording() filled this file with bytes that are no movie. It is removed so that the writer
  // can make a playable one under the same name, from which the damaged variants are cut.
  ASSERT_TRUE(QFile::remove(*whole->videoURL));
  const auto written =
      SyntheticVideo::write(*whole->videoURL, {64, 36}, 10, 1, false, [](QPainter&, int, Size) {});
  ASSERT_TRUE(test::waitUntil([&] { return written.isFinished(); }));
  ASSERT_TRUE(written.result());
  const QByteArray movie = contents(*whole->videoURL);
  // Its index intact, its pictures' bytes zeroed: the file opens, no frame decodes.
  QByteArray blank = movie;
  // An MP4 box begins with a four-byte length and a four-letter type. Adding 4 steps past `mdat`
  // to its content, and taking 4 off steps back from `moov` to where that box begins. Zeroing just
  // what lies between leaves both headers and the index as they were.
  const qsizetype pictures = movie.indexOf("mdat") + 4;
  const qsizetype index = movie.indexOf("moov") - 4;
  ASSERT_LT(pictures, index) << "the index after the pictures, as the writer puts it";
  std::fill(blank.begin() + pictures, blank.begin() + index, '\0');
  // The cases break at different points: no movie at all, no index to open it by, an index without
  // a frame that decodes, and no file. The first three share one text; the missing file has its
  // own.
  const struct {
    const char* name;
    QByteArray bytes;  // none: no file at all
    QString detail;
  } cases[] = {
      {"bytes that are no movie", QByteArray(3000, 'm'),
       QStringLiteral("The recording's file is damaged and can't be read.")},
      {"a movie cut before its index", movie.first(index),
       QStringLiteral("The recording's file is damaged and can't be read.")},
      {"a movie whose pictures are gone", blank,
       QStringLiteral("The recording's file is damaged and can't be read.")},
      {"a movie deleted", QByteArray(), QStringLiteral("The recording's file is missing.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Item item = recording();
    ASSERT_TRUE(QFile::remove(*item->videoURL));
    if (!c.bytes.isEmpty()) write(*item->videoURL, c.bytes);
    log.clear();
    made().makeGIF(item);
    // The two entries are the starting toast and the failure, as the real encoder adds no entry of
    // its own. It may end later than the call, so the second is awaited.
    ASSERT_TRUE(test::waitUntil([&] { return log.size() == 2; })) << log.join('\n').toStdString();
    EXPECT_EQ(
        log.last(),
        QStringLiteral("toast Couldn't make the GIF | %1 | exclamationmark.triangle.fill | 3").arg(c.detail));
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_TRUE(urlsOnClipboard().isEmpty());
  }
  // Nothing of the failed GIFs is left beside the movies.
  EXPECT_TRUE(QDir(temp()).entryList({QStringLiteral("*.gif")}, QDir::Files | QDir::Hidden).isEmpty());
}

// Made in the temporary folder, the GIF of a filed recording is kept only as saved: the
// clipboard gets the saved GIF, and nothing is left behind.
TEST_F(RecordingResultTest, AGIFOfAFiledRecordingIsKeptOnlyAsSaved) {
  // A folder inside the one the history names makes this a filed recording. That folder has to end
  // up with just the movie in it, so the GIF must not be left beside it.
  const QString month = QDir(historyFolder()).filePath(QStringLiteral("2026-12"));
  const Item item = recording(CaptureKind::recording, 4, 3000, month);
  made().makeGIF(item);
  EXPECT_EQ(QDir(month).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(*item->videoURL).fileName()});
  // Where the GIF would lie if it had stayed in the temporary folder. It is removed after the
  // save, so the clipboard has to name the saved file; a link to this one would lead nowhere.
  const QString gif = QDir(TemporaryFolder::usualPath()).filePath(QFileInfo(*item->videoURL).completeBaseName() + QStringLiteral(".gif"));
  EXPECT_FALSE(QFile::exists(gif));
  ASSERT_EQ(saved().size(), 1);
  const QString kept = QDir(saveFolder()).filePath(saved().first());
  EXPECT_EQ(contents(kept), "GIF89a of " + item->videoURL->toUtf8());
  EXPECT_EQ(urlsOnClipboard(), QStringList{kept});
  EXPECT_EQ(QDir(TemporaryFolder::usualPath())
                .entryList({QStringLiteral("*Pictavo-Recording-*")}, QDir::Files | QDir::Hidden),
            QStringList());
}

TEST_F(RecordingResultTest, ASecondGIFOfAMovieWhoseGIFIsBeingMadeIsRefused) {
  holdGIF = true;
  const Item item = recording();
  // The first call stays unfinished while holdGIF is set, so the second finds the movie still in
  // work. Both would produce the same GIF path.
  made().makeGIF(item);
  made().makeGIF(item);
  EXPECT_EQ(log.size(), 2);  // one toast, one encoding
  // Finishing the promise lets the first conversion save its GIF and lifts the refusal. The test
  // waits for the closing toast before asking again, since an earlier request could still be
  // turned away.
  heldGIF->addResult(Result<void, GIFEncoder::Failure>());
  heldGIF->finish();
  ASSERT_TRUE(test::waitUntil([&] { return log.last().startsWith(QStringLiteral("toast GIF saved")); }));
  // Once it ended, the next is made.
  holdGIF = false;
  made().makeGIF(item);
  EXPECT_EQ(log.count(QStringLiteral("toast Making the GIF… | - | photo.stack | 30")), 2);
}

TEST_F(RecordingResultTest, CompactSavesASmallCopyAndCopiesTheSavedFile) {
  const Item item = recording();
  made().compact(item);
  // 2345 bytes are fewer than the recording's 3000, so the copy is kept. The clipboard gets the
  // saved file because the temporary one is removed, and the toast rounds its size to 2 KB.
  ASSERT_EQ(saved().size(), 1);
  const QString copy = QDir(saveFolder()).filePath(saved().first());
  EXPECT_TRUE(copy.endsWith(QStringLiteral(".mp4")));
  EXPECT_EQ(QFileInfo(copy).size(), 2345);
  EXPECT_EQ(urlsOnClipboard(), QStringList{copy});
  // The copy made in the temporary folder went once saved.
  EXPECT_EQ(QDir(TemporaryFolder::usualPath()).entryList({QStringLiteral("Pictavo-compact-*")}, QDir::Files),
            QStringList());
  EXPECT_EQ(
      log,
      QStringList({QStringLiteral("toast Making a small copy… | - | arrow.down.right.and.arrow.up.left | 60"),
                   QStringLiteral("compact %1 under 15000000").arg(QFileInfo(*item->videoURL).fileName()),
                   QStringLiteral("toast Small copy saved and copied | %1 \u00B7 2 KB | paperplane.fill | 3")
                       .arg(saved().first())}));
}

// 2000 bytes in, 2345 out: the recording itself is kept and copied, and nothing calls the
// bigger file small.
TEST_F(RecordingResultTest, ACompactCopyNoSmallerThanTheRecordingIsNotKept) {
  // 2000 is less than the 2345 bytes of the copy and 2345 is exactly as many: an equal copy gains
  // nothing and is dropped as well.
  for (const int bytes : {2000, 2345}) {
    SCOPED_TRACE(bytes);
    log.clear();
    const Item item = recording(CaptureKind::recording, 4, bytes);
    const QStringList before = QDir::temp().entryList({QStringLiteral("Pictavo-compact-*")});
    made().compact(item);
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("Pictavo-compact-*")}), before) << "the bigger copy is gone";
    EXPECT_EQ(urlsOnClipboard(), QStringList{*item->videoURL});
    EXPECT_EQ(log.last(),
              QStringLiteral("toast Already small enough | The recording is copied as it is · %1 | "
                             "checkmark.circle.fill | 3")
                  .arg(ByteCountFormatter::file(bytes)));
    EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QStringLiteral("Small copy saved")));
  }
}

TEST_F(RecordingResultTest, ACompactOnAFullDiskReportsAndSavesNothing) {
  compactFails = true;
  // The conversion's reason reaches the toast unchanged. The clipboard stays empty: the recording
  // is not offered in place of the copy, as it is when the copy merely turns out too big.
  const Item item = recording();
  made().compact(item);
  EXPECT_TRUE(saved().isEmpty());
  EXPECT_TRUE(urlsOnClipboard().isEmpty());
  EXPECT_EQ(log.last(), QStringLiteral("toast Couldn't make a small copy | No space left on device | "
                                       "exclamationmark.triangle.fill | 3"));
}

TEST_F(RecordingResultTest, WithoutAPlayerTheWindowSaysSoAndStillSavesAndCopies) {
  // makePlayer then returns null, and the window has to open all the same. Copy and Save work from
  // the recording's file, so neither needs a player.
  playerLoads = false;
  const Item item = recording();
  RecordingResultView* view = open(item);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->model().player(), nullptr);
  bool told = false;
  for (const QLabel* label : view->findChildren<QLabel*>()) told |= label->text().contains(QStringLiteral("can't be played"));
  EXPECT_TRUE(told);
  buttonTitled(view, QStringLiteral("Copy"))->click();
  EXPECT_EQ(urlsOnClipboard(), QStringList{*item->videoURL});
  EXPECT_EQ(log.last(), QStringLiteral("toast Copied to the clipboard | - | doc.on.clipboard.fill | 1.8"));
  buttonTitled(view, QStringLiteral("Save"))->click();
  EXPECT_EQ(saved().size(), 1);
  view->close();
}

TEST(TrimRange, HandlesClampAndNeverCross) {
  TrimRange range(5000);
  EXPECT_EQ(range.start(), 0);
  EXPECT_EQ(range.end(), 5000);
  // The range is a start and a length, not a start and an end, each as a value over a timescale: 0
  // to 5000 ms is 0/1 and 5/1. For handles at 1000 and 2000 ms further down, both parts are 1/1.
  EXPECT_EQ(range.range(), (MediaTimeRange{{0, 1}, {5, 1}}));
  range.setStart(-20);
  EXPECT_EQ(range.start(), 0);
  range.setEnd(9000);
  EXPECT_EQ(range.end(), 5000);
  range.setStart(1000);
  range.setEnd(2000);
  EXPECT_EQ(range.range(), (MediaTimeRange{{1, 1}, {1, 1}}));
  // A handle pushed past the other stops short of it.
  range.setStart(4000);
  // The end is at 2000, so a start of 4000 is held at 2000 less the minimum length. The end pushed
  // to 0 is then held at that start plus the same length, which is 2000 again.
  EXPECT_EQ(range.start(), 2000 - TrimRange::minimumLength);
  range.setEnd(0);
  EXPECT_EQ(range.end(), range.start() + TrimRange::minimumLength);
  EXPECT_LT(range.start(), range.end());
  // A recording shorter than the shortest trim is kept whole.
  TrimRange tiny(60);
  // No place for a handle in 60 ms would leave the minimum length between the two, so both calls
  // leave the range at 0 to 60.
  tiny.setStart(30);
  tiny.setEnd(10);
  EXPECT_EQ(tiny.start(), 0);
  EXPECT_EQ(tiny.end(), 60);
}

}  // namespace
}  // namespace tovi
