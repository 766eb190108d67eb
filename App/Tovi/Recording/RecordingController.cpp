/*
 * Takes one recording at a time from idle through preparing, recording and finishing back to idle.
 * begin() sets up the microphone, countdown, filter, file and stream; finish() ends the stream and
 * either deletes the file or passes it to deliver(), which may make a GIF and hands out the
 * finished item. These are coroutines that can outlive the controller, so after a wait they check
 * a QPointer to context_ before touching members. The stream reports back through
 * recordingFinished() and streamStopped(), which share didFinish_, failure_ and finished_ with
 * endStream().
 */
#include "Tovi/Recording/RecordingController.h"

#include "Platform/Async.h"
#include "Platform/ExitWatch.h"
#include "Platform/Recording/RecordingWriter.h"
#include "Platform/TemporaryFolder.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/Countdown.h"
#include "Tovi/Capture/SaveFolderCheck.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/Common/Permissions.h"
#include "Tovi/Common/Sound.h"
#include "Tovi/Recording/ConversionError.h"
#include "Tovi/Recording/RecordingSettings.h"
#include "ToviKit/Async/Background.h"
#include "ToviKit/Video/GIFEncoder.h"
#include "ToviKit/Video/SyntheticVideo.h"
#include "ToviKit/Video/VideoPoster.h"

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace tovi {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("RecordingController", text); }

// An even whole number of at least 2, taken down.
int evenDown(double side) { return std::max(2, static_cast<int>(std::floor(side / 2)) * 2); }

// The root pixels an area or a whole display covers, both sides even: the frames are
// scaled from them to the output size.
Rect sourcePixels(const RecordTarget& target) {
  if (const auto* area = std::get_if<RecordTarget::Area>(&target.value)) {
    const Display& display = area->display;
    // The area's rectangle is in points relative to its display. At scale 1.5 on a display
    // starting at pixel 1920, x = 100 becomes 1920 + 150 = 2070, and a width of 201 becomes 301.5,
    // taken down to 300.
    return Rect(display.pixelFrame.origin.x + std::round(area->rect.origin.x * display.scale),
                display.pixelFrame.origin.y + std::round(area->rect.origin.y * display.scale),
                evenDown(area->rect.size.width * display.scale),
                evenDown(area->rect.size.height * display.scale));
  }
  // std::get throws for a window target, so callers must have ruled that out. begin() does so by
  // testing the filter's content first.
  const Rect& frame = std::get<RecordTarget::WholeDisplay>(target.value).display.pixelFrame;
  return Rect(frame.origin.x, frame.origin.y, evenDown(frame.size.width), evenDown(frame.size.height));
}

}  // namespace

RecordingController::RecordingController(Windows& windows, Services services, Notifier& notifier,
                                         const RecordingSettings& settings, ScreenGrabber& grabber,
                                         StreamFactory makeStream)
    : windows_(windows),
      services_(std::move(services)),
      notifier_(notifier),
      settings_(settings),
      grabber_(grabber),
      makeStream_(std::move(makeStream)),
      context_(std::make_unique<QObject>()) {}

RecordingController::~RecordingController() = default;

void RecordingController::setState(State state) {
  state_ = std::move(state);
  if (state_.kind == State::Kind::idle) {
    // The list is emptied before anyone is woken, so a waiter that registers again lands in the
    // new list, not in the one being walked. state_ is already idle by then, which lets the loop
    // in end() finish.
    for (std::stop_source& waiter : std::exchange(idleWaiters_, {})) waiter.request_stop();
  }
  if (onStateChange) onStateChange(state_);
}

void RecordingController::start(const RecordTarget& target, bool gif) {
  if (isActive()) return;
  target_ = target;
  gif_ = gif;
  // A stop left over from an earlier preparation would otherwise end this one after its countdown.
  abortPreparing_ = false;
  setState({State::Kind::preparing, {}});
  begin(target);
}

void RecordingController::stop() { finish(true); }

void RecordingController::cancel() { finish(false); }

void RecordingController::restart() {
  // target_ and gif_ stay set after a recording ends, so this also repeats the last one from idle.
  if (target_) restartAfterFinish(*target_, gif_);
}

QCoro::Task<> RecordingController::end() {
  const QPointer<QObject> alive(context_.get());
  finish(true);
  // Woken by the return to idle; the bound only makes each wait finite.
  while (alive && isActive()) {
    // Each wait has its own stop source, so several callers of end() can wait side by side. During
    // preparing, finish() only sets a flag, and this loop then waits until begin() has acted on
    // it.
    std::stop_source idle;
    idleWaiters_.push_back(idle);
    co_await Async::sleep(std::chrono::minutes(10), idle.get_token());
  }
}

QCoro::Task<> RecordingController::restartAfterFinish(RecordTarget target, bool gif) {
  const QPointer<QObject> alive(context_.get());
  co_await finish(false);
  if (alive) start(target, gif);
}

QCoro::Task<> RecordingController::begin(RecordTarget target) {
  const QPointer<QObject> alive(context_.get());
  bool microphone = false;
  if (settings_.recordMicrophone()) {
    auto asked = Permissions::requestMicrophone();
    microphone = co_await asked;
    if (!alive) co_return;
    // A missing microphone doesn't stop the recording: it goes on without that track, and the user
    // is told.
    if (!microphone)
      notifier_.toast(
          tr("Recording without the microphone"),
          tr("There is no microphone to record from: none is connected, or no sound server runs."),
          QStringLiteral("mic.slash.fill"), 3);
  }
  // The keystroke overlay needs no permission on X11.
  const bool keys = settings_.recordShowKeys();
  // The border appears before the countdown, so the user sees the area while the seconds run.
  if (std::holds_alternative<RecordTarget::Area>(target.value)) windows_.showBorder(target);
  if (settings_.recordCountdown()) {
    auto countdown = Countdown::run(3);
    co_await countdown;
    if (!alive) co_return;
  }
  if (abortPreparing_) {
    tearDownUI();
    setState({State::Kind::idle, {}});
    co_return;
  }

  // The keystroke panel's window has to exist before the grabber lists the windows: makeFilter()
  // looks for its number in that list, and a panel made later would be left out of the recording.
  const std::optional<std::uint32_t> keyWindow = keys ? windows_.prepareKeystrokes(target) : std::nullopt;
  auto fetched = grabber_.content();
  const Result<ShareableContent, CaptureError> content = co_await fetched;
  if (!alive) co_return;
  if (!content) {
    tearDownUI();
    if (keys) windows_.stopKeystrokes();
    setState({State::Kind::idle, {}});
    notifier_.report(content.error());
    co_return;
  }
  const Filter filter = makeFilter(target, content.value(), settings_.hideNotifications(), keyWindow);

  ScreenStream::Configuration configuration;
  if (const auto* window = std::get_if<ShareableWindow>(&filter.content)) {
    configuration.source = ScreenStream::Window{window->topLevel};
  } else {
    // The source keeps its full pixel size, while configuration.size below may be smaller. A 5120
    // x 2880 display is read whole and scaled to 3840 x 2160.
    configuration.source = ScreenStream::Area{sourcePixels(target)};
  }
  configuration.size = filter.size;
  configuration.fps = clampFPS(settings_.recordFPS());
  configuration.showsCursor = settings_.recordShowCursor();
  configuration.showsClicks = settings_.recordShowClicks();
  configuration.capturesAudio = settings_.recordSystemAudio();
  configuration.capturesMicrophone = microphone;
  if (microphone) configuration.microphoneID = settings_.recordMicrophoneID().value_or(QString());
  const Result<QString, CaptureError> file = newFileURL();
  if (!file) {
    tearDownUI();
    if (keys) windows_.stopKeystrokes();
    setState({State::Kind::idle, {}});
    notifier_.report(file.error());
    co_return;
  }
  fileURL_ = file.value();
  configuration.outputPath = *fileURL_;
  // Without a claim the recording is made all the same; only a crash would lose it.
  claim_ = FileClaim::claim(*fileURL_);

  // Both are cleared before the stream exists, because its signals write them and old values would
  // be taken for this recording's outcome.
  didFinish_ = false;
  failure_.reset();
  stream_ = makeStream_();
  // context_ is the receiver, so the connections end with it and no signal reaches a destroyed
  // controller.
  QObject::connect(stream_.get(), &ScreenStream::stopped, context_.get(),
                   [this](const CaptureError& error) { streamStopped(error); });
  QObject::connect(stream_.get(), &ScreenStream::finished, context_.get(),
                   [this](const std::optional<CaptureError>& error) { recordingFinished(error); });

  auto starting = stream_->start(configuration);
  const std::optional<CaptureError> refused = co_await starting;
  if (!alive) co_return;
  if (refused) {
    tearDownUI();
    if (keys) windows_.stopKeystrokes();
    stream_.reset();
    // Whatever the stream left behind is no recording.
    removeFile();
    setState({State::Kind::idle, {}});
    notifier_.report(*refused);
    co_return;
  }
  // A stop, cancel or restart that came while the stream was set up: it ends here, as one
  // during the countdown does.
  if (abortPreparing_) {
    if (keys) windows_.stopKeystrokes();
    tearDownUI();
    // The file is removed only after the stream has ended or the wait for it has run out, as the
    // stream may still be writing until then.
    co_await endStream();
    if (!alive) co_return;
    removeFile();
    setState({State::Kind::idle, {}});
    co_return;
  }
  if (keys) windows_.startKeystrokes();
  watchExit();
  // This time is the start from which finish() counts the elapsed seconds.
  setState({State::Kind::recording, QDateTime::currentDateTime()});
  windows_.showPanel(*this);
  services_.started();
}

QCoro::Task<> RecordingController::finish(bool keep) {
  const QPointer<QObject> alive(context_.get());
  if (state_.kind == State::Kind::preparing) {
    // Nothing can be ended yet. begin() reads the flag after the countdown and again once the
    // stream has started, and cleans up there.
    abortPreparing_ = true;
    co_return;
  }
  if (state_.kind != State::Kind::recording || !stream_) co_return;
  // Copied first, since the next line replaces the state and its time.
  const QDateTime since = state_.since;
  // Leaving the recording state before the first wait makes a second stop(), or a stream that
  // stops by itself meanwhile, fall out at the check above instead of ending the stream twice.
  setState({State::Kind::finishing, {}});
  windows_.stopKeystrokes();
  tearDownUI();
  co_await endStream();
  if (!alive) co_return;
  const double elapsed = since.msecsTo(QDateTime::currentDateTime()) / 1000.0;

  // Reached for a cancel and also for a kept recording whose file never appeared; only the second
  // is reported.
  if (!keep || !fileURL_ || !QFileInfo::exists(*fileURL_)) {
    removeFile();
    setState({State::Kind::idle, {}});
    if (keep) {
      // An output that wrote nothing and told nothing still owes the user a reason.
      notifier_.report(failure_.value_or(CaptureError::failed(tr("The recording was not written."))));
    }
    co_return;
  }
  auto delivering = deliver(*fileURL_, elapsed);
  co_await delivering;
}

QCoro::Task<> RecordingController::endStream() {
  const QPointer<QObject> alive(context_.get());
  stream_->stop();
  // The stream may have finished earlier or from within stop(). Waiting then would last the whole
  // of finishWait, since the signal that ends the wait has already come.
  if (!didFinish_) {
    finished_.emplace();
    auto waited = Async::sleep(finishWait, finished_->get_token());
    co_await waited;
    if (!alive) co_return;
    finished_.reset();
  }
  // Dropped even when the wait ran out, so a stream that never reports can't hold the controller
  // in finishing.
  stream_.reset();
}

QCoro::Task<> RecordingController::deliver(QString file, double elapsed) {
  const QPointer<QObject> alive(context_.get());
  std::optional<QString> gif;
  std::optional<CaptureError> gifFailure;
  if (gif_) {
    notifier_.toast(tr("Making the GIF…"), std::nullopt, QStringLiteral("photo.stack"), 30);
    const QString to = gifURL(file);
    auto encoding = GIFEncoder::encode(file, to, GIFEncoder::Options{gifFPS, gifMaxPixelSide, std::nullopt});
    // The progress toast goes with the work, whatever came of it, also when the recorder
    // went meanwhile: the notifier outlives it.
    Notifier& notifier = notifier_;
    const auto made = co_await encoding;
    notifier.dismiss(tr("Making the GIF…"));
    if (!alive) co_return;
    if (made) {
      gif = to;
    } else {
      gifFailure = ConversionError::of(made.error(), file);
    }
  }
  // The failure is told on its own, and the movie is still delivered below.
  if (gifFailure) notifier_.report(*gifFailure);

  // Without its GIF a GIF recording is a plain recording.
  auto making =
      makeItem(file, elapsed, gif ? CaptureKind::gif : CaptureKind::recording, QDateTime::currentDateTime());
  const std::shared_ptr<CaptureItem> item = co_await making;
  if (!alive) co_return;
  item->gifURL = gif;
  // A recording cut short (a full disk, a closed window) is kept as far as it got; its
  // delivery tells the user why it is short, not that it failed.
  if (failure_) item->cutShort = SaveFolderCheck::namingFullDisk(failure_->errorDescription(), file);
  setState({State::Kind::idle, {}});
  Sound::playShutter(settings_.playSound());
  services_.deliver(item, false);
  // The claim is kept until the item has been handed over. If the process dies before that,
  // recoverInterrupted() can still find the file at the next start.
  if (claim_) claim_->release();
  claim_.reset();
}

QCoro::Task<std::shared_ptr<CaptureItem>> RecordingController::makeItem(QString file, double elapsed,
                                                                        CaptureKind kind, QDateTime created) {
  auto inspecting = SyntheticVideo::inspect(file);
  const auto facts = co_await inspecting;
  // The movie's own length is preferred. The elapsed time also contains the wait for the stream to
  // end, and serves only when the file can't be inspected.
  const double duration = facts ? facts->duration : elapsed;
  auto posterMaking = poster(file);
  const std::optional<QImage> picture = co_await posterMaking;
  QImage image = picture.value_or(QImage());
  if (image.isNull()) {
    // An item without a poster still gets a picture with a real size, a clear one of 16 x 9,
    // rather than a null image.
    image = QImage(16, 9, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
  }
  auto item = std::make_shared<CaptureItem>(kind, image, 1, std::nullopt, created);
  item->videoURL = file;
  item->duration = duration;
  if (facts) item->videoSize = QSize(int(facts->size.width), int(facts->size.height));
  co_return item;
}

QCoro::Task<> RecordingController::recoverInterrupted() {
  const QPointer<QObject> alive(context_.get());
  const Result<QString, std::error_code> folder = TemporaryFolder::forFiles();
  if (!folder) co_return;
  for (const std::unique_ptr<FileClaim>& claim :
       FileClaim::abandoned(folder.value(), QStringLiteral("Pictavo-Recording-*.mp4"))) {
    const QString file = claim->path();
    const QFileInfo info(file);
    // Stopped before its first frame reached the file: nothing to recover.
    if (info.size() <= 0) {
      QFile::remove(file);
      claim->release();
      continue;
    }
    // A recording killed while it ran is still fragmented; one that cannot be rewritten
    // plays as it is.
    auto finalising =
        Background::run(Background::Pool::shared, [file] { return bool(RecordingWriter::finalise(file)); });
    co_await finalising;
    // The birth time tells when the recording began. Not every file system records it, hence the
    // fallback to the last change.
    const QDateTime begun = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    // How long it ran is unknown here, so a file that can't be inspected gets a duration of 0.
    auto making = makeItem(file, 0, CaptureKind::recording, begun);
    const std::shared_ptr<CaptureItem> item = co_await making;
    if (!alive) co_return;
    services_.deliver(item, false);
    notifier_.toast(tr("Recovered a recording that was interrupted"), std::nullopt,
                    QStringLiteral("video.fill"), 5);
    // Released after delivery, so a recovery that is itself interrupted is tried again.
    claim->release();
  }
  const QDateTime now = QDateTime::currentDateTime();
  removeStale(folder.value(), now);
  // Earlier versions made these files in the shared temporary folder itself.
  removeStale(QDir::tempPath(), now);
}

void RecordingController::removeStale(const QString& folder, const QDateTime& now) {
  const QDir dir(folder);
  const QStringList patterns{
      QStringLiteral("Pictavo-Recording-*.mp4"), QStringLiteral("Pictavo-Recording-*.gif"),
      QStringLiteral("Pictavo-trim-*.mp4"),      QStringLiteral("Pictavo-trim-*.gif"),
      QStringLiteral("Pictavo-compact-*.mp4"),   QStringLiteral("Pictavo-compact-*.gif"),
      QStringLiteral(".Pictavo-*.gif")};
  // QDir::Hidden is needed for the last pattern, whose names start with a dot.
  for (const QFileInfo& file : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden)) {
    // The shared temporary folder also holds other users' files, which are left alone. 86400
    // seconds is one day: a file changed 23 hours ago stays, one changed 25 hours ago goes on.
    if (file.ownerId() != ::getuid() || file.lastModified().secsTo(now) <= 86400) continue;
    // A marker means the file is still claimed, by a running recording or one waiting to be
    // recovered, however old it is.
    if (QFileInfo::exists(FileClaim::markerOf(file.filePath()))) continue;
    QFile::remove(file.filePath());
  }
}

void RecordingController::recordingFinished(std::optional<CaptureError> error) {
  didFinish_ = true;
  // A clean finish doesn't erase an error that streamStopped() stored earlier; deliver() needs it
  // to say why the recording is short.
  if (error) failure_ = std::move(error);
  // finished_ is set only while endStream() waits. If the signal comes before that, didFinish_
  // alone tells it not to wait.
  if (finished_) {
    finished_->request_stop();
    finished_.reset();
  }
}

void RecordingController::streamStopped(const CaptureError& error) {
  failure_ = error;
  // Stops rather than cancels, so what was recorded up to the error is kept. In the other states
  // the error is only noted.
  if (state_.kind == State::Kind::recording) stop();
}

void RecordingController::demoRecording() {
  // Pretends a recording began 12 seconds ago. There is no stream, so stop() and cancel() do
  // nothing here and endDemoRecording() has to end it.
  setState({State::Kind::recording, QDateTime::currentDateTime().addSecs(-12)});
}

void RecordingController::endDemoRecording() {
  tearDownUI();
  setState({});
}

void RecordingController::tearDownUI() { windows_.close(); }

void RecordingController::removeFile() {
  // The file goes before its claim, so a crash between the two leaves no unclaimed recording
  // behind.
  if (fileURL_) QFile::remove(*fileURL_);
  if (claim_) claim_->release();
  claim_.reset();
}

void RecordingController::watchExit() {
  // The exit handler is added once for the controller's life. It reads stream_ when it runs, so it
  // serves later recordings too.
  if (std::exchange(exitWatched_, true)) return;
  const QPointer<QObject> alive(context_.get());
  ExitWatch::add([this, alive] {
    // alive is tested first, because this may be gone while the handler is still registered.
    if (alive && stream_) stream_->finishNow();
  });
}

QSize RecordingController::clamp(QSizeF pixels) {
  double width = pixels.width();
  double height = pixels.height();
  if (width > 3840 || height > 2160) {
    // A side of zero would make the division below meaningless. 4000 x 0 becomes 0 x 0 here and
    // leaves as 2 x 2, the smallest size evenDown() gives.
    if (width <= 0 || height <= 0) {
      width = height = 0;
    } else {
      // The smaller factor keeps the proportions within both limits: 7680 x 2160 gives min(0.5, 1)
      // = 0.5 and so 3840 x 1080.
      const double s = std::min(3840 / width, 2160 / height);
      width *= s;
      height *= s;
    }
  }
  return QSize(evenDown(width), evenDown(height));
}

QCoro::Task<std::optional<QImage>> RecordingController::poster(QString path) {
  auto decoding = VideoPoster::frame(path, posterSeconds, posterMaxSide);
  co_return co_await decoding;
}

// Clamped before it is narrowed to int, so a huge stored value can't wrap: 10 becomes 15 and 120
// becomes 60.
int RecordingController::clampFPS(qint64 fps) { return static_cast<int>(std::clamp<qint64>(fps, 15, 60)); }

Result<QString, CaptureError> RecordingController::newFileURL(const QString& prefix) {
  const Result<QString, std::error_code> folder = TemporaryFolder::forFiles();
  if (!folder) return CaptureError::failed(QString::fromLocal8Bit(folder.error().message()));
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  // The prefix and the extension have to match the patterns in recoverInterrupted() and
  // removeStale(), or a leftover file is never found again.
  return QDir(folder.value()).filePath(prefix + uuid + QStringLiteral(".mp4"));
}

QString RecordingController::gifURL(const QString& fileURL) {
  const QFileInfo info(fileURL);
  // completeBaseName() drops only the last extension, so "a.b.mp4" gives "a.b.gif" in the same
  // folder.
  return info.dir().filePath(info.completeBaseName() + QStringLiteral(".gif"));
}

RecordingController::Filter RecordingController::makeFilter(const RecordTarget& target,
                                                            const ShareableContent& content,
                                                            bool hideNotifications,
                                                            std::optional<std::uint32_t> keystrokeWindow) {
  const auto ownDisplay = [&](const Display& display) {
    ContentFilter filter = ScreenGrabber::filterExcludingOwnApp(display, content, hideNotifications);
    if (keystrokeWindow) {
      // This application's windows are left out of the picture, and the keystroke panel is let
      // back in by its number. If the list doesn't hold it, the recording goes on without visible
      // keys.
      for (const ShareableWindow& window : content.windows)
        if (window.windowID == *keystrokeWindow) filter.exceptingWindows.push_back(window);
    }
    return filter;
  };
  if (const auto* area = std::get_if<RecordTarget::Area>(&target.value)) {
    const Size& size = area->rect.size;
    // Points times scale: an area of 640 x 360 at scale 2 is recorded at 1280 x 720.
    return {ownDisplay(area->display),
            clamp(QSizeF(size.width * area->display.scale, size.height * area->display.scale))};
  }
  if (const auto* window = std::get_if<RecordTarget::Window>(&target.value)) {
    // This frame is already in pixels, so no scale is applied.
    const Size& size = window->window.topLevelPixelFrame.size;
    return {window->window, clamp(QSizeF(size.width, size.height))};
  }
  const Display& display = std::get<RecordTarget::WholeDisplay>(target.value).display;
  const Size& size = display.pixelFrame.size;
  return {ownDisplay(display), clamp(QSizeF(size.width, size.height))};
}

}  // namespace tovi
