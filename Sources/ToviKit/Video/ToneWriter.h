#pragma once

#include "ToviKit/Video/MediaTime.h"

#include <QtGlobal>

#include <vector>

namespace tovi {

// The samples of the synthetic video's sound: a steady 440 Hz sine at about 18 % of full
// scale, 48 kHz mono signed 16-bit, handed out in chunks of 0.1 s and continuous across
// them.
//
//   ToneWriter tone(2.5);
//   for (auto chunk = tone.next(); !chunk.empty(); chunk = tone.next()) encode(chunk);
class ToneWriter {
 public:
  static constexpr int rate = 48000;
  static constexpr int chunkSamples = 4800;

  // For the integer part of totalSeconds × 48,000 samples; none for a length that is not a
  // number or not positive.
  explicit ToneWriter(double totalSeconds);

  qint64 total() const { return total_; }
  qint64 written() const { return written_; }
  // Where the next chunk starts.
  MediaTime time() const { return {written_, rate}; }
  // The next min(total − written, 4800) samples; empty once all were handed out.
  std::vector<qint16> next();

  // Sample `index` of the tone: the integer part of 6000 × sin(2π × 440 × index / 48,000).
  static qint16 sample(qint64 index);

 private:
  qint64 total_ = 0;
  qint64 written_ = 0;
};

}  // namespace tovi
