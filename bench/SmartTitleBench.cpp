// What a smart title costs on a text-dense 2880x1800 screen with a heading: the whole
// title beside the recognition it starts with, and the title's own work on lines already
// read.
#include "ToviKit/Naming/SmartTitle.h"

#include "DenseScreen.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>

namespace {

using namespace tovi;

// The dense screen at two pixels a point, its main column opening with a heading.
QImage screenWithHeading() {
  QImage image = bench::denseScreen({1440, 900}, 2);
  QPainter painter(&image);
  painter.scale(2, 2);
  painter.fillRect(300, 0, 1140, 110, QColor(250, 250, 250));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(40);
  painter.setFont(font);
  painter.setPen(QColor(30, 30, 30));
  painter.drawText(310, 80, QStringLiteral("Quarterly report"));
  return image;
}

QImage& screen() {
  static QImage image = screenWithHeading();
  return image;
}

double recognizeSeconds = 0;

// Every reading sees new pixels, so none is reused.
void BM_Recognize(benchmark::State& state) {
  QElapsedTimer total;
  total.start();
  for (auto _ : state) {
    bench::markUnread(screen());
    if (!TextRecognizer::recognizeSynchronously(screen(), false, {}, false))
      state.SkipWithError("recognition failed");
  }
  recognizeSeconds = double(total.nsecsElapsed()) / 1e9 / double(state.iterations());
}
BENCHMARK(BM_Recognize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Title(benchmark::State& state) {
  QElapsedTimer total;
  total.start();
  for (auto _ : state) {
    bench::markUnread(screen());
    const std::optional<QString> title = SmartTitle::titleNow(
        screen(), QStringLiteral("Spreadsheet"), std::nullopt, true, SmartTitle::platformEngines());
    if (title != QStringLiteral("Quarterly report")) state.SkipWithError("the heading was not the title");
  }
  const double seconds = double(total.nsecsElapsed()) / 1e9 / double(state.iterations());
  state.counters["recognize_ms"] = recognizeSeconds * 1000;
  if (recognizeSeconds > 0) state.counters["beyond_recognition_ms"] = (seconds - recognizeSeconds) * 1000;
}
BENCHMARK(BM_Title)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The title's own work: signals, the strong heading and the heuristic on lines already read.
void BM_TitleOnRecognisedLines(benchmark::State& state) {
  const auto recognised = TextRecognizer::recognizeSynchronously(screen(), false, {}, false);
  if (!recognised) {
    state.SkipWithError("recognition failed");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(SmartTitle::titleNow(screen(), QStringLiteral("Spreadsheet"), recognised->lines,
                                                  true, SmartTitle::platformEngines()));
  }
  state.counters["lines"] = double(recognised->lines.size());
}
BENCHMARK(BM_TitleOnRecognisedLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
