// Full-screen grabs of a 3840 x 2160 X screen (an Xvfb started here, without a window
// manager), through shared memory and through plain GetImage, each beside a memcpy of the
// same number of bytes between two buffers already in memory: the floor. x_copy is the
// grab's time over the copy's, measured in the same iterations (target: shared memory
// within 3).
#include "Platform/X11Grabber.h"

#include "PrivateXServer.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr std::size_t kBytes = std::size_t(kWidth) * kHeight * 4;

struct Screen {
  tovi::test::PrivateXServer server{QStringLiteral("3840x2160x24")};
  xcb_connection_t* connection = nullptr;
  std::unique_ptr<tovi::X11Grabber> grabber;

  Screen() {
    if (server.display().isEmpty()) return;
    connection = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    grabber = std::make_unique<tovi::X11Grabber>(connection);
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
  if (!screen().grabber) return state.SkipWithError("Xvfb did not start");
  std::vector<char> from(kBytes, 1);
  std::vector<char> to(kBytes, 0);
  double copySeconds = 0;
  double grabSeconds = 0;
  for (auto _ : state) {
    copySeconds += secondsOf([&] {
      std::memcpy(to.data(), from.data(), kBytes);
      benchmark::ClobberMemory();
    });
    const double seconds = secondsOf([&] {
      const auto image = screen().grabber->grab({0, 0, kWidth, kHeight}, method);
      if (!image || image->size() != QSize(kWidth, kHeight)) state.SkipWithError("the grab failed");
    });
    grabSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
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
