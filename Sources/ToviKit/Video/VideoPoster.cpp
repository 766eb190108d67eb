#include "ToviKit/Video/VideoPoster.h"

#include "ToviKit/Modules/LazyModule.h"
#include "ToviKit/Video/MediaWorker.h"
#include "ToviKit/Video/VideoModule.h"

namespace tovi::VideoPoster {

QFuture<std::optional<QImage>> frame(const QString& path, double seconds, int maxSide) {
  return MediaWorker::run<std::optional<QImage>>([path, seconds, maxSide] {
    return LazyModule::api<VideoModule>("video").posterFrame(path, seconds, maxSide);
  });
}

}  // namespace tovi::VideoPoster
