/*
 * Keeps both ends in order by clamping each one against where the other stands now.
 */
#include "Tovi/Recording/TrimRange.h"

#include <algorithm>

namespace tovi {

TrimRange::TrimRange(qint64 duration) : duration_(std::max<qint64>(duration, 0)), start_(0), end_(duration_) {}

void TrimRange::setStart(qint64 milliseconds) {
  start_ = std::clamp<qint64>(milliseconds, 0, std::max<qint64>(end_ - minimumLength, 0));
}

void TrimRange::setEnd(qint64 milliseconds) {
  // In a recording of 60 ms both bounds are 60, so the end can't move.
  end_ = std::clamp<qint64>(milliseconds, std::min(start_ + minimumLength, duration_), duration_);
}

MediaTimeRange TrimRange::range() const { return {{start_, 1000}, {end_ - start_, 1000}}; }

}  // namespace tovi
