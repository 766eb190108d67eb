// The canvas redrawn while the user drags a mark on a 5K capture (5120 x 2880 at pixel
// scale 2) shown at its fitted zoom in a 1600 x 1000 viewport: 20 marks, two of them
// pixelations and one a spotlight, and one arrow moved by a live edit before every redraw.
// Beside it the floor: the capture alone, scaled into the same place with one drawImage.
// Both report the 95th percentile of their redraws ("p95_ms"); the goal is one frame
// (16 ms).
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Editor/CanvasView.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/EditorSettings.h"
#include "Tovi/PreferenceViews.h"

#include "QuietNotifier.h"
#include "RetinaCapture.h"
#include "ScratchSuite.h"

#include <benchmark/benchmark.h>
#include <QDateTime>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using tovi::Annotation;
using tovi::Point;
using tovi::RGBA;
using Kind = Annotation::Kind;

constexpr int viewportWidth = 1600;
constexpr int viewportHeight = 1000;

// 20 marks at twice the sizes of a 1x capture, spread over the 5K capture; the first is the
// arrow that moves.
tovi::EditorDocument twentyMarks() {
  tovi::EditorDocument document;
  document.pixelScale = 2;
  const auto add = [&](Kind kind, Point start, Point end, RGBA color = RGBA::Red()) {
    document.annotations.push_back(Annotation(QUuid::createUuid(), kind, start, end, {}, color, 8, false,
                                              QStringLiteral("Check this value"), 40,
                                              qint64(document.annotations.size())));
    return &document.annotations.back();
  };
  for (int i = 0; i < 4; ++i) add(Kind::arrow, {400.0 + 1100 * i, 300}, {800.0 + 1100 * i, 700});
  for (int i = 0; i < 2; ++i) add(Kind::pixelate, {300.0 + 2400 * i, 1900}, {1500.0 + 2400 * i, 2200});
  add(Kind::spotlight, {2000, 900}, {3200, 1700});
  for (int i = 0; i < 3; ++i)
    add(Kind::rectangle, {300.0 + 1600 * i, 1000}, {1100.0 + 1600 * i, 1500}, RGBA::Blue());
  for (int i = 0; i < 2; ++i) add(Kind::ellipse, {600.0 + 3000 * i, 2400}, {1400.0 + 3000 * i, 2750});
  for (int i = 0; i < 2; ++i)
    add(Kind::line, {200.0 + 2500 * i, 850}, {2000.0 + 2500 * i, 880}, RGBA::Green());
  for (int i = 0; i < 2; ++i)
    add(Kind::text, {300.0 + 2600 * i, 100}, {300.0 + 2600 * i, 100}, RGBA::Yellow());
  for (int i = 0; i < 2; ++i) add(Kind::counter, {4900, 600.0 + 600 * i}, {4900, 600.0 + 600 * i});
  Annotation* pen = add(Kind::pen, {}, {});
  for (int k = 0; k <= 80; ++k) pen->points.push_back({1800.0 + 12 * k, 2600 + 80 * std::sin(k * 0.2)});
  Annotation* highlight = add(Kind::highlighter, {}, {}, RGBA::Yellow());
  highlight->points = {{3600, 1550}, {4800, 1550}};
  return document;
}

// The zoom at which the editor window fits the canvas into the viewport: a 30-point margin,
// never above 100 %.
double fittedZoom(tovi::Size frame) {
  return std::min({(viewportWidth - 60.0) / frame.width, (viewportHeight - 60.0) / frame.height, 1.0});
}

// Times every redraw alone and reports the 95th percentile beside the mean.
void timeRedraws(benchmark::State& state, const std::function<void()>& prepare,
                 const std::function<void()>& redraw) {
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    redraw();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty())
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, size_t(std::ceil(0.95 * double(ms.size()))) - 1)];
}

// The viewport's backing store, the canvas centred in it as the scroll view places it.
struct Viewport {
  QImage pixels{viewportWidth, viewportHeight, QImage::Format_ARGB32_Premultiplied};
  // Paints `draw` at the canvas's place over the scroll view's background.
  void paint(QSize canvas, const std::function<void(QPainter&)>& draw) {
    QPainter painter(&pixels);
    painter.fillRect(pixels.rect(), QColor(230, 230, 230));
    painter.translate((viewportWidth - canvas.width()) / 2, (viewportHeight - canvas.height()) / 2);
    painter.setClipRect(QRect(QPoint(), canvas));
    draw(painter);
  }
};

void BM_ScaledCapture(benchmark::State& state) {
  const QImage capture = bench::retinaCapture(5120, 2880);
  const tovi::Size frame{2560, 1440};
  const double zoom = fittedZoom(frame);
  const QSize canvas(qRound(frame.width * zoom), qRound(frame.height * zoom));
  Viewport viewport;
  timeRedraws(
      state, [] {},
      [&] {
        viewport.paint(canvas, [&](QPainter& painter) {
          painter.setRenderHint(QPainter::SmoothPixmapTransform);
          painter.drawImage(QRect(QPoint(), canvas), capture);
        });
      });
  state.counters["zoom"] = zoom;
}
BENCHMARK(BM_ScaledCapture)->Unit(benchmark::kMillisecond);

void BM_CanvasRedrawWhileDragging(benchmark::State& state) {
  QTemporaryDir folder;
  tovi::Preferences preferences{bench::scratchSuite(folder)};
  const auto settings = tovi::PreferenceViews::editor(preferences);
  const auto item =
      std::make_shared<tovi::CaptureItem>(tovi::CaptureKind::area, bench::retinaCapture(5120, 2880), 2,
                                          std::nullopt, QDateTime::currentDateTime());
  item->document = twentyMarks();
  bench::QuietNotifier notifier;
  tovi::EditorModel model(item, *settings, notifier);
  tovi::CanvasView canvas(model);
  const double zoom = fittedZoom(canvas.frameSize());
  const QSize size(qRound(canvas.frameSize().width * zoom), qRound(canvas.frameSize().height * zoom));
  Viewport viewport;
  // The first draw makes the renderer's pixelated copy, as opening the editor does.
  viewport.paint(size, [&](QPainter& painter) { canvas.paint(painter, zoom); });

  const Annotation arrow = model.document().annotations.front();
  model.beginLiveChange();
  int step = 0;
  timeRedraws(
      state,
      [&] {
        tovi::EditorDocument next = model.document();
        next.replace(arrow.offset({double(++step % 200), double(step % 70)}));
        model.liveEdit(std::move(next));
      },
      [&] { viewport.paint(size, [&](QPainter& painter) { canvas.paint(painter, zoom); }); });
  state.counters["zoom"] = zoom;
}
BENCHMARK(BM_CanvasRedrawWhileDragging)->Unit(benchmark::kMillisecond);

}  // namespace
