/*
 * Puts the media library behind the VideoConversions interface, so that code written against the
 * interface needn't name the encoders; the class adds no state of its own.
 */
#pragma once

#include "Tovi/Recording/VideoConversions.h"

namespace tovi {

// The video conversions of the media library (VideoExport, GIFEncoder).
class VideoLibrary final : public VideoConversions {
 public:
  QFuture<Result<void, VideoExportError>> trim(const QString& source, MediaTimeRange range,
                                               const QString& to) override;
  // Fails with the encoder's own Failure type, unlike the other two, so callers have to handle its
  // errors apart.
  QFuture<Result<void, GIFEncoder::Failure>> encodeGIF(const QString& video, const QString& to,
                                                       const GIFEncoder::Options& options) override;
  QFuture<Result<VideoExport::CompactPlan, VideoExportError>> compact(const QString& source,
                                                                      const QString& to,
                                                                      qint64 targetBytes) override;
};

}  // namespace tovi
