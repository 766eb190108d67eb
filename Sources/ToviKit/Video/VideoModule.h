#pragma once

#include "ToviKit/Model/Result.h"
#include "ToviKit/Model/Size.h"
#include "ToviKit/Video/GIFEncoder.h"
#include "ToviKit/Video/MediaTime.h"
#include "ToviKit/Video/SyntheticVideo.h"
#include "ToviKit/Video/VideoExport.h"
#include "ToviKit/Video/VideoExportError.h"

#include <QImage>
#include <QString>

#include <optional>
#include <stop_token>

// What VideoExport, GIFEncoder, VideoPoster and SyntheticVideo need of FFmpeg, in the module
// "video" (see LazyModule): FFmpeg and its codecs are loaded with the first export, GIF,
// poster or synthetic video, not at start. Each function does its front's work on the
// calling thread, which the front makes a worker.
namespace tovi {

struct VideoModule {
  Result<void, VideoExportError> (*trim)(const QString& source, MediaTimeRange range, const QString& to);
  // Sizes the copy with `plan` (VideoExport::plan, which needs no library).
  Result<VideoExport::CompactPlan, VideoExportError> (*compact)(
      const QString& source, const QString& to, qint64 targetBytes, std::optional<MediaTimeRange> range,
      const VideoExport::Progress& progress,
      VideoExport::CompactPlan (*plan)(Size naturalSize, double duration, bool hasAudio, qint64 targetBytes));
  Result<void, GIFEncoder::Failure> (*encodeGif)(const QString& video, const QString& to,
                                                 const GIFEncoder::Options& options,
                                                 const GIFEncoder::Progress& progress, std::stop_token stop);
  std::optional<QImage> (*posterFrame)(const QString& path, double seconds, int maxSide);
  Result<void, VideoExportError> (*writeSynthetic)(const QString& path, Size size, int fps, double seconds,
                                                   bool withTone, const SyntheticVideo::Draw& draw);
  Result<SyntheticVideo::Facts, VideoExportError> (*inspect)(const QString& path);
};

}  // namespace tovi
