// How long reading a text-dense 1920x1080 screen takes, next to the tesseract
// command-line tool on the same image file in the same run, and how long reading
// the same pixels again takes.
#include "ToviKit/Text/TextRecognizer.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using tovi::TextRecognizer::recognizeSynchronously;

// A screen full of text: a sidebar of names, a main column of long lines, a status bar.
QImage denseScreen() {
  static const QStringList words =
      QStringLiteral(
          "capture window screen region select export format quality folder history text "
          "record audio pixel scale border shadow title smart pen arrow ellipse counter "
          "blur pixelate magnifier spotlight crop background preset ocean meadow sunrise "
          "graphite paper undo redo copy share save pin thumbnail toast delay timer")
          .split(QLatin1Char(' '));
  QRandomGenerator random(42);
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
  QImage image = denseScreen();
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

// Every reading sees new pixels (a corner pixel differs), so none is reused.
void BM_Recognize(benchmark::State& state) {
  QImage image = fixture().image.copy();
  int round = 0;
  std::size_t lines = 0;
  QElapsedTimer total;
  total.start();
  for (auto _ : state) {
    image.setPixel(0, 0, qRgb(round % 256, 0, 0));
    ++round;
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
