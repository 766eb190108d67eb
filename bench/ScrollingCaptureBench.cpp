// The scrolling capture's frame loop at its largest: frames of 2880 x 1800 under a fixed
// header and footer, 600 rows apart, fed by a stand-in grabber until the page reaches
// 40,000 rows. Each frame's cost (stitching, the preview and the panel's repaint) is
// printed early and late in the capture beside the 110 ms rest that follows it, so the
// cadence (grab + this + 110 ms) can be read off; then the cost of encoding the full
// page as PNG.
#include "Platform/Async.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/InputInjector.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/X11Grabber.h"
#include "QuietNotifier.h"
#include "ScrollFrames.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Scrolling/ScrollingCaptureController.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <functional>
#include <numeric>
#include <vector>

namespace {

using namespace tovi;

constexpr int kWidth = 2880;
constexpr int kHeight = 1800;
constexpr int kStep = 600;
constexpr int kHeader = 80;
constexpr int kFooter = 60;

// Hands out whatever frame the benchmark made ready, at once.
class ReadyFrames : public ScreenGrabber {
 public:
  ReadyFrames() : ScreenGrabber(noServer()) {}
  QCoro::Task<Result<QImage, CaptureError>> capture(ContentFilter, Rect) override { co_return next; }
  QImage next;

 private:
  static X11Grabber& noServer() {
    static X11Grabber grabber(nullptr);
    return grabber;
  }
};

class NoInput : public InputInjector {};

double millisecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double mean(const std::vector<double>& values, std::size_t from, std::size_t count) {
  return std::accumulate(values.begin() + long(from), values.begin() + long(from + count), 0.0) / double(count);
}

void BM_ScrollingCaptureFrameLoop(benchmark::State& state) {
  for (auto _ : state) {
    Async::ManualClock clock;
    ReadyFrames grabber;
    NoInput injector;
    std::shared_ptr<CaptureItem> page;
    bench::QuietNotifier notifier;
    ScrollingCaptureController controller(
        {[&](const std::shared_ptr<CaptureItem>& item, bool) { page = item; }}, notifier, grabber, injector);
    const tovi::Display display = DisplayGeometry::display(QGuiApplication::primaryScreen());

    std::vector<double> frameMs;
    grabber.next = scrolledFrame(kWidth, kHeight, kHeader, kFooter, 0);
    frameMs.push_back(millisecondsOf([&] {
      controller.start(display, Rect(0, 0, kWidth, kHeight), {}, std::nullopt);
      QCoreApplication::processEvents();
    }));
    for (int offset = kStep; controller.isRunning(); offset += kStep) {
      grabber.next = scrolledFrame(kWidth, kHeight, kHeader, kFooter, offset);
      frameMs.push_back(millisecondsOf([&] {
        clock.advance(ScrollingCaptureController::frameInterval);
        QCoreApplication::processEvents();
      }));
    }
    if (!page || page->original.height() != ScrollingCaptureController::maxHeight) {
      state.SkipWithError("the capture did not end with a full page");
      return;
    }
    bool encoded = false;
    const double encodeMs = millisecondsOf(
        [&] { encoded = ImageEncoder::data(page->original, ImageFormat::png, 1, 1).hasValue(); });
    if (!encoded) state.SkipWithError("the full page could not be encoded");
    state.SetIterationTime(std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / 1000);
    state.counters["frames"] = double(frameMs.size());
    state.counters["first10_frame_ms"] = mean(frameMs, 1, 10);
    state.counters["last10_frame_ms"] = mean(frameMs, frameMs.size() - 11, 10);
    state.counters["rest_after_frame_ms"] = double(ScrollingCaptureController::frameInterval.count());
    state.counters["page_rows"] = page->original.height();
    state.counters["png_encode_ms"] = encodeMs;
  }
}

BENCHMARK(BM_ScrollingCaptureFrameLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
