/*
 * Passes create() and finalise() to the module "recording", their arguments as given, and returns
 * its result or error text unchanged. finalise() works from the path alone, so it needs no writer
 * object.
 */
#include "Platform/Recording/RecordingWriter.h"

#include "Platform/Recording/RecordingModule.h"
#include "ToviKit/Modules/LazyModule.h"

namespace tovi {

namespace {

const RecordingModule& module() { return LazyModule::api<RecordingModule>("recording"); }

}  // namespace

Result<std::unique_ptr<RecordingWriter>, QString> RecordingWriter::create(
    const QString& path, QSize size, int fps, const char* preset,
    std::chrono::steady_clock::time_point origin, bool withSound) {
  return module().createWriter(path, size, fps, preset, origin, withSound);
}

Result<void, QString> RecordingWriter::finalise(const QString& path) { return module().finalise(path); }

}  // namespace tovi
