#pragma once

#include "ToviKit/Model/Result.h"
#include "ToviKit/Video/GIFEncoder.h"
#include "ToviKit/Video/MediaTime.h"
#include "ToviKit/Video/VideoExport.h"
#include "ToviKit/Video/VideoExportError.h"

#include <QFuture>
#include <QString>

namespace tovi {

// What the video library makes of a recording's movie, each on a worker thread: a lossless
// cut, a GIF and a small copy. VideoLibrary is the one. Main thread only.
//
//   const auto cut = co_await videos.trim(movie, range, output);
class VideoConversions {
 public:
  virtual ~VideoConversions() = default;

  // The part `range` of `source`, copied without encoding again into `to`.
  virtual QFuture<Result<void, VideoExportError>> trim(const QString& source, MediaTimeRange range,
                                                       const QString& to) = 0;
  virtual QFuture<Result<void, GIFEncoder::Failure>> encodeGIF(const QString& video, const QString& to,
                                                               const GIFEncoder::Options& options) = 0;
  // A copy of `source` in `to` of at most about `targetBytes`.
  virtual QFuture<Result<VideoExport::CompactPlan, VideoExportError>> compact(const QString& source,
                                                                              const QString& to,
                                                                              qint64 targetBytes) = 0;
};

}  // namespace tovi
