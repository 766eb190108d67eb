// Encoding one 2880 x 1800 screenshot-like image (a window of text and controls, a
// gradient and a photo) to every format, with time and size per format, and the same
// scene drawn on a 3840 x 2160 desktop to PNG. Qt's own PNG writer (libpng, zlib at its
// default level) runs on the same image for comparison: the PNG rows show x_qt_time and
// x_qt_size, our time and size over Qt's (its best of three runs), and fail when Qt reads
// back other pixels.
#include "ToviKit/Imaging/ImageEncoder.h"
#include "ToviKit/Imaging/ImageOps.h"

#include <benchmark/benchmark.h>
#include <QBuffer>
#include <QFont>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

constexpr int kWidth = 2880;
constexpr int kHeight = 1800;

QImage photo(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 28);
      row[x] = qRgb((x / 3 + noise) & 0xff, (y / 2 + x / 7 + noise) & 0xff, (200 - y / 4 + noise) & 0xff);
    }
  }
  return image;
}

// The scene is laid out for 2880 x 1800 and stretched to the size asked for.
QImage drawScreenshot(int width, int height) {
  QImage made = *tovi::ImageOps::makeContext(width, height);
  QPainter p(&made);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(double(width) / kWidth, double(height) / kHeight);
  QLinearGradient wallpaper(0, 0, kWidth, kHeight);
  wallpaper.setColorAt(0, QColor(40, 70, 140));
  wallpaper.setColorAt(1, QColor(200, 90, 120));
  p.fillRect(made.rect(), wallpaper);
  const QRect window(120, 100, 2500, 1560);
  p.fillRect(window, QColor(246, 246, 246));
  p.fillRect(QRect(window.topLeft(), QSize(window.width(), 56)), QColor(226, 226, 226));
  p.fillRect(QRect(window.left(), window.top() + 56, 420, window.height() - 56), QColor(236, 236, 240));
  for (int i = 0; i < 3; ++i) {
    p.setBrush(QColor(i == 0 ? 0xff5f57 : i == 1 ? 0xfebc2e : 0x28c840));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(window.left() + 30 + 36 * i, window.top() + 28), 12, 12);
  }
  QFont font("DejaVu Sans");
  font.setPixelSize(26);
  p.setFont(font);
  p.setPen(QColor(40, 40, 40));
  for (int i = 0; i < 24; ++i)
    p.drawText(window.left() + 40, window.top() + 120 + 56 * i, QStringLiteral("Folder item %1").arg(i + 1));
  for (int i = 0; i < 40; ++i)
    p.drawText(window.left() + 480, window.top() + 110 + 34 * i,
               QStringLiteral("%1. The quick brown fox jumps over the lazy dog; 0123456789 (%2)")
                   .arg(i + 1)
                   .arg(i * 37 % 101));
  p.setBrush(QColor(0, 122, 255));
  p.drawRoundedRect(QRect(window.right() - 360, window.bottom() - 90, 300, 60), 12, 12);
  p.drawImage(QPoint(window.right() - 780, window.top() + 140), photo(700, 460));
  p.end();
  return made;
}

const QImage& screenshot() {
  static const QImage image = drawScreenshot(kWidth, kHeight);
  return image;
}

const QImage& desktop4K() {
  static const QImage image = drawScreenshot(3840, 2160);
  return image;
}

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
std::pair<double, double> qtReference(const QImage& image) {
  QByteArray bytes;
  double best = std::numeric_limits<double>::max();
  for (int run = 0; run < 3; ++run) best = std::min(best, secondsOf([&] { bytes = qtPng(image); }));
  return std::pair(best, double(bytes.size()));
}

void BM_QtPngWriter(benchmark::State& state) {
  qsizetype size = 0;
  for (auto _ : state) size = qtPng(screenshot()).size();
  state.counters["KB"] = double(size) / 1024;
}

void encodeImage(benchmark::State& state, const QImage& image, tovi::ImageFormat format) {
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
    const auto [qtSeconds, qtSize] = qtReference(image);
    state.counters["x_qt_time"] = seconds / double(state.iterations()) / qtSeconds;
    state.counters["x_qt_size"] = double(size) / qtSize;
  }
}

void encode(benchmark::State& state, tovi::ImageFormat format) { encodeImage(state, screenshot(), format); }

void BM_Png4KDesktop(benchmark::State& state) { encodeImage(state, desktop4K(), tovi::ImageFormat::png); }

BENCHMARK(BM_QtPngWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png4KDesktop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, png, tovi::ImageFormat::png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, jpeg, tovi::ImageFormat::jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, heic, tovi::ImageFormat::heic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, pdf, tovi::ImageFormat::pdf)->Unit(benchmark::kMillisecond);

}  // namespace
