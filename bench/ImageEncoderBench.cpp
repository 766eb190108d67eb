// Encoding one 2880 x 1800 screenshot-like image (a window of text and controls, a
// gradient and a photo) to every format, with time and size per format, and to PNG the same
// desktop at 3840 x 2160 and a 3840 x 2160 desktop of text windows over a photo wallpaper.
// Qt's own PNG writer (libpng, zlib at its default level) runs on the same image for
// comparison, in every iteration right after ours: the PNG rows show x_qt_time and x_qt_size,
// our time and size over Qt's, x_qt_cpu, our processor time (every thread's) over Qt's, and
// fail when Qt reads back other pixels.
#include "DesktopCapture.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <benchmark/benchmark.h>
#include <QBuffer>
#include <QImageWriter>

#include <chrono>
#include <ctime>
#include <functional>

namespace {

QByteArray qtPng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.write(image);
  return bytes;
}

// Wall and processor seconds (every thread's) of `work`.
struct Seconds {
  double wall = 0;
  double cpu = 0;
};

double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

Seconds secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu = processSeconds();
  work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          processSeconds() - cpu};
}

void BM_QtPngWriter(benchmark::State& state) {
  qsizetype size = 0;
  for (auto _ : state) size = qtPng(bench::desktopCapture()).size();
  state.counters["KB"] = double(size) / 1024;
}

void encodeImage(benchmark::State& state, const QImage& image, tovi::ImageFormat format) {
  const bool png = format == tovi::ImageFormat::png;
  qsizetype size = 0;
  qsizetype qtSize = 0;
  Seconds ours;
  Seconds qt;
  for (auto _ : state) {
    const Seconds once = secondsOf([&] {
      const auto bytes = tovi::ImageEncoder::data(image, format, 2, 0.9);
      if (bytes)
        size = bytes.value().size();
      else
        state.SkipWithError("encoding failed");
    });
    ours.wall += once.wall;
    ours.cpu += once.cpu;
    if (!png) continue;
    state.PauseTiming();
    const Seconds theirs = secondsOf([&] { qtSize = qtPng(image).size(); });
    qt.wall += theirs.wall;
    qt.cpu += theirs.cpu;
    state.ResumeTiming();
  }
  state.counters["KB"] = double(size) / 1024;
  if (png) {
    const auto bytes = tovi::ImageEncoder::data(image, format, 2, 0.9);
    const QImage read = QImage::fromData(bytes.value(), "png");
    if (read.convertToFormat(QImage::Format_ARGB32_Premultiplied) !=
        image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
      state.SkipWithError("Qt reads back other pixels");
    state.counters["x_qt_time"] = ours.wall / qt.wall;
    state.counters["x_qt_cpu"] = ours.cpu / qt.cpu;
    state.counters["qt_ms"] = qt.wall * 1000 / double(state.iterations());
    state.counters["x_qt_size"] = double(size) / double(qtSize);
  }
}

void encode(benchmark::State& state, tovi::ImageFormat format) {
  encodeImage(state, bench::desktopCapture(), format);
}

void BM_Png4KDesktop(benchmark::State& state) {
  static const QImage desktop = bench::desktopScene(3840, 2160);
  encodeImage(state, desktop, tovi::ImageFormat::png);
}

void BM_Png4KPhotoDesktop(benchmark::State& state) {
  static const QImage desktop = bench::desktopScene(3840, 2160, bench::Wallpaper::photo);
  encodeImage(state, desktop, tovi::ImageFormat::png);
}

BENCHMARK(BM_QtPngWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png4KDesktop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png4KPhotoDesktop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, png, tovi::ImageFormat::png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, jpeg, tovi::ImageFormat::jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, heic, tovi::ImageFormat::heic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, pdf, tovi::ImageFormat::pdf)->Unit(benchmark::kMillisecond);

}  // namespace
