#pragma once

#include "Platform/Recording/FrameConverter.h"
#include "Platform/Recording/PulseAudioCapture.h"
#include "Platform/Recording/RecordingWriter.h"

// What the screen stream needs of FFmpeg and libpulse, in the module "recording" (see
// LazyModule): they and their codecs are loaded with the first recording (or the first
// question for a microphone), not at start.
namespace tovi {

struct RecordingModule {
  decltype(&RecordingWriter::create) createWriter;
  decltype(&RecordingWriter::finalise) finalise;
  decltype(&FrameConverter::create) createConverter;
  decltype(&PulseAudioCapture::start) startSound;
  decltype(&PulseAudioCapture::hasSource) hasSoundSource;
};

}  // namespace tovi
