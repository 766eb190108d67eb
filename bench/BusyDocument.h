#pragma once

#include "ToviKit/Annotation/EditorDocument.h"

#include <benchmark/benchmark.h>
#include <QUuid>

#include <cmath>

// The busy document the editor benchmarks work on: 300 marks on a Retina capture, 50 of them
// pen strokes of 1,000 points, and the plain copy of it that they are measured against (a
// live edit copies the document at least once).
namespace bench {

// 250 marks of the other kinds spread over a Retina capture, then 50 pen strokes; the
// first mark is an arrow.
inline tovi::EditorDocument busyDocument() {
  using tovi::Annotation;
  using Kind = Annotation::Kind;
  tovi::EditorDocument document;
  document.pixelScale = 2;
  const Kind kinds[] = {Kind::arrow, Kind::rectangle, Kind::text, Kind::counter, Kind::line, Kind::ellipse};
  for (int i = 0; i < 250; ++i) {
    const tovi::Point at{40.0 + 11 * i, 30.0 + 7 * i};
    document.annotations.push_back(Annotation(QUuid::createUuid(), kinds[i % 6], at, at + tovi::Point{120, 80},
                                              {}, tovi::RGBA::Red(), 8, false, QStringLiteral("Step %1").arg(i),
                                              40, i));
  }
  for (int i = 0; i < 50; ++i) {
    Annotation pen(QUuid::createUuid(), Kind::pen, {}, std::nullopt, {}, tovi::RGBA::Blue(), 8, false,
                   QString(), 40, 0);
    pen.points.reserve(1000);
    for (int k = 0; k < 1000; ++k)
      pen.points.push_back({50.0 + 2.5 * k, 40.0 + 30 * i + 20 * std::sin(k * 0.05)});
    document.annotations.push_back(std::move(pen));
  }
  return document;
}

inline void copyDocument(benchmark::State& state) {
  const tovi::EditorDocument document = busyDocument();
  for (auto _ : state) {
    tovi::EditorDocument copy = document;
    benchmark::DoNotOptimize(copy.annotations.data());
  }
}

}  // namespace bench
