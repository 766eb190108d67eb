// How long naming one capture takes, over a spread of templates.
#include "ToviKit/Settings/FileNamer.h"

#include <benchmark/benchmark.h>

namespace {

// Times building a namer from a template and asking it for one base name, cycling through five
// templates so the result is an average over them; the context and time zone are built once,
// outside the timed loop.
void BM_BaseName(benchmark::State& state) {
  const QStringList templates{
      tovi::FileNamer::defaultTemplate(), QStringLiteral("{smart} {kind} {date} at {time}"),
      QStringLiteral("{app}-{n}-{w}x{h}"), QStringLiteral("Shot {date} {time} {app} {smart} {n}"),
      QString(180, QLatin1Char('x')) + QStringLiteral(" {date}")};
  tovi::FileNamer::Context context;
  context.date = QDateTime(QDate(2031, 3, 3), QTime(14, 5, 9), Qt::UTC);
  context.appName = QStringLiteral("Notes: Work/Home");
  context.pixelSize = tovi::Size{2880, 1800};
  context.productName = QStringLiteral("Pictavo");
  context.counter = 42;
  const QTimeZone zone("Europe/Berlin");
  qsizetype i = 0;
  for (auto _ : state) {
    // Construction is timed too. With five templates, iteration 5 returns to the first.
    const tovi::FileNamer namer{templates[i++ % templates.size()]};
    benchmark::DoNotOptimize(namer.baseName(context, zone));
  }
}
BENCHMARK(BM_BaseName);

}  // namespace
