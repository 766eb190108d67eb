// Full-screen grabs of the X screen that PICTAVO_BENCH_DISPLAY names (a real desktop, say),
// else of a 3840 x 2160 Xvfb started here without a window manager, through shared memory
// and through plain GetImage, each beside a memcpy of the same number of bytes between two
// buffers already in memory: the floor. x_copy is the grab's time over the copy's,
// measured in the same iterations (target: shared memory within 3).
#include "Platform/X11Grabber.h"

#include "PrivateXServer.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Screen {
  std::unique_ptr<tovi::test::PrivateXServer> server;
  xcb_connection_t* connection = nullptr;
  std::unique_ptr<tovi::X11Grabber> grabber;
  int width = 0;
  int height = 0;

  Screen() {
    QString display = qEnvironmentVariable("PICTAVO_BENCH_DISPLAY");
    if (display.isEmpty()) {
      server = std::make_unique<tovi::test::PrivateXServer>(QStringLiteral("3840x2160x24"));
      display = server->display();
    }
    if (display.isEmpty()) return;
    connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) return;
    grabber = std::make_unique<tovi::X11Grabber>(connection);
    const tovi::Rect root = grabber->rootFrame();
    width = int(root.width());
    height = int(root.height());
  }
  ~Screen() {
    grabber.reset();
    if (connection) xcb_disconnect(connection);
  }
};

Screen& screen() {
  static Screen instance;
  return instance;
}

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void compareWithCopy(benchmark::State& state, tovi::X11Grabber::Method method) {
  if (!screen().grabber) return state.SkipWithError("no X server to grab");
  const int width = screen().width;
  const int height = screen().height;
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
  std::vector<char> from(bytes, 1);
  std::vector<char> to(bytes, 0);
  double copySeconds = 0;
  double grabSeconds = 0;
  for (auto _ : state) {
    copySeconds += secondsOf([&] {
      std::memcpy(to.data(), from.data(), bytes);
      benchmark::ClobberMemory();
    });
    const double seconds = secondsOf([&] {
      const auto image = screen().grabber->grab({0, 0, double(width), double(height)}, method);
      if (!image || image->size() != QSize(width, height)) state.SkipWithError("the grab failed");
    });
    grabSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
  state.counters["copy_ms"] = 1000 * copySeconds / double(state.iterations());
  state.counters["x_copy"] = grabSeconds / copySeconds;
}

void BM_GrabSharedMemory(benchmark::State& state) {
  compareWithCopy(state, tovi::X11Grabber::Method::sharedMemory);
}
void BM_GrabGetImage(benchmark::State& state) { compareWithCopy(state, tovi::X11Grabber::Method::getImage); }

BENCHMARK(BM_GrabSharedMemory)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GrabGetImage)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
