#pragma once

#include <benchmark/benchmark.h>
#include <QColorSpace>
#include <QImage>
#include <QPainter>

// The Retina-sized captures the imaging benchmarks work on (2880 x 1800 unless a size is
// given, 5120 x 2880 for a 5K display), and the plain copy of one that they are measured
// against.
namespace bench {

// White with blue stripes, sRGB, premultiplied.
inline QImage retinaCapture(int width = 2880, int height = 1800) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.setColorSpace(QColorSpace::SRgb);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < image.height(); y += 40) painter.fillRect(0, y, image.width(), 20, QColor(40, 90, 200));
  return image;
}

// A plain copy of a capture of the given size.
inline void copyCapture(benchmark::State& state, int width, int height) {
  const QImage image = retinaCapture(width, height);
  for (auto _ : state) {
    QImage copy = image.copy();
    benchmark::DoNotOptimize(copy.bits());
  }
}

inline void BM_CopyImage(benchmark::State& state) { copyCapture(state, 2880, 1800); }

}  // namespace bench
