// Redaction speed on a 5K capture at 2x (sigma and block 9 x 2), each beside a plain copy
// of the same image: x_copy is the operation's time over the copy's, measured in the same
// iterations.
#include "ToviKit/Imaging/ImageOps.h"

#include <benchmark/benchmark.h>
#include <QImage>

#include <chrono>
#include <functional>

namespace {

constexpr int kWidth = 5120;
constexpr int kHeight = 2880;
constexpr double kSigma = 18;
constexpr double kBlock = 18;

const QImage& capture() {
  static const QImage image = [] {
    QImage made(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<QRgb*>(made.scanLine(y));
      for (int x = 0; x < kWidth; ++x) row[x] = qRgb((x * 7 + y) & 0xff, (x ^ y) & 0xff, (x * y / 64) & 0xff);
    }
    return made;
  }();
  return image;
}

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Copy(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(capture().copy());
}

// Times `operation` and, in every iteration, a copy of the same image beside it.
void compareWithCopy(benchmark::State& state,
                     const std::function<std::optional<QImage>(const QImage&)>& operation) {
  const QImage& image = capture();
  double copySeconds = 0;
  double operationSeconds = 0;
  for (auto _ : state) {
    copySeconds += secondsOf([&] { benchmark::DoNotOptimize(image.copy()); });
    const double seconds = secondsOf([&] {
      if (!operation(image)) state.SkipWithError("the operation failed");
    });
    operationSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["copy_ms"] = 1000 * copySeconds / double(state.iterations());
  state.counters["x_copy"] = operationSeconds / copySeconds;
}

void BM_Blur(benchmark::State& state) {
  compareWithCopy(state, [](const QImage& image) { return tovi::ImageOps::blurred(image, kSigma); });
}

void BM_Pixelate(benchmark::State& state) {
  compareWithCopy(state, [](const QImage& image) { return tovi::ImageOps::pixelated(image, kBlock); });
}

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Pixelate)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
