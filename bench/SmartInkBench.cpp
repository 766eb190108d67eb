// Recognising a long pen stroke of 2,000 points, as at a hold or at mouse-up: a closed oval
// (it runs every closed-shape test) and an open scribble that is no shape (every open test,
// then refitting when the stroke is finished).
#include "ToviKit/Ink/SmartInk.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int pointCount = 2000;
constexpr double scale = 2;

// Points of a hand-drawn oval, two turns' worth of small tremor included.
std::vector<tovi::Point> ovalStroke() {
  std::vector<tovi::Point> points;
  for (int i = 0; i < pointCount; ++i) {
    const double a = 6.1 * i / pointCount;
    points.push_back(
        {900 + 600 * std::cos(a) + 2 * std::sin(i * 0.9), 500 + 320 * std::sin(a) + 2 * std::cos(i * 1.7)});
  }
  return points;
}

// A wavy line across the screen that is no shape.
std::vector<tovi::Point> scribble() {
  std::vector<tovi::Point> points;
  for (int i = 0; i < pointCount; ++i)
    points.push_back({100 + i * 1.2, 500 + 150 * std::sin(i * 0.01) + 2 * std::sin(i * 0.9)});
  return points;
}

// Names what the stroke was recognised as, so a figure is never read for the wrong path.
void label(benchmark::State& state, const std::optional<tovi::SmartInk::Shape>& shape) {
  static const char* const names[] = {"line", "arrow", "ellipse", "rectangle", "check"};
  state.SetLabel(shape ? names[shape->index()] : "no shape");
}

void BM_RecognizeOval(benchmark::State& state) {
  const std::vector<tovi::Point> points = ovalStroke();
  for (auto _ : state) benchmark::DoNotOptimize(tovi::SmartInk::recognize(points, false, scale));
  label(state, tovi::SmartInk::recognize(points, false, scale));
}
BENCHMARK(BM_RecognizeOval)->Unit(benchmark::kMicrosecond);

void BM_RecognizeScribble(benchmark::State& state) {
  const std::vector<tovi::Point> points = scribble();
  for (auto _ : state) benchmark::DoNotOptimize(tovi::SmartInk::recognize(points, false, scale));
  label(state, tovi::SmartInk::recognize(points, false, scale));
}
BENCHMARK(BM_RecognizeScribble)->Unit(benchmark::kMicrosecond);

void BM_FinishScribble(benchmark::State& state) {
  tovi::Annotation pen;
  pen.kind = tovi::Annotation::Kind::pen;
  pen.points = scribble();
  for (auto _ : state) benchmark::DoNotOptimize(tovi::SmartInk::finish(pen, false, scale));
}
BENCHMARK(BM_FinishScribble)->Unit(benchmark::kMicrosecond);

}  // namespace
