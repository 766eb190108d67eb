#pragma once

#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/RGBA.h"
#include "ToviKit/Model/Rect.h"

#include <optional>
#include <variant>
#include <vector>

class QPainter;

// The geometry of the smart pen: polyline helpers, the recogniser that turns a rough
// stroke into a clean shape, the refitting of strokes that are no shape, and tapered
// drawing. Points are image pixels, top-left origin; lengths scale with `scale`.
namespace tovi::SmartInk {

struct Line {
  Point start;
  Point end;
  friend bool operator==(const Line&, const Line&) = default;
};

struct Arrow {
  Point tail;
  Point tip;
  friend bool operator==(const Arrow&, const Arrow&) = default;
};

struct Ellipse {
  Rect box;  // the ellipse's bounding box
  friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

struct Rectangle {
  Rect rect;
  friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

struct Check {
  std::vector<Point> points;  // start, bottom vertex, end
  friend bool operator==(const Check&, const Check&) = default;
};

// A recognised shape.
using Shape = std::variant<Line, Arrow, Ellipse, Rectangle, Check>;

// Total length of the polyline; 0 for fewer than two points.
double length(const std::vector<Point>& points);
// Points `spacing` apart along the polyline, from its first point to (about) its last.
// Fewer than two points or a spacing that is not positive: the input.
std::vector<Point> resample(const std::vector<Point>& points, double spacing);
// Gaussian smoothing over `radius` neighbours each side, keeping both ends. Fewer than
// three points or a radius below 1: the input.
std::vector<Point> smooth(const std::vector<Point>& points, int radius);
// The vertices Ramer-Douglas-Peucker keeps at tolerance `epsilon`, in input order.
std::vector<Point> simplify(const std::vector<Point>& points, double epsilon);
// A Catmull-Rom curve through every point, sampled about `step` apart. Fewer than three
// points or a step that is not positive: the input.
std::vector<Point> catmullRom(const std::vector<Point>& points, double step);
// The angle in radians between from - at and to - at; 0 when either has zero length.
double angle(Point at, Point from, Point to);

// A smoothed, simplified and re-splined copy of a stroke.
std::vector<Point> refit(const std::vector<Point>& points, double scale);
// The shape a raw pen stroke was meant to be, if any. Relaxed thresholds accept rougher
// strokes (they are used while the pen is held still).
std::optional<Shape> recognize(const std::vector<Point>& points, bool relaxed, double scale);
// A pen annotation turned into the shape it was meant to be, or kept a pen stroke that is
// refitted and marked smart.
Annotation finish(const Annotation& annotation, bool relaxed, double scale);

// Strokes the polyline in `color`, narrowing towards both ends; one point is a dot of
// diameter `width`. The painter's state is left as it was.
void drawTapered(const std::vector<Point>& points, double width, const RGBA& color, QPainter& painter);

}  // namespace tovi::SmartInk
