// How much the sensitive scan adds to reading a text-dense 2880x1800 (Retina) screen with
// an e-mail address or an IBAN on every sixth line: the scan next to
// TextRecognizer::recognize of the same image (as the program calls it, and with the
// scan's own settings), the scan's own work on lines already read, and a scan of pixels
// already read with the scan's settings.
#include "ToviKit/Text/OcrReadings.h"
#include "ToviKit/Text/SensitiveScanner.h"
#include "ToviKit/Text/TextRecognizer.h"

#include "DenseScreen.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tovi;

const QImage& screen() {
  static const QImage image = bench::denseScreen({1440, 900}, 2, 6);
  return image;
}

// Runs `read` on pixels no earlier reading saw, so nothing is reused.
template <typename Read>
void readFresh(benchmark::State& state, Read read) {
  QImage image = screen().copy();
  for (auto _ : state) {
    bench::markUnread(image);
    if (!read(image)) state.SkipWithError("recognition failed");
  }
}

void BM_Recognize(benchmark::State& state) {
  std::size_t lines = 0;
  readFresh(state, [&](const QImage& image) {
    const auto outcome = TextRecognizer::recognizeSynchronously(image, false, {}, true);
    if (outcome) lines = outcome->lines.size();
    return bool(outcome);
  });
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_Recognize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Without dictionaries or barcodes: the engine work the scan does.
void BM_RecognizeWithTheScansSettings(benchmark::State& state) {
  readFresh(state, [](const QImage& image) {
    return bool(TextRecognizer::recognizeSynchronously(image, true, {}, false));
  });
}
BENCHMARK(BM_RecognizeWithTheScansSettings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_Scan(benchmark::State& state) {
  std::size_t findings = 0;
  readFresh(state, [&](const QImage& image) {
    const auto outcome = SensitiveScanner::scanSynchronously(image);
    if (outcome) findings = outcome->size();
    return bool(outcome);
  });
  state.counters["findings"] = double(findings);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// What the scanner adds to the reading: detection and boxes over the lines read.
void BM_FindingsOfLinesRead(benchmark::State& state) {
  const auto reading = OcrReadings::read(screen(), SensitiveScanner::settings(), false);
  if (!reading) {
    state.SkipWithError("recognition failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(SensitiveScanner::findings(reading->lines));
  state.counters["lines"] = double(reading->lines.size());
}
BENCHMARK(BM_FindingsOfLinesRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pixels were read with the scan's settings by another reader first.
void BM_ScanOfPixelsAlreadyRead(benchmark::State& state) {
  if (!TextRecognizer::recognizeSynchronously(screen(), true, {}, false)) {
    state.SkipWithError("recognition failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(SensitiveScanner::scanSynchronously(screen()));
}
BENCHMARK(BM_ScanOfPixelsAlreadyRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
