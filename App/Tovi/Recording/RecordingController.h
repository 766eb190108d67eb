#pragma once

#include "Platform/CaptureError.h"
#include "Platform/FileClaim.h"
#include "Platform/Recording/ScreenStream.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/ShareableContent.h"
#include "Tovi/Capture/RecordTarget.h"
#include "Tovi/Capture/Recorder.h"
#include "ToviKit/Model/CaptureKind.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace tovi {

class CaptureItem;
class Notifier;
class RecordingSettings;

// The one screen recorder of the application: it prepares a recording (microphone, border,
// countdown, the screen stream), lets it run, and ends it (stops the stream, waits for the
// file, makes the poster and the GIF) before handing the item to the after-capture steps.
// The stream's encoder takes the frames itself: no sample passes through here, so there
// is no sink to hand them to. GUI thread only.
class RecordingController final : public Recorder {
 public:
  struct State {
    enum class Kind { idle, preparing, recording, finishing };
    Kind kind = Kind::idle;
    // For `recording`: when it began.
    QDateTime since;

    friend bool operator==(const State&, const State&) = default;
  };

  // The windows that go with a recording: the border around an area, the panel with the
  // clock and the buttons, and the capsule showing the keys pressed.
  class Windows {
   public:
    virtual ~Windows() = default;
    // Opens the border around an area target whose display is there; otherwise nothing.
    virtual void showBorder(const RecordTarget& target) = 0;
    // Opens the panel of `recorder`'s recording, clear of the keystroke capsule.
    virtual void showPanel(RecordingController& recorder) = 0;
    // Closes the panel and the border.
    virtual void close() = 0;
    // Makes the capsule's panel for `target` and gives its window, which the recording lets
    // in; none when there is no window to let in.
    virtual std::optional<std::uint32_t> prepareKeystrokes(const RecordTarget& target) = 0;
    // Shows every key pressed from now on.
    virtual void startKeystrokes() = 0;
    // Stops showing keys and closes the capsule.
    virtual void stopKeystrokes() = 0;
  };

  // Where a recording goes when it ends.
  struct Services {
    // Hands the finished recording to the after-capture steps.
    std::function<void(const std::shared_ptr<CaptureItem>& item, bool playSound)> deliver;
    // The recording runs: what its end will need (the save folder) is checked now.
    std::function<void()> started = [] {};
  };

  // Makes the stream of one recording.
  using StreamFactory = std::function<std::unique_ptr<ScreenStream>()>;

  // What the stream is pointed at, and the frames' size.
  struct Filter {
    std::variant<ContentFilter, ShareableWindow> content;
    QSize size;

    friend bool operator==(const Filter&, const Filter&) = default;
  };

  // The longest wait for the file after the stream was stopped.
  static constexpr std::chrono::seconds finishWait{6};
  // The GIF of a GIF recording.
  static constexpr double gifFPS = 15;
  static constexpr int gifMaxPixelSide = 1200;

  // Opens and closes each recording's `windows`, tells `notifier` what went wrong and what
  // it does meanwhile, reads `settings` as each recording starts and ends, fetches the
  // shareable content through `grabber` and records through the streams `makeStream` makes
  // (none owned but the streams).
  RecordingController(Windows& windows, Services services, Notifier& notifier,
                      const RecordingSettings& settings, ScreenGrabber& grabber, StreamFactory makeStream);
  ~RecordingController() override;
  RecordingController(const RecordingController&) = delete;
  RecordingController& operator=(const RecordingController&) = delete;

  const State& state() const { return state_; }
  // A recording is being prepared, runs or is being finished.
  bool isActive() const override { return state_.kind != State::Kind::idle; }
  // The MP4 file of the current or last recording.
  const std::optional<QString>& fileURL() const { return fileURL_; }

  // Records `target` (and makes a GIF of it with `gif`) when idle; otherwise nothing.
  void start(const RecordTarget& target, bool gif) override;
  // Ends the recording and keeps it; while preparing, the recording never begins.
  void stop() override;
  // Ends the recording and deletes its file.
  void cancel();
  // Deletes the recording and records the same target again, with the same GIF flag.
  void restart();
  // Ends the recording as stop() does and returns once it is delivered and the recorder is
  // idle; at once when idle. For the application's end.
  QCoro::Task<> end();
  // Delivers, as recordings, the files that recordings of ended processes left in the
  // temporary folder (a kill, a lost X server), each with the toast "Recovered a recording
  // that was interrupted"; then removes the stale ones (removeStale). A recording another
  // running process makes is left alone.
  QCoro::Task<> recoverInterrupted();
  // Removes from `folder` the recording files (recordings, their GIFs, trimmed and compact
  // copies, half-made GIFs) of this user last written more than a day before `now`: long
  // delivered or given up. A file claimed for recovery (FileClaim) stays.
  static void removeStale(const QString& folder, const QDateTime& now);

  // The recording state since 12 s ago, with no stream behind it: for the snapshot mode's
  // pictures of the panel.
  void demoRecording();
  // Closes the panels of that state and returns to idle.
  void endDemoRecording();
  // Lives as long as the controller: what holds the controller weakly watches it.
  QObject* lifetime() const { return context_.get(); }

  // Called with the new state after every assignment of it, also an unchanged one.
  std::function<void(const State&)> onStateChange;

  // The output size for `pixels`: within 3840 × 2160 with its proportions kept, both sides
  // even and at least 2.
  static QSize clamp(QSizeF pixels);
  // The frames a second for the recordFPS setting: 15 to 60.
  static int clampFPS(qint64 fps);
  // A new "<prefix><UUID>.mp4" in this user's own temporary folder ("Pictavo-Recording-",
  // or the result window's "Pictavo-trim-" and "Pictavo-compact-"); the error when that
  // folder cannot be had.
  static Result<QString, CaptureError> newFileURL(
      const QString& prefix = QStringLiteral("Pictavo-Recording-"));
  // The GIF beside a recording: its name with "gif" for its extension.
  static QString gifURL(const QString& fileURL);
  // What `target` records of `content`, without this application's windows (but the one
  // of `keystrokeWindow`), and at what size.
  static Filter makeFilter(const RecordTarget& target, const ShareableContent& content,
                           bool hideNotifications, std::optional<std::uint32_t> keystrokeWindow);
  // The picture standing for a video: its first frame at or after posterSeconds, else its
  // last, fitted within posterMaxSide × posterMaxSide; none when no frame can be read.
  static QCoro::Task<std::optional<QImage>> poster(QString path);
  static constexpr double posterSeconds = 0.2;
  static constexpr int posterMaxSide = 1600;

 private:
  QCoro::Task<> begin(RecordTarget target);
  QCoro::Task<> finish(bool keep);
  QCoro::Task<> restartAfterFinish(RecordTarget target, bool gif);
  // Stops the stream and waits for its file, at most finishWait; then lets the stream go.
  QCoro::Task<> endStream();
  QCoro::Task<> deliver(QString file, double elapsed);
  // The capture item of a recording's file: its duration (`elapsed` when it cannot be
  // read), its poster (a blank one when none can be made) and `kind`.
  static QCoro::Task<std::shared_ptr<CaptureItem>> makeItem(QString file, double elapsed, CaptureKind kind,
                                                            QDateTime created);
  void recordingFinished(std::optional<CaptureError> error);
  void streamStopped(const CaptureError& error);
  void tearDownUI();
  void setState(State state);
  // Deletes the recording's file; nothing is left to recover.
  void removeFile();
  // The process ends without its event loop (the X server went): the file is completed and
  // the threads joined, and the file is left for the next start to recover.
  void watchExit();

  Windows& windows_;
  Services services_;
  Notifier& notifier_;
  const RecordingSettings& settings_;
  ScreenGrabber& grabber_;
  StreamFactory makeStream_;
  // Holds the connections to the stream; the coroutines check it is still there.
  std::unique_ptr<QObject> context_;

  State state_;
  std::unique_ptr<ScreenStream> stream_;
  std::optional<QString> fileURL_;
  // Held from the file's making until it is delivered or deleted.
  std::unique_ptr<FileClaim> claim_;
  bool gif_ = false;
  std::optional<RecordTarget> target_;
  // Set while the end waits for the file: a stop ends the wait.
  std::optional<std::stop_source> finished_;
  bool didFinish_ = false;
  std::optional<CaptureError> failure_;
  bool abortPreparing_ = false;
  // What end() waits for: a return to idle.
  std::vector<std::stop_source> idleWaiters_;
  bool exitWatched_ = false;
};

}  // namespace tovi
