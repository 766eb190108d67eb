#include "ToviKit/Ink/OneEuroFilter.h"

#include <algorithm>
#include <cmath>

namespace tovi {

namespace {

// The smoothing factor of a first-order low-pass filter with cut-off `f` Hz over `dt` s.
double alpha(double f, double dt) {
  const double tau = 1 / (6.283185307179586 * f);
  return 1 / (1 + tau / dt);
}

}  // namespace

Point OneEuroFilter::filter(Point p, double t) {
  if (!last_ || last_->t >= t) {
    last_ = Sample{p, {0, 0}, t};
    return p;
  }
  const double dt = std::max(t - last_->t, 0.0001);
  const Point v{(p.x - last_->x.x) / dt, (p.y - last_->x.y) / dt};
  const Point d = last_->dx + (v - last_->dx) * alpha(derivativeCutoff, dt);
  const double cutoff = minCutoff + beta * std::hypot(d.x, d.y);
  const Point q = last_->x + (p - last_->x) * alpha(cutoff, dt);
  last_ = Sample{q, d, t};
  return q;
}

}  // namespace tovi
