// A plain pen stroke of 2,000 drag events drawn on the canvas over a busy document (300
// marks, 50 of them pen strokes of 1,000 points), through the canvas's own mouse handlers
// with painting left out (the canvas is never shown). Every event that moves the pointer
// far enough appends a point and stores the document live. Reported per event
// ("us_per_event") next to one plain copy of that document; the goal is well under 1 ms,
// so pointer events never queue behind the gesture code.
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Editor/CanvasView.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/EditorSettings.h"
#include "Tovi/PreferenceViews.h"

#include "BusyDocument.h"
#include "QuietNotifier.h"
#include "RetinaCapture.h"
#include "ScratchSuite.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

constexpr int dragEvents = 2000;

void send(tovi::CanvasView& canvas, QEvent::Type type, QPointF at) {
  QMouseEvent event(type, at, canvas.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&canvas, &event);
}

// A wavy stroke across the canvas, in view points: steps of 0.6 to 1.7 points, so most
// events add a point (1.5 image pixels apart at pixel scale 2) and some do not.
QPointF strokePoint(int k) { return {100 + 0.6 * k, 300 + 150 * std::sin(k * 0.01)}; }

void BM_CopyDocument(benchmark::State& state) { bench::copyDocument(state); }
BENCHMARK(BM_CopyDocument)->Unit(benchmark::kMicrosecond);

void BM_PenStrokeDrag(benchmark::State& state) {
  QTemporaryDir folder;
  tovi::Preferences preferences{bench::scratchSuite(folder)};
  const auto settings = tovi::PreferenceViews::editor(preferences);
  const auto item = std::make_shared<tovi::CaptureItem>(tovi::CaptureKind::area, bench::retinaCapture(), 2,
                                                        std::nullopt, QDateTime::currentDateTime());
  item->document = bench::busyDocument();
  bench::QuietNotifier notifier;
  tovi::EditorModel model(item, *settings, notifier);
  model.setSmartPen(false);
  model.setTool(tovi::EditorTool::pen);
  tovi::CanvasView canvas(model);

  double seconds = 0;
  size_t points = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    send(canvas, QEvent::MouseButtonPress, strokePoint(0));
    for (int k = 1; k <= dragEvents; ++k) send(canvas, QEvent::MouseMove, strokePoint(k));
    send(canvas, QEvent::MouseButtonRelease, strokePoint(dragEvents));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    points = model.document().annotations.back().points.size();
    // Back to the busy document for the next stroke.
    model.undo();
    state.ResumeTiming();
  }
  state.counters["us_per_event"] = seconds * 1e6 / (double(state.iterations()) * (dragEvents + 2));
  state.counters["stroke_points"] = double(points);
}
BENCHMARK(BM_PenStrokeDrag)->Unit(benchmark::kMillisecond);

}  // namespace
