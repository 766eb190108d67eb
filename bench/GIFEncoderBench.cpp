// A 10 s 1280 x 720 clip with moving content (a card crossing a gradient, a caption that
// changes every frame) to a 15 fps GIF, beside the ffmpeg command line's palettegen and
// paletteuse on the same frames (one palette for all frames, error-diffusion dithering),
// scaled (bicubic, as ours) to the size of our GIF, which keeps its longer side within
// the encoder's default bound: both make the same frames at the same size. The two run in
// turns. Printed: both wall times and file sizes, ours over theirs, and the machine's load.
// The goal is a time ratio of at most 1.0 and a size ratio within 0.9 to 1.1.
#include "ToviKit/Video/GIFEncoder.h"
#include "ToviKit/Video/SyntheticVideo.h"

#include "LoadAverage.h"
#include "VideoScene.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

namespace {

void BM_EncodeBesideCommandLine(benchmark::State& state) {
  QTemporaryDir dir;
  const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
  if (!tovi::SyntheticVideo::write(clip, {1280, 720}, 30, 10, false, bench::videoScene).result()) std::abort();
  const QString ours = dir.filePath(QStringLiteral("ours.gif"));
  const QString theirs = dir.filePath(QStringLiteral("theirs.gif"));
  double ourSeconds = 0, theirSeconds = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    if (!tovi::GIFEncoder::encode(clip, ours, tovi::GIFEncoder::Options{}).result()) {
      state.SkipWithError("encode failed");
    }
    ourSeconds += clock.nsecsElapsed() / 1e9;
    clock.restart();
    const std::optional<tovi::GIFEncoder::Facts> made = tovi::GIFEncoder::inspect(ours);
    if (!made) return state.SkipWithError("our GIF is unreadable");
    // The frames 0.07 s apart over the same 142 times, at our GIF's size.
    const QString scale =
        QStringLiteral("scale=%1:%2:flags=bicubic").arg(int(made->size.width)).arg(int(made->size.height));
    const int cli = QProcess::execute(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), clip, QStringLiteral("-vf"),
         QStringLiteral("fps=100/7,trim=end_frame=142,%1,split[a][b];[a]palettegen[p];[b][p]paletteuse")
             .arg(scale),
         QStringLiteral("-loop"), QStringLiteral("0"), QStringLiteral("-y"), theirs});
    if (cli != 0) state.SkipWithError("ffmpeg failed");
    theirSeconds += clock.nsecsElapsed() / 1e9;
  }
  const double runs = double(state.iterations());
  const double ourBytes = double(QFileInfo(ours).size());
  const double theirBytes = double(QFileInfo(theirs).size());
  state.counters["ours_s"] = ourSeconds / runs;
  state.counters["cli_s"] = theirSeconds / runs;
  state.counters["time_ratio"] = ourSeconds / theirSeconds;
  state.counters["ours_bytes"] = ourBytes;
  state.counters["cli_bytes"] = theirBytes;
  state.counters["size_ratio"] = ourBytes / theirBytes;
  const std::optional<tovi::GIFEncoder::Facts> ourFacts = tovi::GIFEncoder::inspect(ours);
  const std::optional<tovi::GIFEncoder::Facts> theirFacts = tovi::GIFEncoder::inspect(theirs);
  if (ourFacts && theirFacts) {
    state.counters["ours_width"] = ourFacts->size.width;
    state.counters["cli_width"] = theirFacts->size.width;
    state.counters["ours_frames"] = ourFacts->frames;
    state.counters["cli_frames"] = theirFacts->frames;
  }
  bench::countLoad(state);
}
BENCHMARK(BM_EncodeBesideCommandLine)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
