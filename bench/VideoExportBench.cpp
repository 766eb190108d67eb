// The messaging copy and the trim beside the ffmpeg command line doing the same work: a
// compact of a 10 s 1920 x 1080 clip with the tone (the plan: 6,000,000 bit/s, 30 fps, a
// key frame every 2 s, VBV 1.5x/2x, 64 kbit/s AAC) and a stream-copy cut of 2.5-7.3 s.
// Each pair prints its wall times; the ratio is ours over the command line's.
#include "ToviKit/Video/SyntheticVideo.h"
#include "ToviKit/Video/VideoExport.h"

#include "VideoScene.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// The source, written once for the whole run.
const QString& source() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString made = dir.filePath(QStringLiteral("source.mp4"));
    if (!tovi::SyntheticVideo::write(made, {1920, 1080}, 30, 10, true, bench::videoScene).result()) std::abort();
    return made;
  }();
  return path;
}

// Mean seconds of our last run of each operation, for the ratio the command line's run prints.
double ourCompact = 0;
double ourTrim = 0;

// Times each iteration of `body`; the mean in seconds.
template <typename Body>
double timed(benchmark::State& state, Body body) {
  QElapsedTimer clock;
  qint64 total = 0;
  for (auto _ : state) {
    clock.start();
    body();
    total += clock.nsecsElapsed();
  }
  return double(total) / 1e9 / double(state.iterations());
}

void runFfmpeg(benchmark::State& state, const QStringList& arguments) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                                     QStringLiteral("-y")} + arguments);
  if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) state.SkipWithError("ffmpeg failed");
}

void BM_Compact(benchmark::State& state) {
  const QString& from = source();
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("compact.mp4"));
  ourCompact = timed(state, [&] {
    const auto plan = tovi::VideoExport::compact(from, out, tovi::VideoExport::messengerLimit).result();
    if (!plan) state.SkipWithError(qPrintable(plan.error().text));
  });
  state.counters["bytes"] = double(QFileInfo(out).size());
}
BENCHMARK(BM_Compact)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_CompactFfmpeg(benchmark::State& state) {
  const QString& from = source();
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("compact.mp4"));
  const QStringList arguments =
      QStringList{QStringLiteral("-i"), from} +
      QStringLiteral("-c:v libx264 -profile:v high -pix_fmt yuv420p -s 1920x1080 -r 30 -b:v 6000000 "
                     "-maxrate 9000000 -bufsize 12000000 -g 60 -c:a aac -b:a 64000 -ar 48000 -ac 2 "
                     "-movflags +faststart")
          .split(QLatin1Char(' ')) +
      QStringList{out};
  const double theirs = timed(state, [&] { runFfmpeg(state, arguments); });
  state.counters["bytes"] = double(QFileInfo(out).size());
  if (ourCompact > 0) state.counters["ours/ffmpeg"] = ourCompact / theirs;
}
BENCHMARK(BM_CompactFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_Trim(benchmark::State& state) {
  const QString& from = source();
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("trim.mp4"));
  const tovi::MediaTimeRange range{{25, 10}, {48, 10}};
  ourTrim = timed(state, [&] {
    const auto trimmed = tovi::VideoExport::trim(from, range, out).result();
    if (!trimmed) state.SkipWithError(qPrintable(trimmed.error().text));
  });
}
BENCHMARK(BM_Trim)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrimFfmpeg(benchmark::State& state) {
  const QString& from = source();
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("trim.mp4"));
  const QStringList arguments = QStringLiteral("-ss 2.5 -to 7.3 -i %1 -c copy %2").arg(from, out).split(QLatin1Char(' '));
  const double theirs = timed(state, [&] { runFfmpeg(state, arguments); });
  if (ourTrim > 0) state.counters["ours/ffmpeg"] = ourTrim / theirs;
}
BENCHMARK(BM_TrimFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
