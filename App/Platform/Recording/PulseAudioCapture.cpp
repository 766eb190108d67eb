/*
 * Passes start() and hasSource() to the module "recording" and hands back its answers unchanged;
 * the capture object itself is made there.
 */
#include "Platform/Recording/PulseAudioCapture.h"

#include "Platform/Recording/RecordingModule.h"
#include "ToviKit/Modules/LazyModule.h"

namespace tovi {

namespace {

const RecordingModule& module() { return LazyModule::api<RecordingModule>("recording"); }

}  // namespace

Result<std::unique_ptr<PulseAudioCapture>, QString> PulseAudioCapture::start(const Sources& sources) {
  return module().startSound(sources);
}

bool PulseAudioCapture::hasSource() { return module().hasSoundSource(); }

}  // namespace tovi
