#pragma once

#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

// The 2880 x 1800 capture the imaging benchmarks work on, and the plain copy of it that
// they are measured against.
namespace bench {

// White with blue stripes, sRGB, premultiplied.
inline QImage retinaCapture() {
  QImage image(2880, 1800, QImage::Format_ARGB32_Premultiplied);
  image.setColorSpace(QColorSpace::SRgb);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < image.height(); y += 40) painter.fillRect(0, y, image.width(), 20, QColor(40, 90, 200));
  return image;
}

inline void BM_CopyImage(benchmark::State& state) {
  const QImage image = retinaCapture();
  for (auto _ : state) {
    QImage copy = image.copy();
    benchmark::DoNotOptimize(copy.bits());
  }
}

}  // namespace bench
