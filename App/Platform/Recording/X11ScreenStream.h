#pragma once

#include "Platform/Recording/ScreenStream.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tovi {

// The screen stream of an X11 session. A capture thread with an X connection of its own
// grabs a frame every 1/fps second on the steady clock (shared memory for an area or a
// display, the Composite extension for a window), draws the pointer and its clicks into
// it and converts it to the encoder's size and format; an encoder thread writes the frames
// into a crash-safe MP4 (RecordingWriter). Between them a queue of `queueDepth` frames:
// when the encoder falls behind, frames are dropped and counted, and memory stays bounded.
// The sound (the system's, a microphone's, or both mixed; PulseAudioCapture) goes into one
// AAC track on the frames' clock, written by the encoder thread as the frames pass. GUI
// thread.
class X11ScreenStream : public ScreenStream {
  Q_OBJECT

 public:
  using ScreenStream::ScreenStream;
  // Ends a running capture at once and waits for both threads; no signal comes after.
  ~X11ScreenStream() override;

  QCoro::Task<std::optional<CaptureError>> start(Configuration configuration) override;
  void stop() override;
  void finishNow() override;

  // Of the current or last recording: the frames grabbed, and the ticks of its frame rate
  // that reached no file: frames the encoder had no room for, and ticks that passed while
  // the capture thread was late.
  std::uint64_t capturedFrames() const;
  std::uint64_t droppedFrames() const;

  // The x264 preset, the fastest that keeps a 1080p recording at 30 fps on two cores
  // without dropping frames (bench/ScreenStreamBench.cpp).
  static constexpr const char* encoderPreset = "superfast";
  static constexpr std::size_t queueDepth = 6;
  // How far the sound written lags behind the frames: what the sources have not delivered
  // by then is silence.
  static constexpr std::chrono::milliseconds soundDelay{200};

 private:
  class Session;
  std::shared_ptr<Session> session_;
};

}  // namespace tovi
