/*
 * Runs the recording controller against fake streams, windows, settings and content under a manual
 * clock, and checks what it delivers, reports, shows and leaves on disk. The fixture is the
 * controller's notifier and gives it a factory for logged streams; a test sets outcomes, starts,
 * writes a clip at the recording's path in place of the stream's output, ends the recording and
 * waits for idle before it looks at the results. Outcomes have to be set before the start, as the
 * factory copies them into the stream it makes. The plain tests at the end check the controller's
 * static helpers: sizes, frame rates, file names, filters, posters and the removal of old files.
 */
#include "Tovi/Recording/RecordingController.h"

#include "ContentGrabber.h"
#include "FakeRecordingSettings.h"
#include "FakeRecordingWindows.h"
#include "Platform/Async.h"
#include "Platform/TemporaryFolder.h"
#include "Support/FakeScreenStream.h"
#include "Support/X11Helpers.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Notifier.h"
#include "ToviKit/Video/GIFEncoder.h"
#include "ToviKit/Video/SyntheticVideo.h"

#include <gtest/gtest.h>

#include <qcoro/qcorofuture.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <functional>
#include <variant>
#include <vector>

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Kind = RecordingController::State::Kind;
using Source = std::variant<ScreenStream::Area, ScreenStream::Window>;

using test::ContentGrabber;

Display testDisplay() { return test::recordedDisplay(); }

// A clip of `frames` frames at 10 fps whose frame i is filled with green level 20·i.
QString writeClip(const QString& path, int frames) {
  // The duration follows from the frame count: 8 frames at 10 fps last 0.8 s. The green level
  // tells which frame a poster came from, and stays within QColor's 255 for up to 13 frames (index
  // 12 gives 240).
  auto writing = SyntheticVideo::write(
      path, {64, 36}, 10, frames / 10.0, false,
      [](QPainter& p, int index, Size) { p.fillRect(0, 0, 64, 36, QColor(0, 20 * index, 0)); });
  // Blocks until the file is complete, so a caller can stop the recording right after and the
  // controller finds a finished clip.
  writing.waitForFinished();
  EXPECT_TRUE(writing.result()) << path.toStdString();
  return path;
}

// Streams as FakeScreenStream scripts them, with what every one of them was asked kept
// beyond its life.
struct StreamLog {
  // One entry for each start of a stream, so a restart adds a second one.
  std::vector<ScreenStream::Configuration> starts;
  int stops = 0;
};
// The controller owns its streams and may destroy one before the test looks at it, so the calls go
// into a log that the fixture owns.
class LoggedStream : public FakeScreenStream {
 public:
  explicit LoggedStream(StreamLog& log) : log_(log) {}
  QCoro::Task<std::optional<CaptureError>> start(Configuration configuration) override {
    // Logged before the call below, which moves the configuration away.
    log_.starts.push_back(configuration);
    return FakeScreenStream::start(std::move(configuration));
  }
  void stop() override {
    ++log_.stops;
    FakeScreenStream::stop();
  }

 private:
  // Has to outlive the stream; in the fixture the log is declared before the controller and so is
  // destroyed after it.
  StreamLog& log_;
};

// A controller over fake streams and a manual clock, with everything it delivers, reports
// and every state it takes kept. No countdown, no sound.
// The recorder's notifier too: keeps the failures it reports and the titles of its toasts.
class RecordingControllerTest : public ::testing::Test, public Notifier {
 protected:
  void toast(const QString& title, const std::optional<QString>&, const QString&, double) override {
    toasts << title;
  }
  // Kept in the same list as the toasts, so that a test can check the order of showing and
  // dismissing.
  void dismiss(const QString& title) override { toasts << QStringLiteral("dismiss ") + title; }
  void report(const CaptureError& error) override { reported.push_back(error); }

  RecordingControllerTest() {
    // Connected once the controller is built, so the list holds changes and not the idle state it
    // begins in: a full run gives preparing, recording, finishing, idle.
    controller.onStateChange = [this](const RecordingController::State& state) {
      states.push_back(state.kind);
    };
  }
  ~RecordingControllerTest() override {
    // The members are still alive in this body, so the controller can still name its last file.
    // Removing a file that is already gone does no harm.
    if (const auto& file = controller.fileURL()) {
      QFile::remove(*file);
      QFile::remove(RecordingController::gifURL(*file));
    }
  }

  // The stream the controller made last; null once it let it go.
  LoggedStream* stream() const { return streams.empty() ? nullptr : streams.back().data(); }

  void startArea(bool gif = false) {
    controller.start(RecordTarget::area(testDisplay(), Rect(10, 20, 200, 100)), gif);
  }
  // Starts and waits until it records.
  void record(bool gif = false) {
    startArea(gif);
    ASSERT_TRUE(test::waitUntil([&] { return controller.state().kind == Kind::recording; }));
  }
  // What the output writes: a clip of 8 frames at the recording's path.
  void outputWrites() { writeClip(*controller.fileURL(), 8); }
  // Waits until the controller is idle again; for ends that pass through worker threads.
  bool idle() {
    // True at once if the controller is idle already, so it tells something only after a call that
    // took the controller out of idle.
    return test::waitUntil([&] { return controller.state().kind == Kind::idle; });
  }

  // Declared ahead of the controller, so that manual time is in force from its construction to its
  // end.
  Async::ManualClock clock;
  test::FakeRecordingSettings settings;
  ContentGrabber grabber;
  StreamLog log;
  // Guarded pointers without ownership: each turns null by itself when the controller destroys its
  // stream.
  std::vector<QPointer<LoggedStream>> streams;
  std::vector<std::shared_ptr<CaptureItem>> delivered;
  std::vector<bool> sounds;
  std::vector<CaptureError> reported;
  QStringList toasts;
  std::vector<Kind> states;
  // Read by the factory when it makes a stream. A change made later reaches the next stream, not
  // the one already running.
  FakeScreenStream::Start startOutcome = FakeScreenStream::Start::succeeds;
  FakeScreenStream::Finish finishOutcome = FakeScreenStream::Finish::promptly;
  // How often the controller said a recording runs.
  int started = 0;
  test::FakeRecordingWindows windows;
  // Declared last, so it is built after everything it is handed references to and destroyed before
  // any of it.
  RecordingController controller{
      windows,
      [this] {
        // The services are built in a lambda called on the spot, as the optional started callback
        // is set after the delivery callback has been given.
        RecordingController::Services s{[this](const std::shared_ptr<CaptureItem>& item, bool playSound) {
          delivered.push_back(item);
          sounds.push_back(playSound);
        }};
        s.started = [this] { ++started; };
        return s;
      }(),
      *this,
      settings,
      grabber,
      [this] {
        auto made = std::make_unique<LoggedStream>(log);
        made->startOutcome = startOutcome;
        made->finishOutcome = finishOutcome;
        // The pointer is noted before ownership passes to the controller with the return.
        streams.emplace_back(made.get());
        return made;
      }};
};

TEST_F(RecordingControllerTest, ARecordingIsDeliveredOnceAsARecordingWithItsFileAndPoster) {
  record();
  // Refers into the log's vector, which stays valid here because no second start makes it grow.
  const ScreenStream::Configuration& asked = log.starts.at(0);
  EXPECT_EQ(asked.source, (Source(ScreenStream::Area{Rect(10, 20, 200, 100)})));
  EXPECT_EQ(asked.size, QSize(200, 100));
  EXPECT_EQ(asked.outputPath, *controller.fileURL());
  outputWrites();
  controller.stop();
  // The repeated stop must add neither a second stop of the stream nor a second delivery; both are
  // counted below.
  controller.stop();
  ASSERT_TRUE(idle());
  ASSERT_EQ(delivered.size(), 1u);
  const CaptureItem& item = *delivered[0];
  EXPECT_EQ(item.kind, CaptureKind::recording);
  EXPECT_EQ(item.videoURL, controller.fileURL());
  EXPECT_FALSE(item.gifURL);
  // 8 frames at 10 fps make 0.8 s; the tolerance leaves room for one frame of 0.1 s more or less.
  EXPECT_NEAR(item.duration, 0.8, 0.15);
  EXPECT_FALSE(item.cutShort);
  // Frame 2 (0.2 s) of the clip: green 40.
  EXPECT_EQ(item.original.size(), QSize(64, 36));
  // Neighbouring frames differ by 20, so a tolerance of 10 absorbs the loss of video coding and
  // still tells frame 2 (40) from frame 1 (20) and frame 3 (60).
  EXPECT_NEAR(QColor(item.original.pixel(32, 18)).green(), 40, 10);
  EXPECT_EQ(sounds, std::vector<bool>{false});
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(log.stops, 1);
  EXPECT_EQ(states, (std::vector<Kind>{Kind::preparing, Kind::recording, Kind::finishing, Kind::idle}));
  // Told once, when it began to record, so the save folder is checked then.
  EXPECT_EQ(started, 1);
}

// Calls start again in each of the three active states, preparing, recording and finishing, with
// another target and the GIF flag. The waiting start and the finish on release hold the controller
// in a state long enough to do so.
TEST_F(RecordingControllerTest, AStartWhileActiveChangesNothing) {
  startOutcome = FakeScreenStream::Start::waits;
  startArea();
  // The stream is not there as soon as start returns, so its making is waited for before the
  // second start.
  ASSERT_TRUE(test::waitUntil([&] { return stream() != nullptr; }));
  controller.start(RecordTarget::display(testDisplay()), true);
  EXPECT_EQ(states, std::vector<Kind>{Kind::preparing});
  stream()->releaseStart();
  ASSERT_TRUE(test::waitUntil([&] { return controller.state().kind == Kind::recording; }));
  controller.start(RecordTarget::display(testDisplay()), true);
  EXPECT_EQ(streams.size(), 1u);
  finishOutcome = FakeScreenStream::Finish::onRelease;
  // The running stream took its copy of the outcome when it was made, so it has to be changed on
  // the stream itself for finishing to wait.
  stream()->finishOutcome = finishOutcome;
  controller.stop();
  ASSERT_TRUE(test::waitUntil([&] { return controller.state().kind == Kind::finishing; }));
  controller.start(RecordTarget::display(testDisplay()), true);
  EXPECT_EQ(streams.size(), 1u);
  // Still the one configuration of the first start, so none of the three later calls reached a
  // stream.
  EXPECT_EQ(log.starts.size(), 1u);
  stream()->releaseFinish();
  ASSERT_TRUE(idle());
}

TEST_F(RecordingControllerTest, AStopDuringTheCountdownEndsItWithNothingLeft) {
  settings.countdown = true;
  startArea();
  // Comes while the manual clock stands still, so the countdown cannot have run out.
  controller.stop();
  // Lets the rest of the countdown's time pass: had it outlived the stop, it would now go on to
  // make a stream.
  clock.advance(5s);
  ASSERT_TRUE(idle());
  EXPECT_TRUE(streams.empty());
  EXPECT_FALSE(controller.fileURL());
  EXPECT_TRUE(delivered.empty());
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(states, (std::vector<Kind>{Kind::preparing, Kind::idle}));
}

// A stop or cancel while the stream is being set up ends the recording once it started.
TEST_F(RecordingControllerTest, AStopOrCancelDuringStreamSetUpStopsTheStreamAndDeletesItsFile) {
  // Both ways end alike here: a recording that was stopped before it ran is thrown away like a
  // cancelled one, with no delivery and no error.
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "stop" : "cancel");
    startOutcome = FakeScreenStream::Start::waits;
    // The log runs on through both rounds, so each round counts from where it began.
    const int stops = log.stops;
    startArea();
    // Waits for the call to start and not just for the stream to exist, so that the stop or cancel
    // falls inside the set-up.
    ASSERT_TRUE(test::waitUntil([&] { return stream() != nullptr && stream()->starts.size() == 1; }));
    keep ? controller.stop() : controller.cancel();
    // The stream wrote its first frame by the time its start returned.
    outputWrites();
    stream()->releaseStart();
    ASSERT_TRUE(idle());
    EXPECT_EQ(log.stops, stops + 1);
    // The controller still names the file after it is idle, which lets the test check that the
    // file is gone.
    EXPECT_FALSE(QFileInfo::exists(*controller.fileURL()));
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(states.back(), Kind::idle);
    states.clear();
    // A stream kept from this round would already have its one start and could satisfy the next
    // round's wait too early.
    streams.clear();
  }
}

// However a recording of an area showing keys starts and ends, every window it opened (the
// border, the keystroke capsule, the panel once it runs) is closed by the time it is idle.
TEST_F(RecordingControllerTest, EveryWindowARecordingOpenedIsClosedHoweverItEnds) {
  // Set once for all cases; the reset at the end of each round leaves it on.
  settings.showKeys = true;
  // Holds the stream's start open, asks for the end, then lets the start return, so the end is
  // carried out after the capsule was made but before the panel.
  const auto startAndStopWhileTheStreamStarts = [&](bool keep) {
    startOutcome = FakeScreenStream::Start::waits;
    startArea();
    ASSERT_TRUE(test::waitUntil([&] { return stream() != nullptr && stream()->starts.size() == 1; }));
    keep ? controller.stop() : controller.cancel();
    outputWrites();
    stream()->releaseStart();
  };
  struct Case {
    const char* name;
    std::function<void()> run;
    // Whether the capsule was made, and whether the recording ran (with its panel).
    bool keys;
    // Also tells whether the panel is expected, as the panel opens when recording begins.
    bool ran;
  };
  const std::vector<Case> cases{
      {"stopped",
       [&] {
         record();
         outputWrites();
         controller.stop();
       },
       true, true},
      {"stopped with nothing written",
       [&] {
         // No clip is written, so the controller ends with an error; the windows have to close on
         // that path too.
         record();
         controller.stop();
       },
       true, true},
      {"cancelled",
       [&] {
         record();
         outputWrites();
         controller.cancel();
       },
       true, true},
      {"restarted, then stopped",
       [&] {
         record();
         outputWrites();
         // The log keeps the starts of earlier cases, and the state is still recording from before
         // the restart. Waiting for one start more than now makes sure that the second recording
         // is the one stopped.
         const std::size_t starts = log.starts.size();
         controller.restart();
         ASSERT_TRUE(test::waitUntil(
             [&] { return log.starts.size() == starts + 1 && controller.state().kind == Kind::recording; }));
         outputWrites();
         controller.stop();
       },
       true, true},
      {"ended with the application",
       [&] {
         record();
         outputWrites();
         controller.end();
       },
       true, true},
      {"the recorded display went",
       [&] {
         record();
         outputWrites();
         stream()->stopOnItsOwn(CaptureError::failed(QStringLiteral("The display was disconnected.")));
       },
       true, true},
      {"stopped during the countdown",
       [&] {
         // The border is up during the countdown, but the capsule is prepared after it, so this
         // case expects no keys.
         settings.countdown = true;
         startArea();
         controller.stop();
         clock.advance(5s);
       },
       false, false},
      {"stopped while the stream starts", [&] { startAndStopWhileTheStreamStarts(true); }, true, false},
      {"cancelled while the stream starts", [&] { startAndStopWhileTheStreamStarts(false); }, true, false},
      {"no content to record",
       [&] {
         // The capsule is prepared before the content is read, so it is open when this failure
         // comes and has to be closed again.
         grabber.failure = CaptureError::failed(QStringLiteral("No content."));
         startArea();
       },
       true, false},
      {"the stream failed to start",
       [&] {
         startOutcome = FakeScreenStream::Start::fails;
         startArea();
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, since one set of windows and one controller serve them all.
    windows.calls.clear();
    c.run();
    ASSERT_TRUE(idle());
    const QString calls = windows.calls.join(QStringLiteral(", "));
    // Expected in every case, even when the countdown was not finished: the border is the first
    // window to open.
    EXPECT_TRUE(windows.calls.contains(QStringLiteral("border"))) << calls.toStdString();
    EXPECT_EQ(windows.calls.contains(QStringLiteral("prepare keys")), c.keys) << calls.toStdString();
    EXPECT_EQ(windows.calls.contains(QStringLiteral("panel")), c.ran) << calls.toStdString();
    // The calls above prove that the windows were opened; this proves that none of them stayed
    // open.
    EXPECT_FALSE(windows.anyOpen()) << calls.toStdString();

    // The fixture's destructor removes just the last recording's files, so each case clears up its
    // own.
    if (const auto& file = controller.fileURL()) {
      QFile::remove(*file);
      QFile::remove(RecordingController::gifURL(*file));
    }
    // Undoes what a case may have changed; otherwise the countdown or a failed start would carry
    // over into the next one.
    settings.countdown = false;
    grabber.failure.reset();
    startOutcome = FakeScreenStream::Start::succeeds;
  }
}

TEST_F(RecordingControllerTest, ACancelDeletesTheFileAndTellsNothing) {
  record();
  outputWrites();
  controller.cancel();
  ASSERT_TRUE(idle());
  // A clip was really written at this path, so its absence shows that the cancel deleted it.
  EXPECT_FALSE(QFileInfo::exists(*controller.fileURL()));
  EXPECT_TRUE(delivered.empty());
  EXPECT_TRUE(reported.empty());
}

TEST_F(RecordingControllerTest, ARestartDeletesTheFileAndRecordsTheSameTargetUnderANewName) {
  record(true);
  outputWrites();
  // Kept now, because the controller names the new file after the restart.
  const QString first = *controller.fileURL();
  controller.restart();
  ASSERT_TRUE(
      test::waitUntil([&] { return log.starts.size() == 2 && controller.state().kind == Kind::recording; }));
  EXPECT_FALSE(QFileInfo::exists(first));
  EXPECT_NE(*controller.fileURL(), first);
  EXPECT_EQ(log.starts[1].source, log.starts[0].source);
  EXPECT_EQ(log.starts[1].size, log.starts[0].size);
  outputWrites();
  controller.stop();
  ASSERT_TRUE(idle());
  ASSERT_EQ(delivered.size(), 1u);
  // The GIF choice made at the first start holds for the restarted recording as well.
  EXPECT_EQ(delivered[0]->kind, CaptureKind::gif);
}

TEST_F(RecordingControllerTest, AnOutputThatNeverCallsBackEndsSixSecondsAfterTheStop) {
  // The stream's finish does not come, which leaves the controller's own time limit as the way
  // out.
  finishOutcome = FakeScreenStream::Finish::never;
  record();
  outputWrites();
  controller.stop();
  // Runs what the stop has queued before the clock moves, so that the wait is counted from the
  // stop.
  QCoreApplication::processEvents();
  // Ends 100 ms short of the limit; the events run next give an end that came too early the chance
  // to show. The 200 ms after that pass the limit by 100 ms.
  clock.advance(RecordingController::finishWait - 100ms);
  QCoreApplication::processEvents();
  EXPECT_EQ(controller.state().kind, Kind::finishing);
  clock.advance(200ms);
  ASSERT_TRUE(idle());
  // The file is there, so running out of time still delivers the recording.
  EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(RecordingControllerTest, KeepingWithoutAFileReportsWhyOrTheStoredFailure) {
  record();
  // With no file and no error from the stream, the controller reports a general message of its
  // own.
  controller.stop();
  ASSERT_TRUE(idle());
  EXPECT_TRUE(delivered.empty());
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], CaptureError::failed(QStringLiteral("The recording was not written.")));

  reported.clear();
  record();
  // Set on the running stream, after the factory made it: with an error stored, that one is
  // reported in place of the general message.
  stream()->finishError = CaptureError::failed(QStringLiteral("No space left on device"));
  controller.stop();
  ASSERT_TRUE(idle());
  EXPECT_EQ(reported,
            std::vector<CaptureError>{CaptureError::failed(QStringLiteral("No space left on device"))});
}

TEST_F(RecordingControllerTest, AGIFRecordingIsOneGIFItemWithBothFiles) {
  record(true);
  outputWrites();
  controller.stop();
  ASSERT_TRUE(idle());
  ASSERT_EQ(delivered.size(), 1u);
  const CaptureItem& item = *delivered[0];
  EXPECT_EQ(item.kind, CaptureKind::gif);
  EXPECT_EQ(item.videoURL, controller.fileURL());
  EXPECT_EQ(item.gifURL, RecordingController::gifURL(*controller.fileURL()));
  // Checks that the file reads as a GIF, not just that the item names one.
  EXPECT_TRUE(GIFEncoder::inspect(*item.gifURL));
  EXPECT_TRUE(reported.empty());
  // The dismissal is part of the expected order: the toast stays for as long as the GIF is being
  // made.
  EXPECT_EQ(toasts, (QStringList{"Making the GIF…", "dismiss Making the GIF…"})) << "said while it is made";
}

TEST_F(RecordingControllerTest, WithoutItsGIFAGIFRecordingIsDeliveredAsARecordingAfterTheError) {
  record(true);
  outputWrites();
  // A folder where the GIF goes: it cannot be written.
  const QString gif = RecordingController::gifURL(*controller.fileURL());
  // A folder at that path makes the writing fail whatever rights the test runs with, while the
  // video beside it is untouched.
  ASSERT_TRUE(QDir().mkdir(gif));
  controller.stop();
  ASSERT_TRUE(idle());
  // Removed before the checks, so it goes even if one of them fails; the fixture's QFile::remove
  // does not delete folders.
  QDir(gif).removeRecursively();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0]->kind, CaptureKind::recording);
  EXPECT_EQ(delivered[0]->videoURL, controller.fileURL());
  EXPECT_FALSE(delivered[0]->gifURL);
  // The failed GIF is reported once, although the video is still delivered.
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(toasts, (QStringList{"Making the GIF…", "dismiss Making the GIF…"})) << "gone with the failure";
}

TEST_F(RecordingControllerTest, AStreamThatStoppedWithAnErrorIsDeliveredSayingWhyItIsShort) {
  record();
  outputWrites();
  // The stream ends without a stop from the test; its error becomes the item's reason for being
  // short and is not reported as a failure.
  stream()->stopOnItsOwn(CaptureError::failed(QStringLiteral("The recorded window was closed.")));
  ASSERT_TRUE(idle());
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0]->cutShort, QStringLiteral("The recorded window was closed."));
  EXPECT_TRUE(reported.empty()) << "a recording that was kept did not fail";
  // The controller still stops a stream that ended by itself, exactly once.
  EXPECT_EQ(log.stops, 1);
}

TEST_F(RecordingControllerTest, AnOutputErrorWithAFileIsDeliveredSayingWhyItIsShort) {
  record();
  outputWrites();
  // The same error as for a recording without a file, but here a clip exists, so it is delivered
  // with the reason instead of being reported.
  stream()->finishError = CaptureError::failed(QStringLiteral("No space left on device"));
  controller.stop();
  ASSERT_TRUE(idle());
  ASSERT_EQ(delivered.size(), 1u);
  // The full disk is named: the one that holds the recording's file.
  ASSERT_TRUE(delivered[0]->cutShort);
  // Just the beginning is compared, since what follows the bracket is not fixed by this test.
  EXPECT_TRUE(delivered[0]->cutShort->startsWith(QStringLiteral("No space left on the disk at “%1” (")
                                                     .arg(QStorageInfo(*controller.fileURL()).rootPath())))
      << delivered[0]->cutShort->toStdString();
  EXPECT_TRUE(reported.empty());

  // The next recording starts with no failure of its own.
  record();
  // The second stream comes from the factory without an error, so a reason on its item could come
  // only from one the controller had kept.
  outputWrites();
  controller.stop();
  ASSERT_TRUE(idle());
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_FALSE(delivered[1]->cutShort);
}

TEST_F(RecordingControllerTest, AFileWithoutAFrameGetsABlankSixteenByNinePoster) {
  record();
  QFile file(*controller.fileURL());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The file exists but holds no video, so the recording is delivered and its poster has to be
  // made up.
  file.write("not a movie");
  file.close();
  controller.stop();
  ASSERT_TRUE(idle());
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0]->original.size(), QSize(16, 9));
}

TEST_F(RecordingControllerTest, ASetUpFailureReportsAndLeavesNothing) {
  grabber.failure = CaptureError::failed(QStringLiteral("No content."));
  startArea();
  ASSERT_TRUE(idle());
  // Compared with the whole list: the error arrives unchanged and just once.
  EXPECT_EQ(reported, std::vector<CaptureError>{*grabber.failure});

  grabber.failure.reset();
  reported.clear();
  startOutcome = FakeScreenStream::Start::fails;
  startArea();
  ASSERT_TRUE(idle());
  ASSERT_EQ(reported.size(), 1u);
  // This one comes from the stream's start, a step after the content was read, and is reported in
  // the same way.
  EXPECT_EQ(reported[0], CaptureError::failed(QStringLiteral("The stream cannot start.")));
  EXPECT_FALSE(QFileInfo::exists(*controller.fileURL()));
  EXPECT_EQ(started, 0) << "a recording that never ran is no start";
  EXPECT_TRUE(delivered.empty());
  // Both attempts go from preparing straight back to idle, without recording or finishing.
  EXPECT_EQ(states, (std::vector<Kind>{Kind::preparing, Kind::idle, Kind::preparing, Kind::idle}));
}

TEST_F(RecordingControllerTest, TheStreamIsConfiguredFromTheSettingsAndTheTarget) {
  // Above the highest rate allowed; the stream is asked for 60.
  settings.fps = 120;
  settings.showCursor = false;
  settings.showClicks = true;
  settings.systemAudio = true;
  ShareableWindow window;
  // The window differs from its top-level window in id and size, so that the checks below can tell
  // which of the two the stream was given.
  window.windowID = 41;
  window.topLevel = 40;
  window.pixelFrame = Rect(100, 100, 301, 201);
  window.topLevelPixelFrame = Rect(90, 80, 321, 241);
  controller.start(RecordTarget::window(window), false);
  ASSERT_TRUE(test::waitUntil([&] { return controller.state().kind == Kind::recording; }));
  const ScreenStream::Configuration& asked = log.starts.at(0);
  EXPECT_EQ(asked.source, (Source(ScreenStream::Window{40})));
  // Taken from the top-level frame, 321 x 241 with each side lowered to even. The window's own 301
  // x 201 would have given 300 x 200.
  EXPECT_EQ(asked.size, QSize(320, 240));
  EXPECT_EQ(asked.fps, 60);
  EXPECT_FALSE(asked.showsCursor);
  EXPECT_TRUE(asked.showsClicks);
  EXPECT_TRUE(asked.capturesAudio);
  EXPECT_FALSE(asked.capturesMicrophone);
  EXPECT_TRUE(
      asked.outputPath.startsWith(QDir(TemporaryFolder::usualPath()).filePath(QStringLiteral("Pictavo-Recording-"))));
  // The controller is left idle, with nothing running when the fixture is destroyed.
  controller.cancel();
  ASSERT_TRUE(idle());
}

TEST(RecordingControllerClamp, KeepsProportionsWithinUHDWithEvenSides) {
  // One factor shrinks both sides, then each goes down to an even number of at least 2. For 3841 x
  // 100 the factor 3840/3841 makes the height 99.97, which becomes 98. A size within the limits is
  // not enlarged, and one with a zero side becomes 2 x 2 as a whole.
  const std::vector<std::pair<QSizeF, QSize>> cases = {
      {{3024, 1964}, {3024, 1964}},
      {{5120, 2880}, {3840, 2160}},
      {{1001, 601}, {1000, 600}},
      {{7680, 1000}, {3840, 500}},
      {{3841, 100}, {3840, 98}},
      {{1, 1}, {2, 2}},
      {{6016, 3384}, {3840, 2160}},
      // 4269 · (3840 / 4269) is 3839.9999999999995 in doubles; 100 · 0.8995 is 89.95.
      {{4269, 100}, {3838, 88}},
      {{0, 3000}, {2, 2}},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(RecordingController::clamp(in), out) << in.width() << "x" << in.height();
}

TEST(RecordingControllerFPS, StaysWithinFifteenAndSixty) {
  // A rate inside the range passes unchanged; one outside it goes to the nearer end.
  EXPECT_EQ(RecordingController::clampFPS(30), 30);
  EXPECT_EQ(RecordingController::clampFPS(120), 60);
  EXPECT_EQ(RecordingController::clampFPS(5), 15);
}

TEST(RecordingControllerFiles, EveryRecordingHasItsOwnNameAndItsGIFBesideIt) {
  const Result<QString, CaptureError> named = RecordingController::newFileURL();
  ASSERT_TRUE(named);
  const QString first = named.value();
  EXPECT_NE(first, RecordingController::newFileURL().value());
  const QFileInfo info(first);
  // In the user's own folder in the temporary folder, which others cannot enter.
  EXPECT_EQ(info.absolutePath(), QFileInfo(TemporaryFolder::usualPath()).absoluteFilePath());
  // The mask picks out reading and entering by others and reading by the group; all three bits
  // have to be off.
  EXPECT_EQ(QFileInfo(info.absolutePath()).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup),
            QFile::Permissions());
  EXPECT_TRUE(info.fileName().contains(QRegularExpression(QStringLiteral(
      "^Pictavo-Recording-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.mp4$"))));
  // Dropping three characters removes mp4 and keeps the dot, so the GIF has the same name in the
  // same folder.
  EXPECT_EQ(RecordingController::gifURL(first), first.chopped(3) + QStringLiteral("gif"));
}

TEST(RecordingControllerFilter, LeavesThisProgramOutButTheKeystrokesAndRecordsAWindowAlone) {
  // Carries the id of the running test process, which is this program as far as the filter is
  // concerned.
  const ShareableApplication self{std::int32_t(QCoreApplication::applicationPid()),
                                  QStringLiteral("pictavo")};
  const ShareableApplication other{4242, QStringLiteral("editor")};
  ShareableWindow keys;
  // The same id is given to makeFilter below as the capsule's window.
  keys.windowID = 9;
  keys.owningApplication = self;
  ShareableWindow toast;
  toast.windowID = 8;
  toast.owningApplication = self;
  ShareableWindow page;
  page.windowID = 5;
  page.owningApplication = other;
  page.topLevelPixelFrame = Rect(0, 0, 801, 600);
  const ShareableContent content{{testDisplay()}, {keys, toast, page}, {self, other}};

  const auto area = RecordingController::makeFilter(RecordTarget::area(testDisplay(), Rect(0, 0, 301, 201)),
                                                    content, false, 9);
  const auto* filter = std::get_if<ContentFilter>(&area.content);
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->display, testDisplay());
  // The whole program is excluded, which covers the toast; the capsule alone is let back in as an
  // exception, so the typed keys are recorded.
  EXPECT_EQ(filter->excludedApplications, std::vector<ShareableApplication>{self});
  EXPECT_EQ(filter->exceptingWindows, std::vector<ShareableWindow>{keys});
  EXPECT_EQ(area.size, QSize(300, 200));

  const auto withoutKeys =
      RecordingController::makeFilter(RecordTarget::display(testDisplay()), content, false, {});
  // Without a capsule's id there is no exception, even though window 9 is still in the content.
  EXPECT_TRUE(std::get<ContentFilter>(withoutKeys.content).exceptingWindows.empty());
  EXPECT_EQ(withoutKeys.size, QSize(1280, 800));

  // A window target is passed on as the window itself, with no display filter, so the capsule's id
  // has no effect on it.
  const auto alone = RecordingController::makeFilter(RecordTarget::window(page), content, false, 9);
  EXPECT_EQ(alone.content, (decltype(alone.content)(page)));
  EXPECT_EQ(alone.size, QSize(800, 600));
}

TEST(RecordingControllerPoster, IsTheFrameAtAFifthOfASecondOrTheLast) {
  QTemporaryDir dir;
  const QString clip = writeClip(dir.filePath(QStringLiteral("clip.mp4")), 10);
  auto making = RecordingController::poster(clip);
  // No coroutine awaits the task here; waitFor runs an event loop until it has finished.
  const auto poster = QCoro::waitFor(making);
  ASSERT_TRUE(poster);
  EXPECT_EQ(poster->size(), QSize(64, 36));
  // At 10 fps a fifth of a second is frame 2, whose green is 2 · 20 = 40.
  EXPECT_NEAR(QColor(poster->pixel(32, 18)).green(), 40, 10);

  // Shorter than 0.2 s: its last frame (1).
  const QString brief = writeClip(dir.filePath(QStringLiteral("brief.mp4")), 2);
  auto briefMaking = RecordingController::poster(brief);
  const auto last = QCoro::waitFor(briefMaking);
  ASSERT_TRUE(last);
  // Two frames last 0.2 s in all, with the last one at 0.1 s: index 1, green 20.
  EXPECT_NEAR(QColor(last->pixel(32, 18)).green(), 20, 10);

  auto none = RecordingController::poster(dir.filePath(QStringLiteral("missing.mp4")));
  // A file that cannot be read gives an empty result, not an error.
  EXPECT_FALSE(QCoro::waitFor(none));
}

// What a day-old delivery left in the temporary folder goes at the next start; what is
// newer, claimed for recovery, or not of the recorder stays.
TEST(RecordingControllerFiles, StaleRecordingFilesAreRemovedAndTheRestStays) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Taken once and handed to both the file times and removeStale, so the ages are exact however
  // long the test takes.
  const QDateTime now = QDateTime::currentDateTime();
  // 90000 s is 25 hours, an hour past the day after which files go, and 3600 s is well within it.
  // An old recording with a lock beside it stays along with its lock, and holiday.mp4 stays for
  // its name alone.
  const struct {
    const char* name;
    qint64 ageSeconds;
    bool stays;
  } cases[] = {
      {"Pictavo-Recording-A.mp4", 2 * 86400, false},
      {"Pictavo-Recording-A.gif", 2 * 86400, false},
      {"Pictavo-trim-B.mp4", 90000, false},
      {"Pictavo-compact-C.mp4", 90000, false},
      {".Pictavo-Recording-A-1.gif", 90000, false},
      {"Pictavo-Recording-D.mp4", 3600, true},
      {"Pictavo-Recording-E.mp4", 2 * 86400, true},  // claimed: the next start recovers it
      {"Pictavo-Recording-E.mp4.lock", 2 * 86400, true},
      {"holiday.mp4", 2 * 86400, true},
  };
  // All files are made before the removal runs, so that the recording with a lock is judged with
  // the lock in place.
  for (const auto& c : cases) {
    QFile file(folder.filePath(QString::fromLatin1(c.name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written before its time is set, so that no later flush moves the time on.
    ASSERT_TRUE(file.write("x") == 1 && file.flush());
    ASSERT_TRUE(file.setFileTime(now.addSecs(-c.ageSeconds), QFileDevice::FileModificationTime));
  }
  RecordingController::removeStale(folder.path(), now);
  for (const auto& c : cases)
    EXPECT_EQ(QFileInfo::exists(folder.filePath(QString::fromLatin1(c.name))), c.stays) << c.name;
}

}  // namespace
}  // namespace tovi
