#pragma once

#include "ToviKit/Model/Result.h"
#include "ToviKit/Model/Size.h"
#include "ToviKit/Video/VideoExportError.h"

#include <QFuture>
#include <QString>

#include <functional>

class QPainter;

// Writes MP4 files whose frames the caller draws, with a steady 440 Hz tone as sound when
// asked, and reads the basic facts of any video file. The demonstration mode makes
// recordings with it without capturing the screen; the recorder checks its files with
// inspect().
//
//   auto written = co_await SyntheticVideo::write(path, {1280, 720}, 30, 2.5, true,
//       [](QPainter& p, int index, Size) { p.fillRect(index * 10, 0, 40, 40, Qt::red); });
//   if (!written) log(written.error().text);
//
// How the file is made:
// - H.264 (libx264 with its own defaults) in an MP4 file; the tone as AAC, 48 kHz mono,
//   64 kbps.
// - W × H are the integer parts of the size. H.264 in 4:2:0 needs even sides, so a frame
//   with an odd side is encoded in 4:4:4 instead (1279 × 720 stays 1279 × 720, where
//   4:2:0 is refused); even sizes use 4:2:0, which every player reads.
// - trunc(seconds × fps) frames, frame i shown at i / fps. A length too short for one
//   frame (0.01 s at 30 fps) gives a video track without samples: the file is still a
//   valid MP4 that inspect() reads, with its size and a zero duration (the tone's
//   duration when there is one).
namespace tovi::SyntheticVideo {

// Draws frame `index` of a frame of `size` (as given to write()). The painter's origin is
// the top-left corner of the frame, y growing downward, on an opaque black frame. Called
// on write()'s worker thread, once per frame in frame order.
using Draw = std::function<void(QPainter& painter, int index, Size size)>;

// What inspect() reads of a file.
struct Facts {
  // Of the whole file, in seconds.
  double duration = 0;
  // The first video track's pixel size, as stored (rotation not applied); 0 × 0 without
  // one.
  Size size;
  bool hasAudio = false;

  friend bool operator==(const Facts&, const Facts&) = default;
};

// Writes the video to `path`, replacing any file there, on a worker thread. cannotStart
// with the library's text when the file or the encoders cannot be set up (an unwritable
// place, a size or frame rate the encoder refuses); failed when writing fails part way
// (a full disk). A failure can leave a partial file behind.
QFuture<Result<void, VideoExportError>> write(const QString& path, Size size, int fps, double seconds,
                                              bool withTone, Draw draw);

// Reads the facts of the media file at `path` on a worker thread; failed with the
// library's text when it cannot be read as one.
QFuture<Result<Facts, VideoExportError>> inspect(const QString& path);

}  // namespace tovi::SyntheticVideo
