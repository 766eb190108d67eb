#pragma once

#include "ToviKit/Video/MediaTime.h"

#include <QtGlobal>

namespace tovi {

// The part of a recording a trim keeps, as the trim bar's two handles choose it, in
// milliseconds of a recording `duration` long: the whole recording at first; start and
// end stay within it, start before end by at least minimumLength (a recording shorter
// than that can only be kept whole).
class TrimRange {
 public:
  explicit TrimRange(qint64 duration);

  qint64 duration() const { return duration_; }
  qint64 start() const { return start_; }
  qint64 end() const { return end_; }
  // Move one handle; a time beyond the other handle or the recording stops short of it.
  void setStart(qint64 milliseconds);
  void setEnd(qint64 milliseconds);
  // From start, end − start long.
  MediaTimeRange range() const;

  static constexpr qint64 minimumLength = 100;

  friend bool operator==(const TrimRange&, const TrimRange&) = default;

 private:
  qint64 duration_;
  qint64 start_;
  qint64 end_;
};

}  // namespace tovi
