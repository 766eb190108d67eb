#pragma once

#include "ToviKit/Model/Result.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace tovi {

// The sound of a recording, read from the PulseAudio server (PipeWire serves the same
// protocol): the system's output from the monitor of the default sink, and a microphone,
// both as 48 kHz stereo float. The server delivers on a thread of libpulse's own; mix()
// takes what arrived, from any one other thread. libpulse lives in the module "recording"
// (RecordingModule), loaded by the first start() or hasSource().
//
//   auto capture = PulseAudioCapture::start({.system = true});
//   capture.value()->discardCaptured();           // the track starts now
//   auto samples = capture.value()->mix(4800);    // every 0.1 s or so
class PulseAudioCapture {
 public:
  struct Sources {
    bool system = false;
    bool microphone = false;
    // The microphone's PulseAudio source name (what QAudioDevice::id() gives); empty for
    // the default source.
    QString microphoneID;
  };
  static constexpr int sampleRate = 48000;
  static constexpr int channels = 2;

  // Connects to the server and starts reading `sources` (one at least), within a few
  // seconds; the error is the text the user is shown.
  static Result<std::unique_ptr<PulseAudioCapture>, QString> start(const Sources& sources);
  virtual ~PulseAudioCapture() = default;

  // Forgets what the sources delivered so far.
  virtual void discardCaptured() = 0;
  // The next `frames` frames of sound, interleaved: the sources summed and limited to ±1.
  // A source that delivered fewer (it lags, or the server is gone) gives silence for the
  // rest, so that the sound keeps in step with the clock that asks.
  virtual std::vector<float> mix(std::int64_t frames) = 0;

  // Whether the server has a source to record from; false without a server. Blocks for
  // at most a few seconds.
  static bool hasSource();
};

}  // namespace tovi
