// Encoding one 2880 x 1800 screenshot-like image (a window of text and controls, a
// gradient and a photo) to every format, with time and size per format. Qt's own PNG
// writer (libpng, zlib at its default level) runs on the same image for comparison: the
// PNG row shows x_qt_time and x_qt_size, our time and size over Qt's (its best of three
// runs), and fails when Qt reads back other pixels.
#include "DesktopCapture.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <benchmark/benchmark.h>
#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

namespace {

QByteArray qtPng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.write(image);
  return bytes;
}

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Qt's PNG time (the best of three runs) and size.
std::pair<double, double> qtReference() {
  static const std::pair<double, double> reference = [] {
    QByteArray bytes;
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < 3; ++run)
      best = std::min(best, secondsOf([&] { bytes = qtPng(bench::desktopCapture()); }));
    return std::pair(best, double(bytes.size()));
  }();
  return reference;
}

void BM_QtPngWriter(benchmark::State& state) {
  qsizetype size = 0;
  for (auto _ : state) size = qtPng(bench::desktopCapture()).size();
  state.counters["KB"] = double(size) / 1024;
}

void encode(benchmark::State& state, tovi::ImageFormat format) {
  const QImage& image = bench::desktopCapture();
  qsizetype size = 0;
  double seconds = 0;
  for (auto _ : state) {
    seconds += secondsOf([&] {
      const auto bytes = tovi::ImageEncoder::data(image, format, 2, 0.9);
      if (const auto* data = std::get_if<QByteArray>(&bytes))
        size = data->size();
      else
        state.SkipWithError("encoding failed");
    });
  }
  state.counters["KB"] = double(size) / 1024;
  if (format == tovi::ImageFormat::png) {
    const auto bytes = tovi::ImageEncoder::data(image, format, 2, 0.9);
    const QImage read = QImage::fromData(std::get<QByteArray>(bytes), "png");
    if (read.convertToFormat(QImage::Format_ARGB32_Premultiplied) != image)
      state.SkipWithError("Qt reads back other pixels");
    const auto [qtSeconds, qtSize] = qtReference();
    state.counters["x_qt_time"] = seconds / double(state.iterations()) / qtSeconds;
    state.counters["x_qt_size"] = double(size) / qtSize;
  }
}

BENCHMARK(BM_QtPngWriter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, png, tovi::ImageFormat::png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, jpeg, tovi::ImageFormat::jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, heic, tovi::ImageFormat::heic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, pdf, tovi::ImageFormat::pdf)->Unit(benchmark::kMillisecond);

}  // namespace
