// How long measuring and drawing one text annotation takes, per font family: the
// renderer and the annotation bounds do this for every text mark on every redraw.
#include "ToviKit/Imaging/BundledFonts.h"
#include "ToviKit/Imaging/TextLayout.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using tovi::TextStyle;

const QString sample = QStringLiteral("Ship the build\nbefore Friday, 3 pm");

TextStyle styleFor(int64_t font, bool italic) {
  TextStyle style;
  style.font = TextStyle::Font(font);
  style.italic = italic;
  style.background = TextStyle::Background::solid;
  return style;
}

void BM_Size(benchmark::State& state) {
  tovi::BundledFonts::registerAll();
  const TextStyle style = styleFor(state.range(0), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(tovi::TextLayout::size(sample, 28, style));
  state.SetLabel(tovi::rawValue(style.font).toStdString() + (style.italic ? " italic" : ""));
}
BENCHMARK(BM_Size)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}});

void BM_Draw(benchmark::State& state) {
  tovi::BundledFonts::registerAll();
  const TextStyle style = styleFor(state.range(0), state.range(1) != 0);
  QImage image(800, 200, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  for (auto _ : state) {
    tovi::TextLayout::draw(painter, sample, {10, 10}, 28, tovi::RGBA::White(), style, tovi::RGBA::Red());
  }
  state.SetLabel(tovi::rawValue(style.font).toStdString() + (style.italic ? " italic" : ""));
}
BENCHMARK(BM_Draw)->ArgsProduct({{0, 4}, {0, 1}});

}  // namespace
