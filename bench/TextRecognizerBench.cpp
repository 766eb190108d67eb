// How long reading a text-dense 1920x1080 screen takes, next to the tesseract
// command-line tool on the same pixels in the same run (English, whole-page layout, 72
// dots per inch, as the recogniser reads), how many of the tool's words it reads the same,
// and how long reading the same pixels again takes.
//
// The recogniser keeps its engine loaded from one reading to the next; a tool started for
// each reading loads its models every time. So the tool reads a list of pictures in one
// process, as often as the recogniser reads, each picture with new pixels: what one more
// picture costs it (a list of three against a list of one, over two) is the same work as a
// reading of ours, and the ratio is taken against that. The first-reading figures (a fresh
// process of the tool for one picture) are printed beside it. The tool runs with one
// OpenMP thread, as the library does in process, the recogniser reads text only (no
// barcodes), and the two run in turns.
#include "ToviKit/Text/TextRecognizer.h"

#include "DenseScreen.h"
#include "LoadAverage.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <optional>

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

// The tool on the pictures `files` in one process, with one OpenMP thread: its seconds,
// none when it failed. Its text goes to `output`.txt.
std::optional<double> readWithTool(const QString& tool, const QStringList& files, const QString& output) {
  const QString list = fixture().dir.filePath(QStringLiteral("list.txt"));
  QFile listFile(list);
  if (!listFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) return std::nullopt;
  listFile.write((files.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  listFile.close();
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
  process.setProcessEnvironment(environment);
  QElapsedTimer clock;
  clock.start();
  process.start(tool, {list, output, QStringLiteral("-l"), QStringLiteral("eng"), QStringLiteral("--psm"),
                       QStringLiteral("3"), QStringLiteral("--dpi"), QStringLiteral("72")});
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
  return double(clock.nsecsElapsed()) / 1e9;
}

// The screen with new pixels, saved as a picture of its own for the tool.
QString unreadCopy(QImage& image, int index) {
  bench::markUnread(image);
  const QString file = fixture().dir.filePath(QStringLiteral("screen-%1.png").arg(index));
  image.save(file);
  return file;
}

// Every reading sees new pixels, so none is reused. The application keeps its engine warm
// on its worker: this thread's is started first.
void BM_RecognizeBesideCommandLine(benchmark::State& state) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
  if (tool.isEmpty()) return state.SkipWithError("the tesseract command-line tool is not installed");
  recognizeSynchronously(fixture().image.copy(0, 0, 600, 120), false, english, false);
  QImage image = fixture().image.copy();
  const QString output = fixture().dir.filePath(QStringLiteral("cli"));
  std::size_t lines = 0;
  double ours = 0, toolOne = 0, toolThree = 0;
  int pictures = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    bench::markUnread(image);
    // Text only: the tool reads no barcodes.
    const auto outcome = recognizeSynchronously(image, false, english, false);
    ours += double(clock.nsecsElapsed()) / 1e9;
    if (!outcome) return state.SkipWithError("recognition failed");
    lines = outcome->lines.size();
    const std::optional<double> one = readWithTool(tool, {unreadCopy(image, pictures++)}, output);
    const std::optional<double> three = readWithTool(
        tool, {unreadCopy(image, pictures++), unreadCopy(image, pictures++), unreadCopy(image, pictures++)},
        output);
    if (!one || !three) return state.SkipWithError("the tesseract command-line tool failed");
    toolOne += *one;
    toolThree += *three;
  }
  const double runs = double(state.iterations());
  const double oursSeconds = ours / runs;
  const double toolWarm = (toolThree - toolOne) / 2 / runs;
  const double toolFresh = toolOne / runs;
  QStringList words;
  if (const auto outcome = recognizeSynchronously(fixture().image, false, english, false))
    for (const auto& line : outcome->lines) words << wordsOf(line.text);
  QStringList toolWords;
  if (readWithTool(tool, {fixture().file}, output)) {
    QFile text(output + QStringLiteral(".txt"));
    if (text.open(QIODevice::ReadOnly)) toolWords = wordsOf(QString::fromUtf8(text.readAll()));
  }
  state.counters["lines"] = double(lines);
  state.counters["same_words_as_cli"] = sameWords(words, toolWords);
  state.counters["ours_ms"] = oursSeconds * 1000;
  state.counters["cli_next_picture_ms"] = toolWarm * 1000;
  state.counters["cli_fresh_process_ms"] = toolFresh * 1000;
  if (toolWarm > 0) state.counters["ratio_to_cli"] = oursSeconds / toolWarm;
  state.counters["ratio_to_cli_fresh_process"] = oursSeconds / toolFresh;
  bench::countLoad(state);
}
BENCHMARK(BM_RecognizeBesideCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RecognizeSameImageAgain(benchmark::State& state) {
  const QImage image = fixture().image;
  if (!recognizeSynchronously(image, false, english, true)) state.SkipWithError("recognition failed");
  for (auto _ : state) {
    benchmark::DoNotOptimize(recognizeSynchronously(image, false, english, true));
  }
}
BENCHMARK(BM_RecognizeSameImageAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
