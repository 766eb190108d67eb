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
// - W × H are the integer parts of the size. The encoder refuses odd sides in 4:2:0, so a
//   frame with an odd side is encoded in 4:4:4 (the High 4:4:4 profile, which fewer
//   players read) and keeps its size: 1279.6 × 720.9 gives 1279 × 720 frames. Even sizes
//   use 4:2:0, which every player reads.
// - trunc(seconds × fps) frames, frame i shown at i / fps and lasting 1 / fps. A length
//   too short for one frame (0.01 s at 30 fps) draws nothing, and the MP4 muxer leaves the
//   empty video track out: the file is still a valid MP4, which inspect() reads as 0 s and
//   0 × 0 without the tone, and as the tone's length, 0 × 0 and sound with it.
namespace tovi::SyntheticVideo {

// Draws frame `index` of a frame of `size` (as given to write()) on an opaque black
// frame. The painter's origin is the frame's top-left corner, y growing downward, as
// everywhere in the program: a drawing laid out with y growing upward converts its
// coordinates where it is written, never by flipping this painter (which would mirror
// text and images). Called on write()'s worker thread, once per frame in frame order.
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
