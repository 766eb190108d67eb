/*
 * Both functions queue a job on the shared background pool and return its future; the job fetches
 * the "video" module and calls it there.
 */
#include "ToviKit/Video/SyntheticVideo.h"

#include "ToviKit/Async/Background.h"
#include "ToviKit/Modules/LazyModule.h"
#include "ToviKit/Video/VideoModule.h"

namespace tovi::SyntheticVideo {

QFuture<Result<void, VideoExportError>> write(const QString& path, Size size, int fps, double seconds,
                                              bool withTone, Draw draw) {
  // The job outlives this call, so it captures copies of the arguments, including the string
  // behind `path`.
  return Background::run(Background::Pool::shared, [=, draw = std::move(draw)] {
    return LazyModule::api<VideoModule>("video").writeSynthetic(path, size, fps, seconds, withTone, draw);
  });
}

QFuture<Result<Facts, VideoExportError>> inspect(const QString& path) {
  return Background::run(Background::Pool::shared,
                         [path] { return LazyModule::api<VideoModule>("video").inspect(path); });
}

}  // namespace tovi::SyntheticVideo
