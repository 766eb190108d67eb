// Opening the history window on a history of 10,000 captures with their thumbnails on
// disk: the time from HistoryWindowController::show("") to the first paint of the grid
// with its rows (the goal is under 200 ms), next to the window's store questions alone,
// the newest 500 rows and the total size (the floor: no window, no thumbnails).
// x_floor is the window's time over the floor's.
#include "DesktopCapture.h"
#include "QuietNotifier.h"
#include "ScratchSuite.h"
#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/RecordingResults.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/History/HistoryController.h"
#include "Tovi/History/HistoryModel.h"
#include "Tovi/History/HistoryView.h"
#include "Tovi/History/HistoryWindowController.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <benchmark/benchmark.h>
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using namespace tovi;

constexpr int kRows = 10000;

// The rows' actions, which the benchmark never takes.
class IdleCaptureActions : public CaptureActions {
 public:
  bool copy(const CaptureItem&) override { return false; }
  Result<QString, Exporter::SaveError> save(const Item&, bool) override { return QString(); }
  QCoro::Task<Result<QString, Exporter::SaveError>> saveOffThread(Item, bool) override {
    co_return QString();
  }
  void saveAs(const Item&, QWidget*, std::function<void(const QString&)>) override {}
  Result<std::optional<QString>, ExportError> resave(const CaptureItem&) override {
    return std::optional<QString>();
  }
  Result<QString, ExportError> exportFile(const CaptureItem&) override { return QString(); }
  void pin(const Item&) override {}
  void openEditor(const Item&) override {}
};

// The rows' recordings, which the benchmark never opens.
class IdleRecordings : public RecordingResults {
 public:
  void open(const Item&) override {}
  void makeGIF(const Item&) override {}
  void compact(const Item&) override {}
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The history, filed once: every row with a picture file's size and its own thumbnail file
// (the same JPEG bytes, as the history writes them for a desktop capture).
struct Fixture {
  Fixture() : prefs(bench::scratchSuite(dir)) {
    HistoryController::Services services;
    services.historyDays = [this] { return prefs.historyDays(); };
    services.recognize = [](HistoryController::PictureSource) -> QCoro::Task<QString> {
      co_return QString();
    };
    services.now = [] { return QDateTime::currentDateTime(); };
    services.log = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    history = std::make_unique<HistoryController>(dir.filePath(QStringLiteral("History")),
                                                  std::move(services), notifier);
    const auto thumbnail = ImageEncoder::thumbnail(bench::desktopCapture(), HistoryController::thumbnailPixels);
    const QByteArray jpeg = thumbnail.value();
    QDir(history->folder()).mkpath(QStringLiteral("2026-03"));
    const auto start = std::chrono::steady_clock::now();
    const QDateTime first = QDateTime::currentDateTime().addDays(-20);
    QFuture<SQLiteResult<void>> last;
    for (int i = 0; i < kRows; ++i) {
      const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
      const QString thumb = QStringLiteral("2026-03/") + id + QStringLiteral("-thumb.jpg");
      QFile file(history->store()->url(thumb));
      if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) std::abort();
      last = history->store()->add({id, first.addSecs(i * 60), CaptureKind::area,
                                    QStringLiteral("2026-03/") + id + QStringLiteral(".png"), thumb, 2880, 1800, 2,
                                    QStringLiteral("Safari"), QStringLiteral("Quarterly report"), 1'500'000, 0});
    }
    last.waitForFinished();
    std::fprintf(stderr, "filed %d rows with thumbnails in %.1f s\n", kRows, secondsSince(start));
  }

  QTemporaryDir dir;
  Preferences prefs;
  bench::QuietNotifier notifier;
  std::unique_ptr<HistoryController> history;
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

// Sees the grid painted once it has rows.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QListView* grid) : grid_(grid) { grid->viewport()->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && grid_->model()->rowCount() > 0) painted = true;
    return false;
  }
  bool painted = false;

 private:
  QListView* grid_;
};

// Seconds per floor, as last measured.
double floorSeconds = 0;

void BM_StoreQuestionsFloor(benchmark::State& state) {
  HistoryStore& store = *fixture().history->store();
  double seconds = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto items = store.items(QString(), HistoryStore::Filter::all, HistoryModel::rowLimit);
    auto total = store.totalBytes();
    rows = items.result().value().size();
    benchmark::DoNotOptimize(total.result().value());
    seconds += secondsSince(start);
  }
  floorSeconds = seconds / double(state.iterations());
  state.counters["rows"] = double(rows);
}

void BM_ShowToPaintedGrid(benchmark::State& state) {
  Fixture& f = fixture();
  HistoryWindowController::Services services;
  IdleCaptureActions actions;
  IdleRecordings recordings;
  services.history = f.history.get();
  services.defaults = &f.prefs.defaults();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    HistoryWindowController::show(QString(), services, actions, recordings, f.notifier);
    HistoryView* window = HistoryWindowController::window();
    PaintWatch watch(window->grid());
    // The paint that sets the flag has run when the events it came with are done.
    while (!watch.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    seconds += secondsSince(start);
    state.PauseTiming();
    if (window->grid()->model()->rowCount() != HistoryModel::rowLimit) state.SkipWithError("not all rows shown");
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.history->store()->count().waitForFinished();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  const double perShow = seconds / double(state.iterations());
  state.counters["ms"] = perShow * 1000;
  if (floorSeconds > 0) state.counters["x_floor"] = perShow / floorSeconds;
}

BENCHMARK(BM_StoreQuestionsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowToPaintedGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
