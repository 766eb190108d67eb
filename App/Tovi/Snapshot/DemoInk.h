#pragma once

#include "ToviKit/Annotation/Annotation.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tovi {

// Pen strokes that look drawn by a hand, for the snapshot mode's smart-pen scenes: ideal
// paths sampled at 120 points a second with an uneven speed, a slow wobble and a little
// jitter, all from a seeded generator of its own, so every run and every machine draws the
// same strokes. Paths are in points of the demo mail picture, top-left origin.
//
//   const std::vector<Annotation> ink = DemoInk::strokes(scale);
namespace DemoInk {

// A path from t in 0...1 to a point.
using Path = std::function<Point(double t)>;

// The six demo strokes as pen marks, in pixels of a picture of `scale` pixels per point.
std::vector<Annotation> strokes(double scale);

// One hand-drawn stroke along `path`: seconds x 120 samples (at least 8), so one point more,
// in pixels.
std::vector<Point> stroke(const Path& path, double seconds, std::uint64_t seed, double scale);

// A path along the points at even speed. One point is the path at every t; no points give
// the zero point.
Path polyline(std::vector<Point> points);

}  // namespace DemoInk

}  // namespace tovi
