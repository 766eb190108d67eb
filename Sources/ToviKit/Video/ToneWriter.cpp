#include "ToviKit/Video/ToneWriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovi {

ToneWriter::ToneWriter(double totalSeconds) {
  const double samples = std::trunc(totalSeconds * rate);
  // Past 2^62 the count no longer fits; nobody waits for a tone that long anyway.
  if (samples > 0 && samples < 0x1p62) total_ = qint64(samples);
}

std::vector<qint16> ToneWriter::next() {
  const qint64 n = std::min<qint64>(total_ - written_, chunkSamples);
  std::vector<qint16> chunk(static_cast<size_t>(n));
  for (qint64 k = 0; k < n; ++k) chunk[size_t(k)] = sample(written_ + k);
  written_ += n;
  return chunk;
}

qint16 ToneWriter::sample(qint64 index) {
  return qint16(6000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * double(index) / rate));
}

}  // namespace tovi
