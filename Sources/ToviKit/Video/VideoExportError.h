#pragma once

#include <QString>

namespace tovi {

// Why writing, re-encoding or reading a video failed. The text is the media library's own
// message, or a one-word fallback naming what failed; it is meant for the log and for the
// detail line of a failure toast.
struct VideoExportError {
  enum class Kind {
    // The output could not be set up or started.
    cannotStart,
    // Writing or reading failed after it had started.
    failed,
    // The source holds no video track.
    noVideoTrack,
  };

  Kind kind = Kind::failed;
  // Empty for noVideoTrack.
  QString text;

  static VideoExportError cannotStart(QString text) { return {Kind::cannotStart, std::move(text)}; }
  static VideoExportError failed(QString text) { return {Kind::failed, std::move(text)}; }
  static VideoExportError noVideoTrack() { return {Kind::noVideoTrack, {}}; }

  friend bool operator==(const VideoExportError&, const VideoExportError&) = default;
};

}  // namespace tovi
