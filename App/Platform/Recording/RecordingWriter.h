#pragma once

#include "ToviKit/Model/Result.h"

#include <QSize>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

// FFmpeg's frame; complete only in the module "recording".
struct AVFrame;

namespace tovi {

// Encodes a recording's frames with H.264, and its sound with AAC when it has any, into an
// MP4 that a crash cannot spoil: while
// recording, the file is fragmented (an empty index first, then a self-contained fragment
// for every key frame, each flushed as it is written), so whatever reached the disk plays.
// Key frames come at most a second apart, so a crash loses at most about a second. At the
// end the file is rewritten into a regular MP4 with its index first (finalise), which every
// player and editor reads quickly. The file is private to the user (mode 0600). The encoder
// lives in the module "recording" (RecordingModule), loaded by the first create().
//
//   auto writer = RecordingWriter::create(path, {1280, 720}, 30, "superfast", origin, true);
//   writer.value()->write(frame, grabbedAt);   // FrameConverter's frames of that size
//   writer.value()->writeSound(samples);       // the sound since the last samples
//   writer.value()->close();
//   RecordingWriter::finalise(path);
class RecordingWriter {
 public:
  // Creates the new file `path` (one already there is refused) for frames of `size` (even sides)
  // arriving about `fps` times a second, encoded with the x264 `preset`, and a sound track
  // when `withSound`. Both tracks start at `origin` on the steady clock.
  static Result<std::unique_ptr<RecordingWriter>, QString> create(const QString& path, QSize size, int fps,
                                                                 const char* preset,
                                                                 std::chrono::steady_clock::time_point origin,
                                                                 bool withSound);

  virtual ~RecordingWriter() = default;

  // Encodes `frame` (yuv420p of the writer's size), shown at `grabbed` relative to the
  // origin. The error is the system's or the library's text.
  virtual Result<void, QString> write(AVFrame* frame, std::chrono::steady_clock::time_point grabbed) = 0;
  // Appends `samples` to the sound track, which runs on from the origin without gaps:
  // interleaved stereo float at PulseAudioCapture's rate. Only with sound.
  virtual Result<void, QString> writeSound(const std::vector<float>& samples) = 0;
  // Drains the encoders and ends the file, which is then complete but still fragmented.
  virtual Result<void, QString> close() = 0;

  // Rewrites the fragmented recording at `path` into a regular MP4 with its index first,
  // by copying its packets into a temporary file beside it that is flushed to disk and then
  // takes its name. On failure `path` is left as it was.
  static Result<void, QString> finalise(const QString& path);
};

}  // namespace tovi
