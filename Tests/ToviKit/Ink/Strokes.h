#pragma once

#include "Support/ModelPrinters.h"
#include "ToviKit/Ink/SmartInk.h"

#include <ostream>
#include <vector>

// Synthetic pen strokes for the smart-ink tests, and readable points and shapes in
// failure messages.
namespace tovi {

namespace SmartInk {
void PrintTo(const Line& s, std::ostream* os);
void PrintTo(const Arrow& s, std::ostream* os);
void PrintTo(const Ellipse& s, std::ostream* os);
void PrintTo(const Rectangle& s, std::ostream* os);
void PrintTo(const Check& s, std::ostream* os);
}  // namespace SmartInk

namespace Strokes {

// The polyline through `vertices`, with a point about every `step` pixels along it, as a
// pen reports a steady drag.
std::vector<Point> traced(const std::vector<Point>& vertices, double step = 1);
// Every point nudged by up to `amplitude` pixels in a fixed, irregular pattern: a hand's
// tremor that repeats from run to run.
std::vector<Point> wobbled(std::vector<Point> points, double amplitude);
// Turned by `degrees` (clockwise on screen) around `centre`.
std::vector<Point> rotated(std::vector<Point> points, double degrees, Point centre);
// Every coordinate times k: the same gesture on a screen of scale k.
std::vector<Point> scaled(std::vector<Point> points, double k);
// An elliptical arc around `centre` from `fromDegrees` over `sweepDegrees`, one point per
// degree.
std::vector<Point> oval(Point centre, double rx, double ry, double fromDegrees, double sweepDegrees);

}  // namespace Strokes
}  // namespace tovi
