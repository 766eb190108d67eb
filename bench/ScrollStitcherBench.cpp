// A scrolling capture at its largest: 60 frames of 2880 x 1800 under a fixed header
// and footer, 600 rows apart, stitched into a page of 37,200 rows. Each append should
// cost the same early and late in the capture: the first and last ten appends' means
// are printed side by side, with the time of result() after the last append.
#include "ScrollFrames.h"
#include "ToviKit/Scroll/ScrollStitcher.h"

#include <benchmark/benchmark.h>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <functional>
#include <numeric>
#include <vector>

namespace {

constexpr int kWidth = 2880;
constexpr int kHeight = 1800;
constexpr int kFrames = 60;
constexpr int kStep = 600;
constexpr int kHeader = 80;
constexpr int kFooter = 60;
constexpr int kLimit = 40000;

const std::vector<QImage>& frames() {
  static const std::vector<QImage> made = [] {
    std::vector<QImage> list;
    for (int i = 0; i < kFrames; ++i) list.push_back(scrolledFrame(kWidth, kHeight, kHeader, kFooter, i * kStep));
    return list;
  }();
  return made;
}

double millisecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double mean(const std::vector<double>& values, size_t from, size_t count) {
  return std::accumulate(values.begin() + long(from), values.begin() + long(from + count), 0.0) /
         double(count);
}

// The whole capture, appends timed one by one. With `preview`, result() is read after
// every frame, as the capture controller does, and counts as part of the append.
double capture(benchmark::State& state, bool preview, std::vector<double>& appendMs, double& resultMs) {
  const std::vector<QImage>& list = frames();
  tovi::ScrollStitcher stitcher(kLimit);
  double total = millisecondsOf([&] { stitcher.add(list[0]); });
  for (int i = 1; i < kFrames; ++i) {
    const double ms = millisecondsOf([&] {
      if (stitcher.add(list[size_t(i)]).kind != tovi::ScrollStitcher::Outcome::Kind::appended)
        state.SkipWithError("a frame was not appended");
      if (preview) benchmark::DoNotOptimize(stitcher.result());
    });
    appendMs[size_t(i - 1)] += ms;
    total += ms;
  }
  const double last = millisecondsOf([&] { benchmark::DoNotOptimize(stitcher.result()); });
  resultMs += last;
  if (stitcher.resultHeight() != kHeight + (kFrames - 1) * kStep) state.SkipWithError("wrong page height");
  return total + last;
}

// One capture per iteration, after one untimed capture: the first in a process also
// pays for the heap's first growth, which would hide how the cost follows the page.
void stitchCapture(benchmark::State& state, bool preview) {
  std::vector<double> appendMs(size_t(kFrames - 1), 0);
  double resultMs = 0;
  capture(state, preview, appendMs, resultMs);
  std::fill(appendMs.begin(), appendMs.end(), 0);
  resultMs = 0;
  for (auto _ : state) state.SetIterationTime(capture(state, preview, appendMs, resultMs) / 1000);
  const double n = double(state.iterations());
  for (double& ms : appendMs) ms /= n;
  state.counters["first10_append_ms"] = mean(appendMs, 0, 10);
  state.counters["last10_append_ms"] = mean(appendMs, appendMs.size() - 10, 10);
  state.counters["result_after_last_ms"] = resultMs / n;
  state.counters["page_rows"] = kHeight + (kFrames - 1) * kStep;
}

void BM_StitchCapture(benchmark::State& state) { stitchCapture(state, false); }
void BM_StitchCaptureWithPreview(benchmark::State& state) { stitchCapture(state, true); }

BENCHMARK(BM_StitchCapture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_StitchCaptureWithPreview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
