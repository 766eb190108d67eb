// The test-video writer as later tests use it: a demonstration-sized clip (1280 x 720, a
// moving card with a caption over a gradient) and a small one (320 x 240), each 2 s at
// 30 fps with the tone, and inspect() of the result. Frames per second of wall time are
// printed; on a 2-core CI machine the tests' clips should stay small.
#include "ToviKit/Video/SyntheticVideo.h"

#include "VideoScene.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using tovi::Size;

void BM_Write(benchmark::State& state) {
  const Size size{double(state.range(0)), double(state.range(1))};
  constexpr int kFps = 30;
  constexpr double kSeconds = 2;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("clip.mp4"));
  for (auto _ : state) {
    const auto written = tovi::SyntheticVideo::write(path, size, kFps, kSeconds, true, bench::videoScene).result();
    if (!written) state.SkipWithError(qPrintable(written.error().text));
  }
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()) * kFps * kSeconds, benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_Write)->Args({1280, 720})->Args({320, 240})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Inspect(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("clip.mp4"));
  if (!tovi::SyntheticVideo::write(path, {1280, 720}, 30, 2, true, bench::videoScene).result()) std::abort();
  for (auto _ : state) {
    const auto facts = tovi::SyntheticVideo::inspect(path).result();
    if (!facts) state.SkipWithError(qPrintable(facts.error().text));
  }
}
BENCHMARK(BM_Inspect)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
