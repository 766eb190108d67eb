#pragma once

#include "ToviKit/Model/Point.h"

#include <optional>

namespace tovi {

// Steadies pen points while the user draws: a low-pass filter whose cut-off rises with
// the pen's speed, so slow strokes lose their jitter and fast ones keep up.
class OneEuroFilter {
 public:
  // Minimum cut-off frequency (Hz).
  double minCutoff;
  // How much the cut-off rises per pixel per second of filtered speed.
  double beta;
  // Cut-off frequency (Hz) of the velocity filter.
  double derivativeCutoff;

  OneEuroFilter(double minCutoff, double beta, double derivativeCutoff)
      : minCutoff(minCutoff), beta(beta), derivativeCutoff(derivativeCutoff) {}

  // The filtered point for a raw sample taken at `t` seconds. The first sample, and one
  // whose time does not move forward, passes through unchanged and restarts the filter.
  Point filter(Point p, double t);
  // The next sample passes through unchanged.
  void reset() { last_.reset(); }

 private:
  struct Sample {
    Point x;   // filtered point
    Point dx;  // filtered velocity, pixels per second on each axis
    double t;  // seconds
  };
  std::optional<Sample> last_;
};

}  // namespace tovi
