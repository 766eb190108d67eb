/*
 * Hands the video module's frame decoding to the shared background pool, capturing the path by
 * value so it outlives the caller's string.
 */
#include "ToviKit/Video/VideoPoster.h"

#include "ToviKit/Async/Background.h"
#include "ToviKit/Modules/LazyModule.h"
#include "ToviKit/Video/VideoModule.h"

namespace tovi::VideoPoster {

QFuture<std::optional<QImage>> frame(const QString& path, double seconds, int maxSide) {
  return Background::run(Background::Pool::shared, [path, seconds, maxSide] {
    return LazyModule::api<VideoModule>("video").posterFrame(path, seconds, maxSide);
  });
}

}  // namespace tovi::VideoPoster
