// The final picture of a Retina-sized capture with 30 marks of mixed kinds, next to a
// plain copy of the image and the final picture of an empty document. Then a 5K capture
// with ten redactions: the first draw, which makes the blurred and pixelated copies, and
// a redraw after an arrow moved, which reuses them, next to a plain copy of that capture.
#include "ToviKit/Annotation/AnnotationRenderer.h"

#include "RetinaCapture.h"

#include <benchmark/benchmark.h>
#include <QPainter>

#include <cmath>

namespace {

using tovi::Annotation;
using tovi::Point;
using tovi::RGBA;
using Kind = Annotation::Kind;

// 30 marks at twice the sizes of a 1x capture: arrows, lines, shapes, texts, highlighters,
// pens (one smart) and counters, spread over the image.
tovi::EditorDocument thirtyMarks() {
  tovi::EditorDocument document;
  document.pixelScale = 2;
  const RGBA colors[] = {RGBA::Red(), RGBA::Blue(), RGBA::Yellow(), RGBA::Green()};
  const auto add = [&](Kind kind, Point start, Point end, double lineWidth = 8) {
    const int i = int(document.annotations.size());
    document.annotations.push_back(Annotation(QUuid::createUuid(), kind, start, end, {}, colors[i % 4],
                                              lineWidth, i % 2 == 0,
                                              QStringLiteral("Step %1 of the guide").arg(i), 36, i));
    return &document.annotations.back();
  };
  for (int i = 0; i < 5; ++i) add(Kind::arrow, {200.0 + 500 * i, 200}, {400.0 + 500 * i, 500});
  for (int i = 0; i < 3; ++i) add(Kind::line, {200.0 + 800 * i, 700}, {800.0 + 800 * i, 760}, 6);
  for (int i = 0; i < 4; ++i) add(Kind::rectangle, {150.0 + 650 * i, 850}, {650.0 + 650 * i, 1150});
  for (int i = 0; i < 3; ++i) add(Kind::ellipse, {300.0 + 800 * i, 1250}, {800.0 + 800 * i, 1500});
  const tovi::TextStyle::Background backdrops[] = {
      tovi::TextStyle::Background::none, tovi::TextStyle::Background::glow,
      tovi::TextStyle::Background::solid, tovi::TextStyle::Background::translucent,
      tovi::TextStyle::Background::solid};
  for (int i = 0; i < 5; ++i) {
    Annotation* text = add(Kind::text, {100.0 + 550 * i, 60}, {100.0 + 550 * i, 60});
    text->textStyle = tovi::TextStyle{};
    text->textStyle->background = backdrops[i];
  }
  for (int i = 0; i < 3; ++i) {
    Annotation* highlight = add(Kind::highlighter, {}, {}, 6);
    highlight->points = {{200.0 + 900 * i, 620}, {800.0 + 900 * i, 620}};
  }
  for (int i = 0; i < 3; ++i) {
    Annotation* pen = add(Kind::pen, {}, {}, 6);
    for (int k = 0; k <= 60; ++k)
      pen->points.push_back({300.0 + 900 * i + 8 * k, 1650 + 60 * std::sin(k * 0.2)});
    if (i == 0) pen->smart = true;
  }
  for (int i = 0; i < 4; ++i) add(Kind::counter, {2700, 300.0 + 350 * i}, {2700, 300.0 + 350 * i});
  return document;
}

BENCHMARK(bench::BM_CopyImage)->Unit(benchmark::kMillisecond);

void BM_FinalEmptyDocument(benchmark::State& state) {
  tovi::AnnotationRenderer renderer(bench::retinaCapture(), 2);
  const tovi::EditorDocument document;
  for (auto _ : state) benchmark::DoNotOptimize(renderer.final(document));
}
BENCHMARK(BM_FinalEmptyDocument)->Unit(benchmark::kMillisecond);

void BM_FinalThirtyMarks(benchmark::State& state) {
  tovi::AnnotationRenderer renderer(bench::retinaCapture(), 2);
  const tovi::EditorDocument document = thirtyMarks();
  for (auto _ : state) benchmark::DoNotOptimize(renderer.final(document));
}
BENCHMARK(BM_FinalThirtyMarks)->Unit(benchmark::kMillisecond);

// 5 blurs and 5 pixelations at 2x over a 5K capture, a magnifier over one of them and an
// arrow (the third mark).
tovi::EditorDocument tenRedactions() {
  tovi::EditorDocument document;
  document.pixelScale = 2;
  const auto add = [&](Kind kind, Point start, Point end) {
    document.annotations.push_back(
        Annotation(QUuid::createUuid(), kind, start, end, {}, RGBA::Red(), 8, false, QString(), 36, 0));
  };
  for (int i = 0; i < 5; ++i) {
    add(Kind::blur, {200.0 + 950 * i, 300}, {900.0 + 950 * i, 500});
    add(Kind::pixelate, {200.0 + 950 * i, 1200}, {900.0 + 950 * i, 1500});
    if (i == 0) add(Kind::arrow, {2400, 2400}, {2800, 2000});
  }
  add(Kind::magnifier, {300, 250}, {700, 650});
  return document;
}

// Draws into a canvas kept from one iteration to the next, as the editor's view does.
void drawFiveK(benchmark::State& state, bool firstDraw) {
  const QImage capture = bench::retinaCapture(5120, 2880);
  QImage canvas = *tovi::AnnotationRenderer::topLeftContext(capture.width(), capture.height());
  tovi::EditorDocument document = tenRedactions();
  const Annotation arrow = document.annotations[2];
  tovi::AnnotationRenderer kept(capture, 2);
  if (!firstDraw) kept.flattened(document);
  int moves = 0;
  for (auto _ : state) {
    QPainter painter(&canvas);
    if (firstDraw) {
      tovi::AnnotationRenderer renderer(capture, 2);
      renderer.draw(document, painter);
    } else {
      document.annotations[2] = arrow.offset({double(++moves % 50), 0});
      kept.draw(document, painter);
    }
  }
}

using bench::copyCapture;
BENCHMARK_CAPTURE(copyCapture, FiveK, 5120, 2880)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawFiveK, TenRedactionsFirstDraw, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawFiveK, TenRedactionsRedrawMovedArrow, false)->Unit(benchmark::kMillisecond);

}  // namespace
