// The test-video writer as later tests use it: a demonstration-sized clip (1280 x 720, a
// moving card with a caption over a gradient) and a small one (320 x 240), each 2 s at
// 30 fps with the tone, and inspect() of the result. Frames per second of wall time are
// printed; on a 2-core CI machine the tests' clips should stay small.
#include "ToviKit/Video/SyntheticVideo.h"

#include <benchmark/benchmark.h>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using tovi::Size;

void scene(QPainter& p, int index, Size size) {
  QLinearGradient sky(0, 0, 0, size.height);
  sky.setColorAt(0, QColor(40, 70, 140));
  sky.setColorAt(1, QColor(200, 90, 120));
  p.fillRect(QRectF(0, 0, size.width, size.height), sky);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card(40 + index * size.width / 80, size.height / 3, size.width / 3, size.height / 4);
  p.setBrush(QColor(246, 246, 246));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(card, 16, 16);
  QFont font("DejaVu Sans");
  font.setPixelSize(int(size.height / 18));
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(card, Qt::AlignCenter, QStringLiteral("Frame %1").arg(index));
}

void BM_Write(benchmark::State& state) {
  const Size size{double(state.range(0)), double(state.range(1))};
  constexpr int kFps = 30;
  constexpr double kSeconds = 2;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("clip.mp4"));
  for (auto _ : state) {
    const auto written = tovi::SyntheticVideo::write(path, size, kFps, kSeconds, true, scene).result();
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
  if (!tovi::SyntheticVideo::write(path, {1280, 720}, 30, 2, true, scene).result()) std::abort();
  for (auto _ : state) {
    const auto facts = tovi::SyntheticVideo::inspect(path).result();
    if (!facts) state.SkipWithError(qPrintable(facts.error().text));
  }
}
BENCHMARK(BM_Inspect)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
