// Framing a Retina-sized capture on its backdrop, next to a plain copy of the image.
#include "ToviKit/Model/BackgroundStyle.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QImage capture() {
  QImage image(2880, 1800, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < image.height(); y += 40) painter.fillRect(0, y, image.width(), 20, QColor(40, 90, 200));
  return image;
}

void BM_CopyImage(benchmark::State& state) {
  const QImage image = capture();
  for (auto _ : state) {
    QImage copy = image.copy();
    benchmark::DoNotOptimize(copy.bits());
  }
}
BENCHMARK(BM_CopyImage)->Unit(benchmark::kMillisecond);

void BM_ComposeDuskWithShadow(benchmark::State& state) {
  const QImage image = capture();
  const tovi::BackgroundStyle style{tovi::BackgroundStyle::Preset::dusk, 0.06, 10, true,
                                    tovi::BackgroundStyle::Aspect::automatic};
  for (auto _ : state) benchmark::DoNotOptimize(style.compose(image, 2));
}
BENCHMARK(BM_ComposeDuskWithShadow)->Unit(benchmark::kMillisecond);

}  // namespace
