#include "Tovi/Snapshot/DemoInk.h"

#include "ToviKit/Model/RGBA.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovi::DemoInk {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// A 64-bit linear congruential generator read from its top 53 bits: the standard library's
// engines and distributions give different numbers from one library to the next.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : state_(seed) {}

  // In [0, 1).
  double next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return double(state_ >> 11) / double(std::uint64_t(1) << 53);
  }

 private:
  std::uint64_t state_;
};

// A normal draw by the Box–Muller method; the floor keeps the logarithm finite.
double gaussian(Generator& draws) {
  const double r1 = draws.next();
  const double r2 = draws.next();
  return std::sqrt(-2 * std::log(std::max(r1, 1e-12))) * std::cos(twoPi * r2);
}

Annotation penMark(const std::vector<Point>& points, const RGBA& colour, double scale) {
  return Annotation(QUuid::createUuid(), Annotation::Kind::pen, points.empty() ? Point{} : points.front(),
                    points.empty() ? std::nullopt : std::optional(points.back()), points, colour, 3.5 * scale,
                    false, QString(), 36, 0);
}

}  // namespace

std::vector<Point> stroke(const Path& path, double seconds, std::uint64_t seed, double scale) {
  Generator draws(seed);
  double phases[4];
  for (double& phase : phases) phase = draws.next() * twoPi;
  const double samples = seconds * 120;
  const int n = samples >= 8 ? int(samples) : 8;
  std::vector<Point> points;
  points.reserve(n + 1);
  for (int i = 0; i <= n; ++i) {
    const double u = double(i) / n;
    // Slower at the ends than in the middle, as a hand draws; still 0 and 1 at the ends.
    const Point ideal = path(std::clamp(u + 0.06 * std::sin(twoPi * u), 0.0, 1.0));
    const double wx =
        2.4 * (std::sin(phases[0] + twoPi * 3.1 * u) + 0.5 * std::sin(phases[1] + twoPi * 7.3 * u));
    const double wy =
        2.4 * (std::sin(phases[2] + twoPi * 2.7 * u) + 0.5 * std::sin(phases[3] + twoPi * 6.1 * u));
    const double jx = 1.1 * gaussian(draws);
    const double jy = 1.1 * gaussian(draws);
    points.push_back({(ideal.x + wx + jx) * scale, (ideal.y + wy + jy) * scale});
  }
  return points;
}

Path polyline(std::vector<Point> points) {
  if (points.empty()) return [](double) { return Point{}; };
  std::vector<double> lengths;
  double total = 0;
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    lengths.push_back(points[k].distance(points[k + 1]));
    total += lengths.back();
  }
  return [points = std::move(points), lengths = std::move(lengths), total](double t) {
    double d = t * total;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
      if (d <= lengths[k] || k + 1 == lengths.size()) {
        const double u = lengths[k] > 0 ? std::min(d / lengths[k], 1.0) : 0;
        return points[k] + (points[k + 1] - points[k]) * u;
      }
      d -= lengths[k];
    }
    return points.front();
  };
}

std::vector<Annotation> strokes(double scale) {
  using std::numbers::pi;
  const struct {
    Path path;
    double seconds;
    std::uint64_t seed;
    const RGBA& colour;
  } table[] = {
      // A loop around a line, from its top once round and a little further.
      {[](double t) {
         const double angle = -pi / 2 + twoPi * 1.06 * t;
         return Point{268 + 92 * std::cos(angle), 258 + 26 * std::sin(angle)};
       },
       1.2, 3, RGBA::Red()},
      // A line ending in an arrowhead.
      {polyline({{700, 120}, {560, 240}, {590, 212}, {560, 240}, {572, 205}}), 1.0, 5, RGBA::Red()},
      // A box.
      {polyline({{186, 236}, {590, 240}, {588, 280}, {190, 278}, {186, 240}}), 1.5, 9, RGBA::Blue()},
      // A check mark.
      {polyline({{140, 300}, {160, 326}, {200, 268}}), 0.5, 11, RGBA::Green()},
      // Three looping arches.
      {[](double t) {
         return Point{600 + 120 * t + 12 * std::sin(6 * pi * t),
                      420 - 20 * std::abs(std::sin(3 * pi * t)) - 4 * std::cos(6 * pi * t)};
       },
       1.5, 13, RGBA::Purple()},
      // A wavy underline.
      {[](double t) {
         return Point{600 + 150 * t, 446 + 6 * std::sin(5 * pi * t)};
       },
       0.9, 17, RGBA::Purple()},
  };
  std::vector<Annotation> marks;
  for (const auto& row : table)
    marks.push_back(penMark(stroke(row.path, row.seconds, row.seed, scale), row.colour, scale));
  return marks;
}

}  // namespace tovi::DemoInk
