// How long reading a text-dense 1920x1080 screen takes, next to the tesseract
// command-line tool on the same kind of screen in the same run (English, whole-page
// layout, 72 dots per inch, as the recogniser reads), how many of the tool's words it
// reads the same, and how long reading the same pixels again takes.
#include "ToviKit/Text/TextRecognizer.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

namespace {

using tovi::TextRecognizer::recognizeSynchronously;

// A screen full of text: a sidebar of names, a main column of long lines, a status bar;
// each seed gives other words.
QImage denseScreen(quint32 seed) {
  static const QStringList words =
      QStringLiteral(
          "capture window screen region select export format quality folder history text "
          "record audio pixel scale border shadow title smart pen arrow ellipse counter "
          "blur pixelate magnifier spotlight crop background preset ocean meadow sunrise "
          "graphite paper undo redo copy share save pin thumbnail toast delay timer")
          .split(QLatin1Char(' '));
  QRandomGenerator random(seed);
  const auto sentence = [&](int count) {
    QStringList picked;
    for (int i = 0; i < count; ++i) picked << words[random.bounded(qsizetype(words.size()))];
    return picked.join(QLatin1Char(' '));
  };
  QImage image(1920, 1080, QImage::Format_RGB32);
  image.fill(QColor(250, 250, 250));
  QPainter painter(&image);
  painter.fillRect(0, 0, 280, 1080, QColor(236, 238, 242));
  painter.fillRect(0, 1050, 1920, 30, QColor(40, 44, 52));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(15);
  painter.setFont(font);
  painter.setPen(QColor(30, 30, 30));
  for (int y = 30; y < 1040; y += 22) {
    painter.drawText(16, y, sentence(2));
    painter.drawText(310, y, sentence(20));
  }
  painter.setPen(QColor(230, 230, 230));
  painter.drawText(16, 1070, sentence(6));
  return image;
}

struct Fixture {
  QTemporaryDir dir;
  QImage image = denseScreen(42);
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

// The words of a text, in reading order.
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

const QList<QLocale> english{QLocale(QLocale::English)};

// Every reading gets a screen of other words, so none is reused; the drawing is not timed.
void BM_Recognize(benchmark::State& state) {
  // The application keeps its engine warm on its worker: start this thread's first.
  recognizeSynchronously(denseScreen(7).copy(0, 0, 600, 120), false, english, false);
  quint32 seed = 1000;
  std::size_t lines = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QImage image = denseScreen(++seed);
    state.ResumeTiming();
    QElapsedTimer timer;
    timer.start();
    const auto outcome = recognizeSynchronously(image, false, english, true);
    seconds += double(timer.nsecsElapsed()) / 1e9;
    if (!outcome)
      state.SkipWithError("recognition failed");
    else
      lines = outcome->lines.size();
  }
  seconds /= double(state.iterations());
  // The tool's picture, read here the same way, for the words both read.
  const auto outcome = recognizeSynchronously(fixture().image, false, english, false);
  QStringList words;
  if (outcome)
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
