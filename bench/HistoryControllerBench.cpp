// How long filing a 2880 x 1800 desktop capture keeps the GUI thread: HistoryController::add (render,
// PNG, thumbnail, both written crash-safe into the month folder, the row handed to the
// store's worker), next to ImageEncoder's PNG and thumbnail of the same picture (the
// floor: no files). Recognition is a stub here; it never runs on the GUI thread.
// x_floor is add's time over the floor's.
#include "DesktopCapture.h"
#include "Platform/DefaultsStore.h"
#include "QuietNotifier.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/History/HistoryController.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

using namespace tovi;

const QImage& capture() { return bench::desktopCapture(); }

// Seconds per PNG and thumbnail, as the floor last measured them.
double floorSeconds = 0;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EncoderFloor(benchmark::State& state) {
  qint64 bytes = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto png = ImageEncoder::data(capture(), ImageFormat::png, 2, CaptureItem::quality);
    const auto thumbnail = ImageEncoder::thumbnail(capture(), HistoryController::thumbnailPixels);
    seconds += secondsSince(start);
    if (!png.hasValue() || !thumbnail.hasValue())
      state.SkipWithError("encoding failed");
    else
      bytes = png.value().size();
  }
  floorSeconds = seconds / double(state.iterations());
  state.counters["png_KB"] = double(bytes) / 1024;
}

void BM_HistoryAdd(benchmark::State& state) {
  QTemporaryDir dir;
  qputenv(DefaultsStore::directoryVariable, QFile::encodeName(dir.filePath(QStringLiteral("defaults"))));
  Preferences prefs(DefaultsStore::suite(QStringLiteral("org.pictavo.Pictavo.bench")));
  HistoryController::Services services;
  services.historyDays = [&prefs] { return prefs.historyDays(); };
  services.recognize = [](HistoryController::PictureSource) -> QCoro::Task<QString> { co_return QString(); };
  services.now = [] { return QDateTime::currentDateTime(); };
  services.log = [&state](const QString& line) { state.SkipWithError(line.toStdString().c_str()); };
  bench::QuietNotifier notifier;
  HistoryController history(dir.filePath(QStringLiteral("History")), std::move(services), notifier);

  double seconds = 0;
  for (auto _ : state) {
    const auto item = std::make_shared<CaptureItem>(CaptureKind::area, capture(), 2, QStringLiteral("Bench"),
                                                    QDateTime::currentDateTime());
    const auto start = std::chrono::steady_clock::now();
    history.add(item);
    seconds += secondsSince(start);
    // The row and its text are stored off the clock, as the event loop would between captures.
    state.PauseTiming();
    history.store()->count().waitForFinished();
    QCoreApplication::processEvents();
    history.store()->count().waitForFinished();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  if (floorSeconds > 0) state.counters["x_floor"] = seconds / double(state.iterations()) / floorSeconds;
}

BENCHMARK(BM_EncoderFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryAdd)->Unit(benchmark::kMillisecond);

}  // namespace
