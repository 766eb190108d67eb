#pragma once

#include "Platform/CaptureError.h"
#include "Platform/MediaPlayer.h"
#include "ToviKit/Model/Result.h"
#include "ToviKit/Video/GIFEncoder.h"
#include "ToviKit/Video/MediaTime.h"
#include "ToviKit/Video/VideoExport.h"
#include "ToviKit/Video/VideoExportError.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>

namespace tovi {

class CaptureItem;

// What the recording result window and its conversions use beyond themselves, the capture
// actions, the history, the thumbnails and the notifier; the composition root binds the
// application's own.
struct RecordingResultServices {
  using Item = std::shared_ptr<CaptureItem>;

  // The video library: a lossless cut, a GIF and a small copy (VideoExport, GIFEncoder).
  std::function<QFuture<Result<void, VideoExportError>>(const QString& source, MediaTimeRange range,
                                                        const QString& to)>
      trim;
  std::function<QFuture<Result<void, GIFEncoder::Failure>>(const QString& video, const QString& to,
                                                           const GIFEncoder::Options& options)>
      encodeGIF;
  std::function<QFuture<Result<VideoExport::CompactPlan, VideoExportError>>(const QString& source,
                                                                             const QString& to,
                                                                             qint64 targetBytes)>
      compact;
  // Puts one file on the clipboard; false when the clipboard did not take it.
  std::function<bool(const QString& path)> copyFile;
  // A player on a file; null when none can be made.
  std::function<std::unique_ptr<MediaPlayer>(const QString& path)> makePlayer;
  // The window's title: the capture's file name as a save would give it.
  std::function<QString(const CaptureItem& item)> title;
};

}  // namespace tovi
