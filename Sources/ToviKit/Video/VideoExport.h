#pragma once

#include "ToviKit/Model/Result.h"
#include "ToviKit/Model/Size.h"
#include "ToviKit/Video/MediaTime.h"
#include "ToviKit/Video/VideoExportError.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

// Turns one video file into another: a lossless cut of a time range (trim) and a small
// re-encoded copy for messaging services (compact), with the pure sizing of that copy
// (plan). The result window trims recordings and makes the messaging copy with them.
//
//   auto cut = co_await VideoExport::trim(recording, {{2, 1}, {5, 1}}, trimmedPath);
//   auto copy = co_await VideoExport::compact(recording, copyPath, VideoExport::messengerLimit);
//   if (copy) log(copy->size.width, copy->videoBitRate);
//
// Both operations run on a worker thread, replace any file at their output first, and may
// leave a partial file behind when they fail: callers write to fresh temporary names.
namespace tovi::VideoExport {

// The size in bytes a copy for messaging services should stay under.
inline constexpr qint64 messengerLimit = 15'000'000;

// How compact() encodes: from the source's size, the length of the range, whether it has
// sound and the byte target.
struct CompactPlan {
  // Of the output video; both sides even and at least 2.
  Size size;
  // Average video bit rate, bits per second.
  qint64 videoBitRate = 0;
  // AAC bit rate in bits per second: 64,000 with sound, else 0.
  qint64 audioBitRate = 0;
  // 15, 24 or 30.
  double fps = 0;

  friend bool operator==(const CompactPlan&, const CompactPlan&) = default;
};

// Told the share of the range encoded so far, 0 to 1, on the worker, in time order.
using Progress = std::function<void(double)>;

// Copies `range` of `source` into a new MP4 at `to` without re-encoding. The cut starts at
// the key frame at or before the range's start; the frames before the start are kept but
// hidden by the file's edit list, so the first frame shown is the one at the start, at
// time 0. The end may overshoot the range by the few frames that are decoded before it but
// shown after it (H.264 reorders frames). cannotStart("range") for a
// range that is empty, inverted or past the source's end; cannotStart("passthrough") when
// the source has no track an MP4 file can hold; failed with the library's text when the
// source cannot be read or the output cannot be written.
QFuture<Result<void, VideoExportError>> trim(const QString& source, MediaTimeRange range, const QString& to);

// The plan for a source of `naturalSize` whose range lasts `duration` seconds (under one
// second counts as one), with or without sound, to come out near `targetBytes`. The video
// bit rate never leaves 80,000–6,000,000, so a very long clip can exceed the target.
CompactPlan plan(Size naturalSize, double duration, bool hasAudio, qint64 targetBytes);

// Re-encodes `range` of `source` (the whole file without one) into an MP4 at `to` by
// plan(): H.264 High at the plan's size, bit rate and frame rate with a key frame at least
// every 2 s, and the first sound track as AAC at 48 kHz stereo; the index comes first so
// that playing can start before the file has arrived. Returns the plan it used.
// noVideoTrack when the source has none; cannotStart when the range is empty, inverted or
// past the source's end ("range"), a decoder or encoder cannot start, or the output cannot
// be created; failed
// when the source cannot be read, as a whole or part way, or writing fails (a full disk).
QFuture<Result<CompactPlan, VideoExportError>> compact(const QString& source, const QString& to,
                                                       qint64 targetBytes,
                                                       std::optional<MediaTimeRange> range = std::nullopt,
                                                       Progress progress = {});

}  // namespace tovi::VideoExport
