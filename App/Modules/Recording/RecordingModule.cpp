// The module "recording": FFmpeg's and libpulse's part of the screen stream.
#include "Platform/Recording/RecordingModule.h"

#include "Modules/Recording/LibAvFrameConverter.h"
#include "Modules/Recording/LibAvRecordingWriter.h"
#include "Modules/Recording/LibPulseCapture.h"

namespace tovi {

namespace {

std::unique_ptr<FrameConverter> createConverter(QSize size) {
  return std::make_unique<LibAvFrameConverter>(size);
}

}  // namespace

}  // namespace tovi

extern "C" __attribute__((visibility("default"))) const tovi::RecordingModule pictavoModule{
    &tovi::LibAvRecordingWriter::create, &tovi::LibAvRecordingWriter::finalise, &tovi::createConverter,
    &tovi::LibPulseCapture::start, &tovi::LibPulseCapture::hasSource};
