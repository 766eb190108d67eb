#pragma once

#include "ToviKit/Model/Result.h"
#include "ToviKit/Model/Size.h"
#include "ToviKit/Video/MediaTime.h"
#include "ToviKit/Video/VideoExportError.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>
#include <variant>

namespace tovi {

// Why the encoder could not make its GIF; callers word their own messages.
enum class GIFEncoderError {
  // The source holds no video track.
  noVideoTrack,
  // The GIF file could not be created or set up.
  cannotCreateDestination,
  // The GIF could not be written to its end.
  cannotFinalize,
};

}  // namespace tovi

// Turns a video into an animated GIF that loops forever, and reads a GIF's basic facts.
//
//   auto made = co_await GIFEncoder::encode(video, gif, GIFEncoder::Options{});  // 15 fps, 1200 px
//   if (!made) report(made.error());
//
// How frames are chosen: each frame lasts d = max(round(100 / max(fps, 1)), 2) / 100 s, a
// whole number of centiseconds, at least 2; over a length L (at least 0.05 s) there are
// n = max(floor(L / d), 1) frames, at the times start + d·i, in doubles (7 s at 15 fps
// gives 99). Each is the decoded frame nearest its time within ±d/2; a time without one
// is left out, and the GIF's other frames keep their delay.
//
// How the GIF is made: frames whose longer side exceeds maxPixelSide are scaled to
// (round(w·s), round(h·s)), s = maxPixelSide / max(w, h), w × h the stored size; a video
// whose track carries a rotation has its frames turned upright, as a player shows them
// (a quarter turn gives round(h·s) × round(w·s)). One palette of 256 colours is computed
// from all chosen frames and every frame is dithered to it (error diffusion): screen
// content keeps its colours and the unchanged parts of a frame cost next to nothing. The
// palette needs every frame before the first can be written, so the source is decoded
// twice rather than held in memory: memory stays that of a few frames for any length.
namespace tovi::GIFEncoder {

struct Options {
  // Requested frames per second; values below 1 count as 1.
  double fps = 15;
  // Upper bound for the longer side of every frame, in pixels.
  int maxPixelSide = 1200;
  // The part of the video to encode; absent: from time zero for the whole video.
  std::optional<MediaTimeRange> timeRange;

  // A small GIF: 10 fps, at most 720 pixels a side.
  static const Options compact;
};

inline constexpr Options Options::compact{.fps = 10, .maxPixelSide = 720, .timeRange = std::nullopt};

// encode() stopped because its stop token asked it to.
struct Stopped {
  friend bool operator==(Stopped, Stopped) = default;
};

// Why encode() ended without a finished GIF: the encoder's own error, the media library's
// failed() text when the source cannot be read, or a requested stop.
using Failure = std::variant<GIFEncoderError, VideoExportError, Stopped>;

// Told k / n after the k-th of the n frame times was handled, whether or not a frame was
// found for it; called on the encoding thread, in frame order.
using Progress = std::function<void(double fraction)>;

// Writes the GIF of `video` to `to`, replacing any file there, on a worker thread.
// noVideoTrack comes before anything at `to` is touched. A stop, or a failure of the
// source, part way leaves the unfinished file behind. The stop token is looked at after
// every frame.
QFuture<Result<void, Failure>> encode(const QString& video, const QString& to, const Options& options,
                                      Progress progress = {}, std::stop_token stop = {});

// What inspect() reads of a GIF file.
struct Facts {
  int frames = 0;
  // The sum of the frames' delays, in seconds.
  double duration = 0;
  // The logical screen's size (every frame of ours fills it); 0 × 0 without frames.
  Size size;

  friend bool operator==(const Facts&, const Facts&) = default;
};

// Reads the GIF at `path` block by block: its frame count, the delays of its graphic
// control blocks and its logical screen size; (0, 0, 0 × 0) for a GIF without frames. Absent
// when the file cannot be read or is no GIF, or when a block runs past its end.
std::optional<Facts> inspect(const QString& path);

}  // namespace tovi::GIFEncoder
