#pragma once

#include "Platform/Recording/PulseAudioCapture.h"

#include <mutex>

struct pa_stream;

namespace tovi {

// PulseAudioCapture with libpulse, in the module "recording".
class LibPulseCapture final : public PulseAudioCapture {
 public:
  // As PulseAudioCapture::start.
  static Result<std::unique_ptr<PulseAudioCapture>, QString> start(const Sources& sources);
  // As PulseAudioCapture::hasSource.
  static bool hasSource();
  ~LibPulseCapture() override;

  void discardCaptured() override;
  std::vector<float> mix(std::int64_t frames) override;

 private:
  struct Source;
  class Server;

  LibPulseCapture();
  static void onRead(pa_stream* stream, std::size_t bytes, void* source);

  std::vector<std::unique_ptr<Source>> sources_;
  std::mutex mutex_;
  // Last, so it goes first: its thread, which runs onRead, ends before the sources go.
  std::unique_ptr<Server> server_;
};

}  // namespace tovi
