/*
 * Passes each conversion straight to VideoExport or GIFEncoder and returns the future it gets, so
 * results and failures reach the caller unchanged.
 */
#include "Tovi/Recording/VideoLibrary.h"

namespace tovi {

QFuture<Result<void, VideoExportError>> VideoLibrary::trim(const QString& source, MediaTimeRange range,
                                                           const QString& to) {
  return VideoExport::trim(source, range, to);
}

QFuture<Result<void, GIFEncoder::Failure>> VideoLibrary::encodeGIF(const QString& video, const QString& to,
                                                                   const GIFEncoder::Options& options) {
  // The parameter called video here is what trim and compact call source: the movie that is read,
  // while `to` is the file written.
  return GIFEncoder::encode(video, to, options);
}

QFuture<Result<VideoExport::CompactPlan, VideoExportError>> VideoLibrary::compact(const QString& source,
                                                                                  const QString& to,
                                                                                  qint64 targetBytes) {
  return VideoExport::compact(source, to, targetBytes);
}

}  // namespace tovi
