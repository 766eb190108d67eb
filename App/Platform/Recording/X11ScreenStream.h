#pragma once

#include "Platform/Recording/ScreenStream.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tovi {

// The screen stream of an X11 session. A capture thread with an X connection of its own
// grabs a frame every 1/fps second on the steady clock into shared memory that stays
// mapped (the root window for an area or a display, the Composite extension's pixmap for
// a window), draws the pointer and its clicks into it and has it converted to the
// encoder's size and format, in bands on helper threads, into a frame from a pool; an
// encoder thread writes the frames into a crash-safe MP4 (RecordingWriter) and gives them
// back to the pool. Between them a bounded queue of frames: when the encoder falls
// behind, frames are dropped and counted, and memory stays bounded. A tick the capture
// thread is late for is served late, up to `catchUpLimit` intervals; a tick later than
// that has no frame and counts as dropped, as do the ticks without a frame before a stop.
// The sound (the system's, a microphone's, or both mixed; PulseAudioCapture) goes into one
// AAC track on the frames' clock, written by the encoder thread as the frames pass. GUI
// thread.
class X11ScreenStream : public ScreenStream {
  Q_OBJECT

 public:
  using ScreenStream::ScreenStream;
  // Ends a running capture at once and waits for both threads (or, while the capture is
  // still being prepared, leaves it to end by itself); no signal comes after.
  ~X11ScreenStream() override;

  QCoro::Task<std::optional<CaptureError>> start(Configuration configuration) override;
  void stop() override;
  void finishNow() override;

  // Of the current or last recording: the frames grabbed, and the ticks of its frame rate
  // that reached no file: frames the encoder had no room for, and ticks the capture
  // thread was too late for.
  std::uint64_t capturedFrames() const;
  std::uint64_t droppedFrames() const;

  // The x264 preset, the fastest that keeps a 1080p recording at 30 fps on two cores
  // without dropping frames (bench/ScreenStreamBench.cpp).
  static constexpr const char* encoderPreset = "superfast";
  // The frames waiting for the encoder: as many as `queueBytes` holds, at least
  // `queueDepth`. A burst of catching up, or an encoder held up for a moment on a busy
  // machine, fits in it; memory stays bounded.
  static constexpr std::size_t queueDepth = 6;
  static constexpr std::size_t queueBytes = std::size_t(48) << 20;
  // How many frame intervals behind its tick the capture thread may be and still grab a
  // frame for it: a thread held up for a moment catches up, one held up for long skips.
  static constexpr int catchUpLimit = 3;
  // How far the sound written lags behind the frames: what the sources have not delivered
  // by then is silence.
  static constexpr std::chrono::milliseconds soundDelay{200};

 private:
  class Session;
  std::shared_ptr<Session> session_;
};

}  // namespace tovi
