#include "Platform/Recording/X11ScreenStream.h"

#include "Platform/Recording/FrameConverter.h"
#include "Platform/Recording/FrameQueue.h"
#include "Platform/Recording/PointerOverlay.h"
#include "Platform/Recording/PulseAudioCapture.h"
#include "Platform/Recording/RecordingWriter.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/X11.h"
#include "Platform/X11Grabber.h"
#include "ToviKit/Async/Background.h"

#include <QDebug>
#include <QPointer>

#include <qcoro/qcorofuture.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tovi {

namespace {

struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

}  // namespace

// One recording: what its threads share. The threads start as soon as everything they use
// is prepared, on the thread that prepared it, so that no tick passes without a grab while
// the GUI thread comes round to the start's end; they are joined before anything goes, and
// they reach the owner only while it is attached.
class X11ScreenStream::Session {
 public:
  Session(X11ScreenStream* owner, Configuration configuration)
      : owner_(owner), configuration_(std::move(configuration)) {}

  ~Session() {
    capture_.request_stop();
    queue_.close();
    if (capture_.joinable()) capture_.join();
    if (encoder_.joinable()) encoder_.join();
  }

  // Connects, sets up the source, the pointer and the file, grabs the first frame and
  // starts the threads. Any thread; once.
  std::optional<CaptureError> prepare() {
    connection_.reset(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection_.get())) return CaptureError::noDisplay();
    grabber_.emplace(connection_.get());
    if (const auto* window = std::get_if<Window>(&configuration_.source)) {
      auto redirected = grabber_->redirect(window->topLevel);
      if (!redirected) return redirected.error();
      redirection_.emplace(std::move(redirected.value()));
      // The window paints its covered parts into the off-screen copy only now.
      if (!grabber_->compositorRunning()) std::this_thread::sleep_for(ScreenGrabber::windowRepaintWait);
    }
    overlay_.emplace(connection_.get(), *grabber_, configuration_.showsCursor, configuration_.showsClicks);
    converter_ = FrameConverter::create(configuration_.size);
    if (configuration_.capturesAudio || configuration_.capturesMicrophone) {
      auto sound = PulseAudioCapture::start(
          {configuration_.capturesAudio, configuration_.capturesMicrophone, configuration_.microphoneID});
      if (!sound) return CaptureError::failed(sound.error());
      sound_ = std::move(sound).value();
    }
    // Both tracks start with the first frame.
    const auto grabbed = std::chrono::steady_clock::now();
    if (sound_) sound_->discardCaptured();
    auto first = grabFrame(grabbed);
    if (!first) return first.error();
    // The file comes last, so that a stream that cannot start leaves none.
    auto writer = RecordingWriter::create(configuration_.outputPath, configuration_.size, configuration_.fps,
                                          encoderPreset, grabbed, sound_ != nullptr);
    if (!writer) return CaptureError::failed(writer.error());
    writer_ = std::move(writer).value();
    origin_ = grabbed;
    captured_ = 1;
    queue_.push({std::move(first.value()), grabbed});
    const std::lock_guard lock(threadsMutex_);
    encoder_ = std::thread([this] { encodeFrames(); });
    // A stop during the preparation leaves the first frame alone in the file.
    if (!stopped_) capture_ = std::jthread([this](std::stop_token stop) { captureFrames(stop); });
    return std::nullopt;
  }

  // Ends the capture; the encoder writes what is queued and completes the file.
  void stop() {
    const std::lock_guard lock(threadsMutex_);
    stopped_ = true;
    capture_.request_stop();
    queue_.close();
  }

  // No signal reaches the owner from now on. GUI thread, before the owner goes.
  void detach() {
    const std::lock_guard lock(ownerMutex_);
    owner_ = nullptr;
  }

  std::uint64_t captured() const { return captured_; }
  std::uint64_t dropped() const { return queue_.dropped() + missed_; }

 private:
  void captureFrames(std::stop_token stop) {
    const auto interval = frameInterval();
    // On from the first frame, which prepare() grabbed.
    auto next = origin_ + interval;
    std::mutex mutex;
    std::condition_variable_any wake;
    while (true) {
      {
        std::unique_lock lock(mutex);
        wake.wait_until(lock, stop, next, [] { return false; });
      }
      const auto grabbed = std::chrono::steady_clock::now();
      if (stop.stop_requested()) {
        // Ticks that passed while the last frame was late, up to the stop, had no frame.
        for (; next < grabbed; next += interval) ++missed_;
        return;
      }
      // A tick the thread was late for is still served, by a grab now, and the next ones
      // follow at once until the thread has caught up (the frames carry the moments they
      // were grabbed at). Ticks so far behind that serving them would only bunch frames
      // together have no frame and count as dropped.
      for (; grabbed - next >= catchUpLimit * interval; next += interval) ++missed_;
      next += interval;
      auto frame = grabFrame(grabbed);
      if (!frame) return reportStopped(frame.error());
      ++captured_;
      queue_.push({std::move(frame.value()), grabbed});
    }
  }

  void encodeFrames() {
    std::optional<CaptureError> failure;
    // Where the video ends: the last frame's time and its length.
    auto end = origin_;
    while (std::optional<FrameQueue::Item> item = queue_.pop()) {
      if (failure) continue;
      auto written = writer_->write(item->frame.get(), item->grabbed);
      converter_->recycle(std::move(item->frame));
      // The sound a little behind the frames, so that what the sources took until then has
      // arrived.
      if (written) written = writeSound(item->grabbed - soundDelay);
      if (!written) {
        failure = CaptureError::failed(written.error());
        reportStopped(*failure);
        capture_.request_stop();
      }
      end = item->grabbed + frameInterval();
    }
    if (!failure) {
      if (auto written = writeSound(end); !written) failure = CaptureError::failed(written.error());
    }
    // The microphone is let go as soon as the recording has its sound.
    sound_.reset();
    auto closed = writer_->close();
    writer_.reset();
    if (!failure && !closed) failure = CaptureError::failed(closed.error());
    // A file cut short keeps its fragments: rewriting it would need the room it lacks.
    if (!failure) {
      if (auto finalised = RecordingWriter::finalise(configuration_.outputPath); !finalised)
        qWarning().noquote() << "The recording" << configuration_.outputPath
                             << "stays fragmented:" << finalised.error();
    }
    qInfo().noquote() << "Recorded" << captured_ - queue_.dropped() << "frames," << dropped() << "dropped ("
                      << missed_ << "ticks passed without a grab," << queue_.dropped()
                      << "frames the encoder had no room for), into" << configuration_.outputPath;
    post([failure](X11ScreenStream* owner) { emit owner->finished(failure); });
  }

  std::chrono::steady_clock::duration frameInterval() const {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1)) /
           configuration_.fps;
  }

  // Writes the mixed sound from where it ended up to `until`, if there is sound.
  Result<void, QString> writeSound(std::chrono::steady_clock::time_point until) {
    if (!sound_) return {};
    const std::int64_t due = std::chrono::duration_cast<std::chrono::microseconds>(until - origin_).count() *
                             PulseAudioCapture::sampleRate / 1000000;
    if (due <= soundWritten_) return {};
    const std::int64_t frames = due - soundWritten_;
    soundWritten_ = due;
    return writer_->writeSound(sound_->mix(frames));
  }

  // Grabs the source into memory that stays mapped, draws the pointer over it and converts
  // it for the encoder in bands on several threads.
  Result<FrameConverter::Frame, CaptureError> grabFrame(std::chrono::steady_clock::time_point grabbed) {
    Result<QImage, CaptureError> image = QImage();
    Point origin;
    if (const auto* window = std::get_if<Window>(&configuration_.source)) {
      const xcb_window_t root = X11::defaultScreen(connection_.get())->root;
      const X11::Reply<xcb_translate_coordinates_reply_t> placed(xcb_translate_coordinates_reply(
          connection_.get(), xcb_translate_coordinates(connection_.get(), window->topLevel, root, 0, 0), nullptr));
      if (xcb_connection_has_error(connection_.get()))
        return CaptureError::failed(tr("The connection to the X server is lost."));
      if (!placed) return CaptureError::failed(tr("The recorded window was closed."));
      origin = {double(placed->dst_x), double(placed->dst_y)};
      image = grabber_->grabWindowInPlace(window->topLevel);
    } else {
      const Rect& pixels = std::get<Area>(configuration_.source).pixels;
      origin = pixels.origin;
      image = grabber_->grabInPlace(pixels);
    }
    if (!image) return image.error();
    overlay_->draw(image.value(), origin, grabbed);
    auto frame = converter_->convert(image.value());
    if (!frame) return CaptureError::failed(frame.error());
    return std::move(frame).value();
  }

  void reportStopped(const CaptureError& error) {
    if (stopReported_.exchange(true)) return;
    post([error](X11ScreenStream* owner) { emit owner->stopped(error); });
  }

  // Runs `signal` on the GUI thread while the owner is attached; what is still queued when
  // it goes goes with it.
  template <typename Signal>
  void post(Signal signal) {
    const std::lock_guard lock(ownerMutex_);
    X11ScreenStream* owner = owner_;
    if (!owner) return;
    QMetaObject::invokeMethod(owner, [owner, signal] { signal(owner); }, Qt::QueuedConnection);
  }

  std::mutex ownerMutex_;
  X11ScreenStream* owner_;
  const Configuration configuration_;
  std::unique_ptr<xcb_connection_t, Disconnect> connection_;
  std::optional<X11Grabber> grabber_;
  std::optional<X11Grabber::Redirection> redirection_;
  std::optional<PointerOverlay> overlay_;
  std::unique_ptr<PulseAudioCapture> sound_;
  std::unique_ptr<RecordingWriter> writer_;
  // When both tracks start, and the sound frames written (encoder thread).
  std::chrono::steady_clock::time_point origin_;
  std::int64_t soundWritten_ = 0;
  std::unique_ptr<FrameConverter> converter_;
  FrameQueue queue_{std::max(queueDepth, queueBytes / std::size_t(configuration_.size.width() *
                                                                  configuration_.size.height() * 3 / 2))};
  std::atomic<std::uint64_t> captured_ = 0;
  std::atomic<std::uint64_t> missed_ = 0;
  std::atomic<bool> stopReported_ = false;
  std::mutex threadsMutex_;
  bool stopped_ = false;
  std::thread encoder_;
  std::jthread capture_;
};

X11ScreenStream::~X11ScreenStream() {
  if (session_) session_->detach();
}

QCoro::Task<std::optional<CaptureError>> X11ScreenStream::start(Configuration configuration) {
  if (session_) session_->detach();
  session_.reset();
  configuration.fps = std::clamp(configuration.fps, 15, 60);
  // Kept from now on, so that a stop or the owner's end reaches it while it is prepared.
  session_ = std::make_shared<Session>(this, std::move(configuration));
  const std::shared_ptr<Session> session = session_;
  const QPointer<X11ScreenStream> self(this);
  // Made before the await: a temporary inside a co_await expression is destroyed twice by
  // this compiler, which would drop the session early.
  const QFuture<std::optional<CaptureError>> prepared =
      Background::run(Background::Pool::shared, [session] { return session->prepare(); });
  std::optional<CaptureError> failed = co_await prepared;
  if (!self) co_return CaptureError::failed(tr("The recording was abandoned."));
  if (failed) {
    if (session_ == session) session_.reset();
    co_return failed;
  }
  co_return std::nullopt;
}

void X11ScreenStream::stop() {
  if (session_) session_->stop();
}

// The session's end joins both threads once the encoder has completed the file; what they
// post to this stream stays queued and goes with it.
void X11ScreenStream::finishNow() { session_.reset(); }

std::uint64_t X11ScreenStream::capturedFrames() const { return session_ ? session_->captured() : 0; }

std::uint64_t X11ScreenStream::droppedFrames() const { return session_ ? session_->dropped() : 0; }

}  // namespace tovi
