#pragma once

#include "ToviKit/Video/SyntheticVideo.h"

// FFmpeg's part of SyntheticVideo: its functions as the front documents them, on the calling
// thread.
namespace tovi::LibAvSyntheticVideo {

Result<void, VideoExportError> write(const QString& path, Size size, int fps, double seconds, bool withTone,
                                     const SyntheticVideo::Draw& draw);
Result<SyntheticVideo::Facts, VideoExportError> inspect(const QString& path);

}  // namespace tovi::LibAvSyntheticVideo
