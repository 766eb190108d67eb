// How long reading a text-dense 1920x1080 screen takes, next to the tesseract
// command-line tool on the same image file in the same run, and how long reading
// the same pixels again takes.
#include "ToviKit/Text/TextRecognizer.h"

#include "DenseScreen.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using tovi::TextRecognizer::recognizeSynchronously;

struct Fixture {
  QTemporaryDir dir;
  QImage image = bench::denseScreen({1920, 1080}, 1);
  QString file = dir.filePath(QStringLiteral("screen.png"));
  Fixture() { image.save(file); }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

double cliSeconds = 0;
double cliOneThreadSeconds = 0;

// The tool as installed, and with its OpenMP threads limited to one (what the
// library does in process).
void runCommandLine(benchmark::State& state, bool oneThread, double* seconds) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
  if (tool.isEmpty()) {
    state.SkipWithError("the tesseract command-line tool is not installed");
    return;
  }
  const QString output = fixture().dir.filePath(QStringLiteral("cli"));
  QElapsedTimer total;
  total.start();
  for (auto _ : state) {
    QProcess process;
    if (oneThread) {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
      process.setProcessEnvironment(environment);
    }
    process.start(tool, {fixture().file, output});
    process.waitForFinished(-1);
    if (process.exitCode() != 0) state.SkipWithError("the tesseract command-line tool failed");
  }
  *seconds = double(total.nsecsElapsed()) / 1e9 / double(state.iterations());
}

void BM_TesseractCommandLine(benchmark::State& state) { runCommandLine(state, false, &cliSeconds); }
BENCHMARK(BM_TesseractCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TesseractCommandLineOneThread(benchmark::State& state) {
  runCommandLine(state, true, &cliOneThreadSeconds);
}
BENCHMARK(BM_TesseractCommandLineOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Every reading sees new pixels, so none is reused.
void BM_Recognize(benchmark::State& state) {
  QImage image = fixture().image.copy();
  std::size_t lines = 0;
  QElapsedTimer total;
  total.start();
  for (auto _ : state) {
    bench::markUnread(image);
    const auto outcome = recognizeSynchronously(image, false, {}, true);
    if (!outcome)
      state.SkipWithError("recognition failed");
    else
      lines = outcome->lines.size();
  }
  const double seconds = double(total.nsecsElapsed()) / 1e9 / double(state.iterations());
  state.counters["lines"] = double(lines);
  state.counters["cli_ms"] = cliSeconds * 1000;
  state.counters["cli_1thread_ms"] = cliOneThreadSeconds * 1000;
  if (cliSeconds > 0) state.counters["ratio_to_cli"] = seconds / cliSeconds;
  if (cliOneThreadSeconds > 0) state.counters["ratio_to_cli_1thread"] = seconds / cliOneThreadSeconds;
}
BENCHMARK(BM_Recognize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RecognizeSameImageAgain(benchmark::State& state) {
  const QImage image = fixture().image;
  if (!recognizeSynchronously(image, false, {}, true)) state.SkipWithError("recognition failed");
  for (auto _ : state) {
    benchmark::DoNotOptimize(recognizeSynchronously(image, false, {}, true));
  }
}
BENCHMARK(BM_RecognizeSameImageAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
