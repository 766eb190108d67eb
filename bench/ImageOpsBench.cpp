// Redaction speed on a 5K capture at 2x (sigma and block 9 x 2), each beside a memcpy of
// the same number of bytes between two buffers already in memory: x_memcpy is the
// operation's time over the copy's, measured in the same iterations. Each operation runs
// into a fresh image (what a first use costs, page faults included) and into an image it
// is given again every time (what a reused buffer costs).
#include "ToviKit/Imaging/ImageOps.h"

#include <benchmark/benchmark.h>
#include <QImage>

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 5120;
constexpr int kHeight = 2880;
constexpr std::size_t kBytes = std::size_t(kWidth) * kHeight * 4;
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

using Into = bool (*)(const QImage&, double, QImage&);

// Times `operation` and, in every iteration, a memcpy of the capture's bytes beside it.
void compareWithMemcpy(benchmark::State& state, Into operation, double strength, bool reused) {
  std::vector<char> from(kBytes, 1);
  std::vector<char> to(kBytes, 0);
  QImage target;
  if (reused && !operation(capture(), strength, target)) state.SkipWithError("the operation failed");
  double copySeconds = 0;
  double operationSeconds = 0;
  for (auto _ : state) {
    copySeconds += secondsOf([&] {
      std::memcpy(to.data(), from.data(), kBytes);
      benchmark::ClobberMemory();
    });
    if (!reused) target = QImage();
    const double seconds = secondsOf([&] {
      if (!operation(capture(), strength, target)) state.SkipWithError("the operation failed");
    });
    operationSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["memcpy_ms"] = 1000 * copySeconds / double(state.iterations());
  state.counters["x_memcpy"] = operationSeconds / copySeconds;
}

void BM_Blur(benchmark::State& state) { compareWithMemcpy(state, &tovi::ImageOps::blur, kSigma, false); }
void BM_BlurReused(benchmark::State& state) { compareWithMemcpy(state, &tovi::ImageOps::blur, kSigma, true); }
void BM_Pixelate(benchmark::State& state) {
  compareWithMemcpy(state, &tovi::ImageOps::pixelate, kBlock, false);
}
void BM_PixelateReused(benchmark::State& state) {
  compareWithMemcpy(state, &tovi::ImageOps::pixelate, kBlock, true);
}

BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BlurReused)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Pixelate)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PixelateReused)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
