// The screen stream at 30 fps for 10 s on an Xvfb of its own with moving content (windows
// gliding over a detailed background, moved every 10 ms, so that no two frames grabbed on
// time are alike), beside ffmpeg's own X11 grabber with libx264 and the same preset and
// options on the same display. Run it on the whole machine and under `taskset -c 0,1`, the
// two cores a small machine has; the X server it starts shares them. The machine's load
// averages are printed with each row.
//
// BM_Encode/<preset>: the encoder alone over grabbed frames, for each x264 preset worth
//   considering: CPU time per frame (all threads).
// BM_Convert/<side>: a grabbed picture into the encoder's format, our conversion (in bands
//   on several threads) against FFmpeg's scaler: CPU time per frame of each.
// BM_StreamVersusFfmpeg/<height>: both recorders in turns, 1080p and 4K, the same number of
//   rounds each. A recorder that falls behind repeats frames (ffmpeg does, and says
//   "dropped 0") or leaves ticks out (ours, counted as dropped): what counts is the distinct
//   frames in the file, by the hash of each decoded frame against the one before it. The
//   CPU of each (ours without the thread that moves the windows) is divided by the same
//   counts: ratios per round, their medians printed. Goal: distinct frames ≥ 1.0× ffmpeg's
//   at ≤ 1.0× its CPU.
#include "Platform/Recording/FrameConverter.h"
#include "Platform/Recording/RecordingWriter.h"
#include "Platform/Recording/X11ScreenStream.h"
#include "Platform/X11Grabber.h"

#include "LoadAverage.h"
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
#include <libswscale/swscale.h>
}

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr int kFps = 30;
constexpr auto kLength = 10s;

double cpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// An X server of `width` x `height` with a detailed background and windows that move every
// 10 ms, moved by a thread of its own until this goes. The thread's CPU time is kept, so
// that a recorder in this process can leave it out of its own.
class MovingDesktop {
 public:
  MovingDesktop(int width, int height)
      : width_(width), height_(height), server_(QStringLiteral("%1x%2x24").arg(width).arg(height)) {
    if (server_.display().isEmpty()) return;
    c_ = xcb_connect(server_.display().toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    // Background: blocks of random colours, a stand-in for text and pictures.
    std::mt19937 random(11);
    for (int y = 0; y < height; y += 40)
      for (int x = 0; x < width; x += 40) show(screen, x, y, 40, 40, random() & 0xFFFFFF);
    for (int i = 0; i < 12; ++i) windows_.push_back(show(screen, 100 * i, 60 * i, 240, 160, random() & 0xFFFFFF));
    xcb_flush(c_);
    mover_ = std::jthread([this](std::stop_token stop) { move(stop); });
  }
  ~MovingDesktop() {
    mover_ = {};
    if (c_) xcb_disconnect(c_);
  }

  const QString& display() const { return server_.display(); }
  QSize size() const { return {width_, height_}; }
  double moverCpuSeconds() const { return moverCpu_; }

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
        const std::uint32_t at[] = {std::uint32_t((tick * (4 + int(i)) + 150 * int(i)) % (width_ - 240)),
                                    std::uint32_t((tick * 3 + 80 * int(i)) % (height_ - 160))};
        xcb_configure_window(c_, windows_[i], XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
      }
      xcb_flush(c_);
      moverCpu_ = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      std::this_thread::sleep_for(10ms);
    }
  }

  const int width_;
  const int height_;
  tovi::test::PrivateXServer server_;
  xcb_connection_t* c_ = nullptr;
  std::vector<xcb_window_t> windows_;
  std::atomic<double> moverCpu_ = 0;
  std::jthread mover_;
};

// One desktop of each height for the whole run.
MovingDesktop& desktop(int height) {
  static std::map<int, std::unique_ptr<MovingDesktop>> desktops;
  auto& made = desktops[height];
  if (!made) made = std::make_unique<MovingDesktop>(height * 16 / 9, height);
  return *made;
}

// A second of the moving desktop at 1080p, converted for the encoder.
std::vector<tovi::FrameConverter::Frame> grabbedFrames() {
  xcb_connection_t* c = xcb_connect(desktop(1080).display().toLocal8Bit().constData(), nullptr);
  std::vector<tovi::FrameConverter::Frame> frames;
  {
    tovi::X11Grabber grabber(c);
    const auto converter = tovi::FrameConverter::create({1920, 1080});
    for (int i = 0; i < kFps; ++i) {
      const auto image = grabber.grab({0, 0, 1920, 1080});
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
  if (desktop(1080).display().isEmpty()) return state.SkipWithError("no X server");
  const char* preset = kPresets[state.range(0)];
  const std::vector<tovi::FrameConverter::Frame> frames = grabbedFrames();
  if (frames.empty()) return state.SkipWithError("no frames");
  QTemporaryDir dir;
  auto at = std::chrono::steady_clock::now();
  auto writer = tovi::RecordingWriter::create(dir.filePath(QStringLiteral("encode.mp4")), {1920, 1080}, kFps,
                                              preset, at, false);
  if (!writer) return state.SkipWithError(writer.error().toStdString().c_str());
  std::size_t index = 0;
  const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  for (auto _ : state) {
    AVFrame* frame = frames[index++ % frames.size()].get();
    av_frame_make_writable(frame);
    if (!writer.value()->write(frame, at)) state.SkipWithError("the encoder failed");
    at += 33ms;
  }
  writer.value()->close();
  state.SetLabel(preset);
  state.counters["cpu_ms_per_frame"] =
      1000 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore) / double(state.iterations());
  state.counters["file_kB_per_s"] =
      double(QFileInfo(dir.filePath(QStringLiteral("encode.mp4"))).size()) / 1024 /
      (double(state.iterations()) / kFps);
  bench::countLoad(state);
}
BENCHMARK(BM_Encode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

void BM_Convert(benchmark::State& state) {
  const int height = int(state.range(0));
  MovingDesktop& shown = desktop(height);
  if (shown.display().isEmpty()) return state.SkipWithError("no X server");
  const QSize size = shown.size();
  xcb_connection_t* c = xcb_connect(shown.display().toLocal8Bit().constData(), nullptr);
  QImage picture;
  {
    tovi::X11Grabber grabber(c);
    if (auto grabbed = grabber.grab({0, 0, double(size.width()), double(size.height())}))
      picture = grabbed.value();
  }
  xcb_disconnect(c);
  if (picture.isNull()) return state.SkipWithError("no picture");
  const auto converter = tovi::FrameConverter::create(size);
  SwsContext* scaler =
      sws_getContext(size.width(), size.height(), AV_PIX_FMT_RGB32, size.width(), size.height(),
                     AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
  AVFrame* scaled = av_frame_alloc();
  scaled->format = AV_PIX_FMT_YUV420P;
  scaled->width = size.width();
  scaled->height = size.height();
  av_frame_get_buffer(scaled, 0);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    // In turns, each measured by the CPU of the whole process (our bands run on helpers).
    double before = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    auto frame = converter->convert(picture);
    ours += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - before;
    if (!frame) return state.SkipWithError("the conversion failed");
    converter->recycle(std::move(frame).value());
    before = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const uint8_t* const source[] = {picture.constBits()};
    const int stride[] = {int(picture.bytesPerLine())};
    sws_scale(scaler, source, stride, 0, size.height(), scaled->data, scaled->linesize);
    theirs += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - before;
  }
  av_frame_free(&scaled);
  sws_freeContext(scaler);
  state.counters["ours_cpu_ms"] = 1000 * ours / double(state.iterations());
  state.counters["swscale_cpu_ms"] = 1000 * theirs / double(state.iterations());
  state.counters["ratio"] = ours / theirs;
  bench::countLoad(state);
}
BENCHMARK(BM_Convert)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// What one recorder made of one run.
struct Run {
  double frames = 0;
  double distinct = 0;
  double cpu = 0;      // seconds
  double dropped = 0;  // as the recorder itself counts them
};

// The frames of the video in `path`, and how many differ from the frame before them by the
// hash of their decoded pictures.
void countFrames(const QString& path, Run& run) {
  QProcess hashes;
  // Every frame the file holds, at its own time: no frame rate imposed, none left out.
  hashes.start(
      QStringLiteral("ffmpeg"),
      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"),
       QStringLiteral("0:v"), QStringLiteral("-fps_mode"), QStringLiteral("passthrough"),
       QStringLiteral("-f"), QStringLiteral("framemd5"), QStringLiteral("-")});
  hashes.waitForFinished(600000);
  QByteArray last;
  for (const QByteArray& line : hashes.readAllStandardOutput().split('\n')) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QByteArray hash = line.split(',').last().trimmed();
    ++run.frames;
    if (hash != last) ++run.distinct;
    last = hash;
  }
}

Run recordWithPictavo(const MovingDesktop& shown, const QString& out) {
  // The stream connects to the display the environment names.
  qputenv("DISPLAY", shown.display().toLocal8Bit());
  Run run;
  tovi::X11ScreenStream stream;
  bool finished = false;
  QObject::connect(&stream, &tovi::ScreenStream::finished, [&] { finished = true; });
  tovi::ScreenStream::Configuration configuration;
  configuration.source =
      tovi::ScreenStream::Area{{0, 0, double(shown.size().width()), double(shown.size().height())}};
  configuration.size = shown.size();
  configuration.fps = kFps;
  configuration.showsCursor = true;
  configuration.outputPath = out;
  const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - shown.moverCpuSeconds();
  if (const auto error = QCoro::waitFor(stream.start(configuration))) return run;
  // Waits that sleep in the event loop, so that the loop costs the process nothing.
  QEventLoop loop;
  QTimer::singleShot(kLength, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
  stream.stop();
  QObject::connect(&stream, &tovi::ScreenStream::finished, &loop, &QEventLoop::quit);
  if (!finished) loop.exec();
  run.cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - shown.moverCpuSeconds() - cpuBefore;
  run.dropped = double(stream.droppedFrames());
  countFrames(out, run);
  return run;
}

Run recordWithFfmpeg(const MovingDesktop& shown, const QString& out) {
  Run run;
  const std::string input = shown.display().toStdString() + ".0+0,0";
  const std::string size = std::to_string(shown.size().width()) + "x" + std::to_string(shown.size().height());
  std::vector<std::string> args{"ffmpeg",
                                "-v",
                                "error",
                                "-nostdin",
                                "-y",
                                "-f",
                                "x11grab",
                                "-framerate",
                                std::to_string(kFps),
                                "-video_size",
                                size,
                                "-draw_mouse",
                                "1",
                                "-i",
                                input,
                                "-t",
                                std::to_string(std::chrono::seconds(kLength).count()),
                                "-c:v",
                                "libx264",
                                "-preset",
                                tovi::X11ScreenStream::encoderPreset,
                                "-tune",
                                "zerolatency",
                                "-g",
                                std::to_string(kFps),
                                "-pix_fmt",
                                "yuv420p",
                                out.toStdString()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  rusage used{};
  wait4(pid, &status, 0, &used);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  run.cpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
            double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
  countFrames(out, run);
  return run;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_StreamVersusFfmpeg(benchmark::State& state) {
  const MovingDesktop& shown = desktop(int(state.range(0)));
  if (shown.display().isEmpty()) return state.SkipWithError("no X server");
  QTemporaryDir dir;
  std::vector<Run> ours, theirs;
  int round = 0;
  for (auto _ : state) {
    // Each recorder goes first in every other round.
    const QString mine = dir.filePath(QStringLiteral("pictavo-%1.mp4").arg(round));
    const QString ffmpeg = dir.filePath(QStringLiteral("ffmpeg-%1.mp4").arg(round));
    if (round % 2 == 0) {
      ours.push_back(recordWithPictavo(shown, mine));
      theirs.push_back(recordWithFfmpeg(shown, ffmpeg));
    } else {
      theirs.push_back(recordWithFfmpeg(shown, ffmpeg));
      ours.push_back(recordWithPictavo(shown, mine));
    }
    if (ours.back().frames == 0 || theirs.back().frames == 0) return state.SkipWithError("a recorder failed");
    ++round;
  }
  std::vector<double> distinctRatio, cpuRatio, cpuPerDistinctRatio;
  const auto field = [](const std::vector<Run>& runs, double Run::*member) {
    std::vector<double> values;
    for (const Run& run : runs) values.push_back(run.*member);
    return median(values);
  };
  for (std::size_t i = 0; i < ours.size(); ++i) {
    distinctRatio.push_back(ours[i].distinct / theirs[i].distinct);
    cpuRatio.push_back(ours[i].cpu / theirs[i].cpu);
    cpuPerDistinctRatio.push_back((ours[i].cpu / ours[i].distinct) / (theirs[i].cpu / theirs[i].distinct));
  }
  const double seconds = double(std::chrono::seconds(kLength).count());
  state.counters["ours_distinct_per_s"] = field(ours, &Run::distinct) / seconds;
  state.counters["ffmpeg_distinct_per_s"] = field(theirs, &Run::distinct) / seconds;
  state.counters["ours_frames"] = field(ours, &Run::frames);
  state.counters["ours_dropped"] = field(ours, &Run::dropped);
  state.counters["ffmpeg_frames"] = field(theirs, &Run::frames);
  state.counters["ffmpeg_repeats"] = field(theirs, &Run::frames) - field(theirs, &Run::distinct);
  state.counters["ours_cpu_ms_per_distinct"] = 1000 * field(ours, &Run::cpu) / field(ours, &Run::distinct);
  state.counters["ffmpeg_cpu_ms_per_distinct"] =
      1000 * field(theirs, &Run::cpu) / field(theirs, &Run::distinct);
  state.counters["distinct_ratio"] = median(distinctRatio);
  state.counters["cpu_ratio"] = median(cpuRatio);
  state.counters["cpu_per_distinct_ratio"] = median(cpuPerDistinctRatio);
  bench::countLoad(state);
  state.SetLabel(tovi::X11ScreenStream::encoderPreset);
}
BENCHMARK(BM_StreamVersusFfmpeg)->Arg(1080)->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_StreamVersusFfmpeg)->Arg(2160)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace
