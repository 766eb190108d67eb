// How long reading a text-dense 1920x1080 screen takes, next to the tesseract
// command-line tool on the same image file in the same run (English, whole-page layout,
// 72 dots per inch, as the recogniser reads), how many of the tool's words it reads the
// same, and how long reading the same pixels again takes.
#include "ToviKit/Text/TextRecognizer.h"

#include "DenseScreen.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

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
QStringList cliWords;
const QList<QLocale> english{QLocale(QLocale::English)};

QStringList wordsOf(const QString& text) {
  return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The share of `expected`'s words that `read` has too, each counted as often as it occurs:
// the recogniser orders lines by rows across columns, the tool by blocks.
double sameWords(const QStringList& read, const QStringList& expected) {
  if (expected.isEmpty()) return 0;
  std::map<QString, int> left;
  for (const QString& word : read) ++left[word];
  int same = 0;
  for (const QString& word : expected)
    if (left[word]-- > 0) ++same;
  return double(same) / double(expected.size());
}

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
    process.start(
        tool, {fixture().file, output, QStringLiteral("-l"), QStringLiteral("eng"), QStringLiteral("--psm"),
               QStringLiteral("3"), QStringLiteral("--dpi"), QStringLiteral("72")});
    process.waitForFinished(-1);
    if (process.exitCode() != 0) state.SkipWithError("the tesseract command-line tool failed");
  }
  *seconds = double(total.nsecsElapsed()) / 1e9 / double(state.iterations());
  QFile text(output + QStringLiteral(".txt"));
  if (text.open(QIODevice::ReadOnly)) cliWords = wordsOf(QString::fromUtf8(text.readAll()));
}

void BM_TesseractCommandLine(benchmark::State& state) { runCommandLine(state, false, &cliSeconds); }
BENCHMARK(BM_TesseractCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TesseractCommandLineOneThread(benchmark::State& state) {
  runCommandLine(state, true, &cliOneThreadSeconds);
}
BENCHMARK(BM_TesseractCommandLineOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Every reading sees new pixels, so none is reused. The application keeps its engine warm
// on its worker: this thread's is started first.
void BM_Recognize(benchmark::State& state) {
  recognizeSynchronously(fixture().image.copy(0, 0, 600, 120), false, english, false);
  QImage image = fixture().image.copy();
  std::size_t lines = 0;
  QElapsedTimer total;
  total.start();
  for (auto _ : state) {
    bench::markUnread(image);
    const auto outcome = recognizeSynchronously(image, false, english, true);
    if (!outcome)
      state.SkipWithError("recognition failed");
    else
      lines = outcome->lines.size();
  }
  const double seconds = double(total.nsecsElapsed()) / 1e9 / double(state.iterations());
  QStringList words;
  if (const auto outcome = recognizeSynchronously(fixture().image, false, english, false))
    for (const auto& line : outcome->lines) words << wordsOf(line.text);
  state.counters["lines"] = double(lines);
  state.counters["same_words_as_cli"] = sameWords(words, cliWords);
  state.counters["cli_ms"] = cliSeconds * 1000;
  state.counters["cli_1thread_ms"] = cliOneThreadSeconds * 1000;
  if (cliSeconds > 0) state.counters["ratio_to_cli"] = seconds / cliSeconds;
  if (cliOneThreadSeconds > 0) state.counters["ratio_to_cli_1thread"] = seconds / cliOneThreadSeconds;
}
BENCHMARK(BM_Recognize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RecognizeSameImageAgain(benchmark::State& state) {
  const QImage image = fixture().image;
  if (!recognizeSynchronously(image, false, english, true)) state.SkipWithError("recognition failed");
  for (auto _ : state) {
    benchmark::DoNotOptimize(recognizeSynchronously(image, false, english, true));
  }
}
BENCHMARK(BM_RecognizeSameImageAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
