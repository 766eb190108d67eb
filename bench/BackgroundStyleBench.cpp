// Framing a Retina-sized capture on its backdrop, next to a plain copy of the image.
#include "ToviKit/Model/BackgroundStyle.h"

#include "RetinaCapture.h"

#include <benchmark/benchmark.h>

namespace {

BENCHMARK(bench::BM_CopyImage)->Unit(benchmark::kMillisecond);

void BM_ComposeDuskWithShadow(benchmark::State& state) {
  const QImage image = bench::retinaCapture();
  const tovi::BackgroundStyle style{tovi::BackgroundStyle::Preset::dusk, 0.06, 10, true,
                                    tovi::BackgroundStyle::Aspect::automatic};
  for (auto _ : state) benchmark::DoNotOptimize(style.compose(image, 2));
}
BENCHMARK(BM_ComposeDuskWithShadow)->Unit(benchmark::kMillisecond);

}  // namespace
