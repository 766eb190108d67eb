#pragma once

#include "ToviKit/Video/VideoExport.h"

// FFmpeg's part of VideoExport: its operations as the front documents them, on the calling
// thread.
namespace tovi::LibAvVideoExport {

using Planner = VideoExport::CompactPlan (*)(Size naturalSize, double duration, bool hasAudio,
                                             qint64 targetBytes);

Result<void, VideoExportError> trim(const QString& source, MediaTimeRange range, const QString& to);
// Sizes the copy with `plan`.
Result<VideoExport::CompactPlan, VideoExportError> compact(const QString& source, const QString& to,
                                                           qint64 targetBytes,
                                                           std::optional<MediaTimeRange> range,
                                                           const VideoExport::Progress& progress,
                                                           Planner plan);

}  // namespace tovi::LibAvVideoExport
