/*
 * Turns a freehand stroke into a clean shape or, failing that, a smoother curve, and paints
 * strokes with tapered ends. finish() asks recognize() for a shape and rewrites the annotation to
 * match, or falls back to refit(). Recognition resamples the stroke, smooths it heavily and
 * lightly, tries a straight line first, and then lets the gap between the stroke's ends decide
 * between the closed shapes and the open ones. Pixel limits grow with `scale`, while the other
 * limits are fractions or angles. No state is kept between calls.
 */
#include "ToviKit/Ink/SmartInk.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace tovi::SmartInk {

namespace {

// Gathers the call operators of several lambdas in one object, so that std::visit picks the lambda
// matching the shape held. A shape type that no lambda accepts fails to compile.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};

// Needs at least one point, as it starts from the first.
Rect boundingBox(const std::vector<Point>& points) {
  double minX = points.front().x, maxX = minX, minY = points.front().y, maxY = minY;
  for (const Point& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

// In the order top-left, top-right, bottom-right, bottom-left.
std::array<Point, 4> corners(const Rect& box) {
  return {{{box.minX(), box.minY()},
           {box.maxX(), box.minY()},
           {box.maxX(), box.maxY()},
           {box.minX(), box.maxY()}}};
}

bool anyCloserThan(const std::vector<Point>& points, Point target, double distance) {
  return std::any_of(points.begin(), points.end(), [&](Point p) { return p.distance(target) < distance; });
}

// The thresholds that differ between strict and relaxed recognition, in pixels at scale 1
// or as fractions.
struct Thresholds {
  // Chord divided by path length must exceed this; 1 is perfectly straight.
  double lineStraightness;
  double lineDeviation;       // pixels, times scale
  // The larger of this share of the chord and the pixel limit above applies, so long lines may bow
  // more.
  double lineDeviationRatio;  // of the chord
  double lineMinimumChord;    // pixels, times scale
  // Ends closer together than this share make the stroke closed.
  double closingGapRatio;     // of the length
  // In radians to either side of a right angle: 0.38 is about 22 degrees.
  double rightAngleTolerance;
  // Largest distance of a point from its nearest box edge, as a share of the box's shorter side.
  double edgeRectangleSpread;
  // Errors are distances from 1 of a point's radius, once the box's half-sizes are scaled to 1.
  double ellipseMeanError;
  double ellipseLargestError;
  double arrowMinimumShaft;  // pixels, times scale
};

// The values follow the field order of Thresholds. Relaxed recognition loosens every limit; its
// minimum chord of 0 leaves only the general size check in recognize() to turn short lines away.
constexpr Thresholds strictThresholds{0.93, 4, 0.045, 60, 0.12, 0.38, 0.22, 0.09, 0.3, 50};
constexpr Thresholds relaxedThresholds{0.88, 6, 0.1, 0, 0.2, 0.5, 0.3, 0.14, 0.45, 24};

// `p` is the stroke's polygon, `a` and `b` its heavily and lightly smoothed points.
std::optional<Shape> recognizeClosed(std::vector<Point> p, const std::vector<Point>& a,
                                     const std::vector<Point>& b, const Rect& box, double length,
                                     const Thresholds& k, double s) {
  const std::array<Point, 4> boxCorners = corners(box);

  // A closing vertex on top of the opening one is the same corner.
  if (p.size() >= 3 && p.back().distance(p.front()) < std::max(14 * s, 0.15 * length)) p.pop_back();
  // Simplifying keeps both ends of the stroke, so a rectangle begun at a corner arrives with five
  // vertices and is down to four here. One begun partway along an edge still has five: its corners
  // and the starting point. That extra vertex is nearly straight, which is why four right angles
  // are enough below.
  const std::size_t n = p.size();

  if (n == 4 || n == 5) {
    int rightAngles = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Point previous = p[(i + n - 1) % n], next = p[(i + 1) % n];
      if (previous.distance(p[i]) > 0 && next.distance(p[i]) > 0 &&
          std::abs(angle(p[i], previous, next) - std::numbers::pi / 2) < k.rightAngleTolerance)
        ++rightAngles;
    }
    // The result is an upright box, so each box corner needs a vertex nearby. A square standing on
    // its tip has four right angles too, but its vertices lie at the middle of the box's edges and
    // fail here. A 200 x 100 box at scale 1 allows 28 across and 30 down.
    const double toleranceX = std::max(6 * s, 0.14 * box.width());
    const double toleranceY = std::max(6 * s, 0.3 * box.height());
    const bool cornersCovered = std::all_of(boxCorners.begin(), boxCorners.end(), [&](Point c) {
      return std::any_of(p.begin(), p.end(), [&](Point v) {
        return std::abs(v.x - c.x) < toleranceX && std::abs(v.y - c.y) < toleranceY;
      });
    });
    if (rightAngles >= 4 && cornersCovered) return Rectangle{box};
  }

  // Second chance for a rectangle whose polygon has the wrong number of vertices: the stroke must
  // hug the box's edges and come near all four corners. A circle in a 100 px box passes 20.7 px
  // from the corners, outside the 15 px allowed, so it goes on to the ellipse test.
  const double m = std::min(box.width(), box.height());
  double spread = 0;
  for (const Point& q : b) {
    const double e = std::min({std::abs(q.x - box.minX()), std::abs(q.x - box.maxX()),
                               std::abs(q.y - box.minY()), std::abs(q.y - box.maxY())});
    spread = std::max(spread, e / std::max(m, 1.0));
  }
  const bool allReached = std::all_of(boxCorners.begin(), boxCorners.end(), [&](Point c) {
    return anyCloserThan(b, c, std::max(5 * s, 0.15 * m));
  });
  if (allReached && spread < k.edgeRectangleSpread) return Rectangle{box};

  const Point centre = box.center();
  // The floor of 1 avoids dividing by zero for a flat box.
  const double rx = std::max(box.width() / 2, 1.0), ry = std::max(box.height() / 2, 1.0);
  double sum = 0, largest = 0;
  for (const Point& q : a) {
    // Zero on the ellipse inscribed in the box. With half-sizes 100 and 50, a point 90 to the
    // right of the centre has an error of 0.1.
    const double r = std::abs(std::hypot((q.x - centre.x) / rx, (q.y - centre.y) / ry) - 1);
    sum += r;
    largest = std::max(largest, r);
  }
  const auto nearCorners = std::count_if(boxCorners.begin(), boxCorners.end(),
                                         [&](Point c) { return anyCloserThan(b, c, 0.15 * m); });
  if (nearCorners < 2 && sum / double(a.size()) < k.ellipseMeanError && largest < k.ellipseLargestError)
    return Ellipse{box};
  return std::nullopt;
}

// `p` is the stroke's polygon, `a` its heavily smoothed points.
std::optional<Shape> recognizeOpen(const std::vector<Point>& p, const std::vector<Point>& a, double length,
                                   const Thresholds& k, double s) {
  // The check mark gets its own, coarser polygon, so small wobbles don't add vertices to its two
  // arms.
  const std::vector<Point> q = simplify(a, 0.08 * length);
  if (q.size() == 3) {
    // y grows downwards. Arms of 20 and 40 pass, as 1.3 x 20 = 26 is below 40; the angle between
    // them must lie between about 34 and 132 degrees.
    const double l1 = q[1].distance(q[0]), l2 = q[2].distance(q[1]);
    const double theta = angle(q[1], q[0], q[2]);
    // The vertex is the lowest point and the end rises above the start.
    if (q[0].y < q[1].y && q[2].y < q[1].y && q[2].y < q[0].y && 1.3 * l1 < l2 && 0.6 < theta && theta < 2.3)
      return Check{q};
  }

  if (p.size() < 3 || p.size() > 7) return std::nullopt;
  // Takes the arrow as drawn in one go, shaft first, so the second vertex is the tip and the rest
  // belong to the head.
  const Point tail = p[0], tip = p[1];
  const double shaft = tip.distance(tail);
  const double minimumShaft = k.arrowMinimumShaft * s;
  // A single barb must also fold back along the shaft, within 1 radian. With a shaft of 100 in a
  // stroke of length 130, a barb of 30 passes: 100 exceeds 78, and 30 lies between 8 and 45.
  if (p.size() == 3) {
    const double barb = p[2].distance(tip);
    if (shaft > 0.6 * length && shaft > minimumShaft && 0.08 * shaft < barb && barb < 0.45 * shaft &&
        angle(tip, tail, p[2]) < 1.0)
      return Arrow{tail, tip};
    return std::nullopt;
  }
  // A fuller head takes up more of the stroke, so the shaft needs only 0.45 of the length. Every
  // head vertex must stay near the tip, and one must stand clear of it, or a mere wobble at the
  // end would count as a head.
  const auto head = p.begin() + 2;
  const bool headNearTip =
      std::all_of(head, p.end(), [&](Point v) { return v.distance(tip) < 0.45 * shaft; });
  const bool headHasBarb =
      std::any_of(head, p.end(), [&](Point v) { return v.distance(tip) > 0.08 * shaft; });
  if (headNearTip && headHasBarb && shaft > 0.45 * length && shaft > minimumShaft) return Arrow{tail, tip};
  return std::nullopt;
}

}  // namespace

double length(const std::vector<Point>& points) {
  double total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) total += points[i - 1].distance(points[i]);
  return total;
}

// Walks the path and emits a point each `spacing` along it, carrying the leftover over to the next
// segment. With spacing 1.5 and two segments of length 1, the point falls halfway along the second
// and 0.5 is carried on.
std::vector<Point> resample(const std::vector<Point>& points, double spacing) {
  if (points.size() < 2 || !(spacing > 0)) return points;
  std::vector<Point> out{points.front()};
  double carried = 0;  // distance walked since the last emitted point
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point from = points[i - 1], to = points[i];
    const double d = from.distance(to);
    if (carried + d < spacing) {
      carried += d;
      continue;
    }
    // `carried` stays below `spacing`, so a segment of length 0 has already been skipped and d is
    // positive here.
    Point q = from + (to - from) * ((spacing - carried) / d);
    out.push_back(q);
    double rest = d - (spacing - carried);
    while (rest >= spacing) {
      q = q + (to - q) * (spacing / rest);
      out.push_back(q);
      rest -= spacing;
    }
    carried = rest;
  }
  // Keeps the stroke's true end unless it nearly coincides with the last point; two points almost
  // on top of each other would be of no use.
  if (out.back().distance(points.back()) > 0.25 * spacing) out.push_back(points.back());
  return out;
}

// Gaussian average whose weight falls to exp(-2), about 0.14, at the window's edge. The first and
// last points stay put.
std::vector<Point> smooth(const std::vector<Point>& points, int radius) {
  const std::size_t n = points.size();
  if (n < 3 || radius < 1) return points;
  const double sigma = radius / 2.0;
  std::vector<double> weights;  // weights[k + radius] for k = -radius ... radius
  for (int k = -radius; k <= radius; ++k) weights.push_back(std::exp(-double(k * k) / (2 * sigma * sigma)));

  std::vector<Point> out = points;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    // The window shrinks symmetrically near the ends.
    const int h = int(std::min({i, n - 1 - i, std::size_t(radius)}));
    // Sums from the input, not from points already smoothed. Dividing by the weights actually used
    // makes up for a shortened window.
    Point sum;
    double total = 0;
    for (int k = -h; k <= h; ++k) {
      const double w = weights[std::size_t(k + radius)];
      sum = sum + points[std::size_t(std::ptrdiff_t(i) + k)] * w;
      total += w;
    }
    out[i] = sum * (1 / total);
  }
  return out;
}

// Douglas-Peucker with a stack of ranges in place of recursion: the point farthest from a range's
// chord is kept and splits the range, until none lies beyond epsilon. The flags preserve the input
// order whatever order the ranges are handled in.
std::vector<Point> simplify(const std::vector<Point>& points, double epsilon) {
  const std::size_t n = points.size();
  if (n < 3) return points;
  std::vector<bool> keep(n, false);
  keep.front() = keep.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, n - 1}};
  while (!ranges.empty()) {
    const auto [a, b] = ranges.back();
    ranges.pop_back();
    if (b - a < 2) continue;
    std::size_t farthest = a + 1;
    double largest = points[farthest].distanceToSegment(points[a], points[b]);
    for (std::size_t i = a + 2; i < b; ++i) {
      const double d = points[i].distanceToSegment(points[a], points[b]);
      if (d > largest) {
        largest = d;
        farthest = i;
      }
    }
    if (largest > epsilon) {
      keep[farthest] = true;
      ranges.emplace_back(a, farthest);
      ranges.emplace_back(farthest, b);
    }
  }
  std::vector<Point> out;
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) out.push_back(points[i]);
  return out;
}

// Catmull-Rom curve through the input points. A gap of 5 with step 2 is cut into 3 pieces, adding
// points at t = 1/3 and 2/3 before p2; coinciding points add only p2.
std::vector<Point> catmullRom(const std::vector<Point>& points, double step) {
  const std::size_t n = points.size();
  if (n < 3 || !(step > 0)) return points;
  std::vector<Point> out{points.front()};
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // The ends are padded by repeating the first and last point.
    const Point p0 = points[i == 0 ? 0 : i - 1], p1 = points[i], p2 = points[i + 1];
    const Point p3 = points[std::min(i + 2, n - 1)];
    const int count = std::max(int(std::ceil(p2.distance(p1) / step)), 1);
    for (int j = 1; j < count; ++j) {
      const double t = double(j) / count;
      // This sum is twice the curve point, hence the halving below.
      const Point c = p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * (t * t) +
                      (p1 * 3 - p0 - p2 * 3 + p3) * (t * t * t);
      out.push_back(c * 0.5);
    }
    // The curve meets every input point; take it exactly rather than through rounding.
    out.push_back(p2);
  }
  return out;
}

// Unsigned, from 0 to pi, and 0 when an arm has no length. The clamp matters because rounding can
// push the cosine just past 1, where acos gives NaN.
double angle(Point at, Point from, Point to) {
  const Point u = from - at, v = to - at;
  const double lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
  if (lu == 0 || lv == 0) return 0;
  return std::acos(std::clamp((u.x * v.x + u.y * v.y) / (lu * lv), -1.0, 1.0));
}

// Even spacing comes first because smooth() counts its window in points, not in distance.
// Simplifying then leaves few nodes for the final curve to pass through.
std::vector<Point> refit(const std::vector<Point>& points, double scale) {
  if (points.size() < 3) return points;
  std::vector<Point> r = resample(points, 1.5 * scale);
  if (r.size() < 4) return r;
  return catmullRom(simplify(smooth(r, 5), 0.35 * scale), 1.2 * scale);
}

std::optional<Shape> recognize(const std::vector<Point>& points, bool relaxed, double scale) {
  const double s = scale;
  const Thresholds& k = relaxed ? relaxedThresholds : strictThresholds;
  if (points.size() < 4) return std::nullopt;

  const std::vector<Point> r = resample(points, 1.5 * s);
  const std::vector<Point> a = smooth(r, 6);  // heavily smoothed
  const std::vector<Point> b = smooth(r, 2);  // lightly smoothed
  // Measured on the heavily smoothed points, since jitter would lengthen the path and make a line
  // look less straight. The qualifier is needed because the variable hides the function.
  const double length = SmartInk::length(a);
  const Rect box = boundingBox(b);
  if (length <= 24 * s || std::max(box.width(), box.height()) <= 16 * s) return std::nullopt;

  const Point first = b.front(), last = b.back();
  const double chord = last.distance(first);
  // Under strict limits at scale 1, a chord of 100 makes a line if the path is shorter than about
  // 107.5 and strays less than 4.5 from the chord.
  double deviation = 0;
  for (const Point& q : a) deviation = std::max(deviation, q.distanceToSegment(first, last));
  if (chord / length > k.lineStraightness &&
      deviation < std::max(k.lineDeviation * s, k.lineDeviationRatio * chord) &&
      chord > k.lineMinimumChord * s)
    return Line{first, last};

  // A stroke of length 400 at scale 1 is simplified to within 14 and, under strict limits, counts
  // as closed when its ends are less than 48 apart.
  const std::vector<Point> p = simplify(b, std::max(4 * s, 0.035 * length));
  if (chord < std::max(14 * s, k.closingGapRatio * length))
    return recognizeClosed(p, a, b, box, length, k, s);
  return recognizeOpen(p, a, length, k, s);
}

Annotation finish(const Annotation& annotation, bool relaxed, double scale) {
  Annotation out = annotation;
  // Start becomes the top-left and end the bottom-right corner, whichever way the stroke ran.
  const auto becomeBox = [&](Annotation::Kind kind, const Rect& box) {
    out.kind = kind;
    out.start = {box.minX(), box.minY()};
    out.end = {box.maxX(), box.maxY()};
    out.points.clear();
    out.filled = false;
  };
  const std::optional<Shape> shape = recognize(annotation.points, relaxed, scale);
  // No shape found: the annotation keeps its kind, and its ends follow the refitted points.
  if (!shape) {
    out.points = refit(annotation.points, scale);
    out.smart = true;
    if (!out.points.empty()) {
      out.start = out.points.front();
      out.end = out.points.back();
    }
    return out;
  }
  std::visit(Overloaded{
                 [&](const Line& line) {
                   out.kind = Annotation::Kind::line;
                   out.start = line.start;
                   out.end = line.end;
                   out.points.clear();
                 },
                 [&](const Arrow& arrow) {
                   out.kind = Annotation::Kind::arrow;
                   out.start = arrow.tail;
                   out.end = arrow.tip;
                   out.points.clear();
                 },
                 [&](const Ellipse& ellipse) { becomeBox(Annotation::Kind::ellipse, ellipse.box); },
                 [&](const Rectangle& rectangle) { becomeBox(Annotation::Kind::rectangle, rectangle.rect); },
                 [&](const Check& check) {
                   // A check mark keeps the annotation's kind and is stored as a curve through its
                   // three vertices.
                   out.points = catmullRom(check.points, 2 * scale);
                   out.smart = true;
                 },
             },
             *shape);
  return out;
}

// Paints each segment as a line of its own, with a width set by the position of its midpoint along
// the stroke.
void drawTapered(const std::vector<Point>& points, double width, const RGBA& color, QPainter& painter) {
  if (points.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor qColor = color.qColor();
  painter.setBrush(qColor);
  // Qt strokes nothing for a zero-length line, where a round cap is a dot of the line's width.
  const auto dot = [&](Point centre, double diameter) {
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre.toQPointF(), diameter / 2, diameter / 2);
  };
  if (points.size() == 1) {
    dot(points.front(), width);
  } else {
    QPen pen(qColor, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const double total = length(points);
    // The cap of 0.3 of the length leaves at least 40 % of the stroke outside both tapers.
    const double taper = std::min(5 * width, 0.3 * total);
    double walked = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const double d = points[i].distance(points[i + 1]);
      const double middle = walked + d / 2;
      // With width 4 and total 100 the taper is 20; a midpoint 5 from an end gives f = 0.25 and a
      // width of about 2.14. A taper of 0, as when all points coincide, must not be divided by.
      const double f = taper <= 0 ? 1 : std::min({middle / taper, (total - middle) / taper, 1.0});
      walked += d;
      // Both ends narrow to 45 % of the width along a smoothstep over the taper length.
      const double segmentWidth = std::max(width * (0.45 + 0.55 * f * f * (3 - 2 * f)), 0.5);
      if (d == 0) {
        dot(points[i], segmentWidth);
        continue;
      }
      pen.setWidthF(segmentWidth);
      // Set anew for each segment, as the width changes and dot() switches the pen off.
      painter.setPen(pen);
      painter.drawLine(QLineF(points[i].toQPointF(), points[i + 1].toQPointF()));
    }
  }
  painter.restore();
}

}  // namespace tovi::SmartInk
