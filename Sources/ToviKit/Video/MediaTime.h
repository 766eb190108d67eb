#pragma once

#include <QtGlobal>

#include <compare>

namespace tovi {

// A point in a media timeline as an exact fraction of a second, `value` / `timescale`:
// frame i of a 30 fps video is {i, 30}, sample n of 48 kHz audio is {n, 48000}. Exact, so
// timestamps never drift as doubles would; `timescale` is positive.
struct MediaTime {
  qint64 value = 0;
  int timescale = 1;

  double seconds() const { return double(value) / timescale; }

  // By the instants they stand for: {1, 30} == {2, 60}.
  friend std::strong_ordering operator<=>(const MediaTime& a, const MediaTime& b) {
    return __int128(a.value) * b.timescale <=> __int128(b.value) * a.timescale;
  }
  friend bool operator==(const MediaTime& a, const MediaTime& b) { return (a <=> b) == 0; }
};

// A stretch of a media timeline: from `start`, `duration` long.
struct MediaTimeRange {
  MediaTime start;
  MediaTime duration;

  friend bool operator==(const MediaTimeRange&, const MediaTimeRange&) = default;
};

}  // namespace tovi
