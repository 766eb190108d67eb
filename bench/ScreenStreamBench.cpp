// The screen stream at 1920 x 1080 and 30 fps for 10 s on an Xvfb of its own with moving
// content (windows gliding over a detailed background, all on the same X server). Run it
// under `taskset -c 0,1`, the two cores a small machine has; the X server it starts shares
// them.
//
// BM_Encode/<preset>: the encoder alone over grabbed frames, for each x264 preset worth
//   considering: CPU time per frame (all threads). A frame at 30 fps on two cores has
//   66 ms of CPU at most, and the grab, the pointer and the conversion need their share.
// BM_ScreenStream: the whole stream with the preset it uses: frames expected and captured,
//   frames dropped by the queue (goal: none) and the process's CPU time per captured frame.
// BM_FfmpegX11Grab: ffmpeg's own X11 grabber and libx264 with the same preset and options
//   on the same display, for comparison: frames written, frames dropped, CPU time per frame.
#include "Platform/Recording/FrameConverter.h"
#include "Platform/Recording/RecordingWriter.h"
#include "Platform/Recording/X11ScreenStream.h"
#include "Platform/X11Grabber.h"

#include "PrivateXServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <xcb/xcb.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 30;
constexpr auto kLength = 10s;

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// An X server with a detailed background and windows that move every frame, moved by a
// thread of its own until this goes.
class MovingDesktop {
 public:
  MovingDesktop() : server_(QStringLiteral("%1x%2x24").arg(kWidth).arg(kHeight)) {
    if (server_.display().isEmpty()) return;
    c_ = xcb_connect(server_.display().toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    // Background: blocks of random colours, a stand-in for text and pictures.
    std::mt19937 random(11);
    for (int y = 0; y < kHeight; y += 40)
      for (int x = 0; x < kWidth; x += 40) show(screen, x, y, 40, 40, random() & 0xFFFFFF);
    for (int i = 0; i < 12; ++i) windows_.push_back(show(screen, 100 * i, 60 * i, 240, 160, random() & 0xFFFFFF));
    xcb_flush(c_);
    mover_ = std::jthread([this](std::stop_token stop) { move(stop); });
  }
  ~MovingDesktop() {
    mover_ = {};
    if (c_) xcb_disconnect(c_);
  }

  const QString& display() const { return server_.display(); }

 private:
  xcb_window_t show(const xcb_screen_t* screen, int x, int y, int w, int h, std::uint32_t colour) {
    const xcb_window_t window = xcb_generate_id(c_);
    const std::uint32_t values[] = {colour, 1};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(x), std::int16_t(y),
                      std::uint16_t(w), std::uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c_, window);
    return window;
  }

  void move(std::stop_token stop) {
    for (int tick = 0; !stop.stop_requested(); ++tick) {
      for (std::size_t i = 0; i < windows_.size(); ++i) {
        const std::uint32_t at[] = {std::uint32_t((tick * (4 + int(i)) + 150 * int(i)) % (kWidth - 240)),
                                    std::uint32_t((tick * 3 + 80 * int(i)) % (kHeight - 160))};
        xcb_configure_window(c_, windows_[i], XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
      }
      xcb_flush(c_);
      std::this_thread::sleep_for(33ms);
    }
  }

  tovi::test::PrivateXServer server_;
  xcb_connection_t* c_ = nullptr;
  std::vector<xcb_window_t> windows_;
  std::jthread mover_;
};

MovingDesktop& desktop() {
  static MovingDesktop instance;
  return instance;
}

// A second of the moving desktop, converted for the encoder.
std::vector<tovi::FrameConverter::Frame> grabbedFrames() {
  xcb_connection_t* c = xcb_connect(desktop().display().toLocal8Bit().constData(), nullptr);
  std::vector<tovi::FrameConverter::Frame> frames;
  {
    tovi::X11Grabber grabber(c);
    const auto converter = tovi::FrameConverter::create({kWidth, kHeight});
    for (int i = 0; i < kFps; ++i) {
      const auto image = grabber.grab({0, 0, kWidth, kHeight});
      if (!image) break;
      auto frame = converter->convert(image.value());
      if (!frame) break;
      frames.push_back(std::move(frame).value());
      std::this_thread::sleep_for(33ms);
    }
  }
  xcb_disconnect(c);
  return frames;
}

const char* const kPresets[] = {"ultrafast", "superfast", "veryfast", "faster"};

void BM_Encode(benchmark::State& state) {
  if (desktop().display().isEmpty()) return state.SkipWithError("no X server");
  const char* preset = kPresets[state.range(0)];
  const std::vector<tovi::FrameConverter::Frame> frames = grabbedFrames();
  if (frames.empty()) return state.SkipWithError("no frames");
  QTemporaryDir dir;
  auto at = std::chrono::steady_clock::now();
  auto writer = tovi::RecordingWriter::create(dir.filePath(QStringLiteral("encode.mp4")), {kWidth, kHeight}, kFps,
                                              preset, at, false);
  if (!writer) return state.SkipWithError(writer.error().toStdString().c_str());
  std::size_t index = 0;
  const double cpuBefore = processCpuSeconds();
  for (auto _ : state) {
    AVFrame* frame = frames[index++ % frames.size()].get();
    av_frame_make_writable(frame);
    if (!writer.value()->write(frame, at)) state.SkipWithError("the encoder failed");
    at += 33ms;
  }
  writer.value()->close();
  state.SetLabel(preset);
  state.counters["cpu_ms_per_frame"] = 1000 * (processCpuSeconds() - cpuBefore) / double(state.iterations());
  state.counters["file_kB_per_s"] =
      double(QFileInfo(dir.filePath(QStringLiteral("encode.mp4"))).size()) / 1024 /
      (double(state.iterations()) / kFps);
}
BENCHMARK(BM_Encode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

void BM_ScreenStream(benchmark::State& state) {
  if (desktop().display().isEmpty()) return state.SkipWithError("no X server");
  QTemporaryDir dir;
  // The stream connects to the display the environment names.
  qputenv("DISPLAY", desktop().display().toLocal8Bit());
  for (auto _ : state) {
    tovi::X11ScreenStream stream;
    bool finished = false;
    QObject::connect(&stream, &tovi::ScreenStream::finished, [&] { finished = true; });
    tovi::ScreenStream::Configuration configuration;
    configuration.source = tovi::ScreenStream::Area{{0, 0, kWidth, kHeight}};
    configuration.size = {kWidth, kHeight};
    configuration.fps = kFps;
    configuration.showsCursor = true;
    configuration.outputPath = dir.filePath(QStringLiteral("stream.mp4"));
    const double cpuBefore = processCpuSeconds();
    if (const auto error = QCoro::waitFor(stream.start(configuration)))
      return state.SkipWithError(error->errorDescription().toStdString().c_str());
    // Waits that sleep in the event loop, so that the loop costs the process nothing.
    const auto started = std::chrono::steady_clock::now();
    QEventLoop loop;
    QTimer::singleShot(kLength, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    stream.stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    QObject::connect(&stream, &tovi::ScreenStream::finished, &loop, &QEventLoop::quit);
    if (!finished) loop.exec();
    const double frames = double(stream.capturedFrames());
    // The frames of the time it ran at the rate asked, the first one included: a tick the
    // capture thread was too late for is lost without passing the queue.
    state.counters["expected"] = 1 + std::floor(seconds * kFps);
    state.counters["captured"] = frames;
    state.counters["dropped"] = double(stream.droppedFrames());
    state.counters["cpu_ms_per_frame"] = 1000 * (processCpuSeconds() - cpuBefore) / frames;
  }
  state.SetLabel(tovi::X11ScreenStream::encoderPreset);
}
BENCHMARK(BM_ScreenStream)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FfmpegX11Grab(benchmark::State& state) {
  if (desktop().display().isEmpty()) return state.SkipWithError("no X server");
  QTemporaryDir dir;
  const std::string out = dir.filePath(QStringLiteral("ffmpeg.mp4")).toStdString();
  const std::string input = desktop().display().toStdString() + ".0+0,0";
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  const std::string seconds = std::to_string(std::chrono::seconds(kLength).count());
  for (auto _ : state) {
    std::vector<std::string> args{"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "x11grab",
                                  "-framerate", std::to_string(kFps), "-video_size", size, "-draw_mouse", "1",
                                  "-i", input, "-t", seconds, "-c:v", "libx264", "-preset",
                                  tovi::X11ScreenStream::encoderPreset, "-tune", "zerolatency", "-g",
                                  std::to_string(kFps), "-pix_fmt", "yuv420p", out};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
      return state.SkipWithError("ffmpeg does not start");
    int status = 0;
    rusage used{};
    wait4(pid, &status, 0, &used);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return state.SkipWithError("ffmpeg failed");
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_packets"),
                                            QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_packets"),
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                                            QString::fromStdString(out)});
    probe.waitForFinished(60000);
    const double frames = probe.readAllStandardOutput().trimmed().toDouble();
    const double cpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                       double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    state.counters["written"] = frames;
    state.counters["dropped"] = std::max(0.0, kFps * double(std::chrono::seconds(kLength).count()) - frames);
    state.counters["cpu_ms_per_frame"] = 1000 * cpu / std::max(frames, 1.0);
  }
  state.SetLabel(tovi::X11ScreenStream::encoderPreset);
}
BENCHMARK(BM_FfmpegX11Grab)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
