#pragma once

#include "Platform/MediaPlayer.h"

#include <QString>

#include <functional>
#include <memory>

namespace tovi {

class CaptureItem;

// What the recording result window and its conversions use beyond themselves, the video
// conversions, the capture actions, the history, the thumbnails and the notifier; the
// composition root binds the application's own.
struct RecordingResultServices {
  using Item = std::shared_ptr<CaptureItem>;

  // Puts one file on the clipboard; false when the clipboard did not take it.
  std::function<bool(const QString& path)> copyFile;
  // A player on a file; null when none can be made.
  std::function<std::unique_ptr<MediaPlayer>(const QString& path)> makePlayer;
  // The window's title: the capture's file name as a save would give it.
  std::function<QString(const CaptureItem& item)> title;
};

}  // namespace tovi
