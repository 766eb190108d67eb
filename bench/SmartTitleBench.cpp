// What a smart title costs on a text-dense 2880x1800 screen with a heading: the whole
// title beside the recognition it starts with, and the title's own work on lines already
// read. The text engine is started before anything is timed (a title in the application
// finds it warm, and its start alone takes longer than a title's own work), and the title
// and the recognition run in turns, so that both see the same load: what the title costs
// beyond its recognition is the difference of the two means.
#include "ToviKit/Naming/SmartTitle.h"

#include "DenseScreen.h"
#include "LoadAverage.h"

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

// Every reading sees new pixels, so none is reused.
void BM_TitleBesideRecognition(benchmark::State& state) {
  bench::markUnread(screen());
  if (!TextRecognizer::recognizeSynchronously(screen(), false, {}, false))
    return state.SkipWithError("recognition failed");
  double recognizing = 0, titling = 0;
  bool recognitionFirst = true;
  QElapsedTimer clock;
  const auto recognize = [&] {
    bench::markUnread(screen());
    clock.start();
    if (!TextRecognizer::recognizeSynchronously(screen(), false, {}, false))
      state.SkipWithError("recognition failed");
    recognizing += double(clock.nsecsElapsed()) / 1e9;
  };
  const auto title = [&] {
    bench::markUnread(screen());
    clock.start();
    const std::optional<QString> made = SmartTitle::titleNow(
        screen(), QStringLiteral("Spreadsheet"), std::nullopt, true, SmartTitle::platformEngines());
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    titling += seconds;
    if (made != QStringLiteral("Quarterly report")) state.SkipWithError("the heading was not the title");
    return seconds;
  };
  for (auto _ : state) {
    if (recognitionFirst) {
      recognize();
      state.SetIterationTime(title());
    } else {
      state.SetIterationTime(title());
      recognize();
    }
    recognitionFirst = !recognitionFirst;
  }
  const double runs = double(state.iterations());
  state.counters["title_ms"] = titling / runs * 1000;
  state.counters["recognize_ms"] = recognizing / runs * 1000;
  state.counters["beyond_recognition_ms"] = (titling - recognizing) / runs * 1000;
  bench::countLoad(state);
}
BENCHMARK(BM_TitleBesideRecognition)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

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
