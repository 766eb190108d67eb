/*
 * Sizes a compact copy by pure arithmetic, and runs trimming and re-encoding as background jobs
 * inside the "video" module. The compact job passes the address of plan() along, so the sizing
 * stays here while the module does the media work.
 */
#include "ToviKit/Video/VideoExport.h"

#include "ToviKit/Async/Background.h"
#include "ToviKit/Modules/LazyModule.h"
#include "ToviKit/Video/VideoModule.h"

#include <algorithm>
#include <cmath>

namespace tovi::VideoExport {

CompactPlan plan(Size naturalSize, double duration, bool hasAudio, qint64 targetBytes) {
  // Each bound is the first argument of max and min: a value that is not a number then
  // gives the bound instead of undefined behaviour further on.
  const double audio = hasAudio ? 64000 : 0;
  // Bits per second left for video after a 6 % reserve and the sound: 15,000,000 bytes over 120 s
  // with sound give 940,000 − 64,000 = 876,000. Sound can push this below zero; the next line
  // lifts it to 80,000.
  const double budget = double(targetBytes) * 8 * 0.94 / std::max(1.0, duration) - audio;
  const qint64 videoBitRate = qint64(std::min(6'000'000.0, std::max(80'000.0, budget)));
  // At 876,000 the cap is 1280, so 2560 × 1440 is halved to 1280 × 720; smaller sources are never
  // enlarged.
  const double cap = videoBitRate < 400'000 ? 640 : videoBitRate < 700'000 ? 960 : videoBitRate < 1'600'000 ? 1280 : 1920;
  const double longer = std::max(naturalSize.width, naturalSize.height);
  const Size fitted = longer > cap ? naturalSize.scaled(cap / longer) : naturalSize;
  // Rounds to the nearest even number, at least 2: 853.3 becomes 854.
  const auto even = [](double side) { return std::max(2.0, 2 * std::round(side / 2)); };
  const double fps = videoBitRate < 400'000 ? 15 : videoBitRate < 700'000 ? 24 : 30;
  return {{even(fitted.width), even(fitted.height)}, videoBitRate, qint64(audio), fps};
}

QFuture<Result<void, VideoExportError>> trim(const QString& source, MediaTimeRange range, const QString& to) {
  return Background::run(Background::Pool::shared,
                         [=] { return LazyModule::api<VideoModule>("video").trim(source, range, to); });
}

QFuture<Result<CompactPlan, VideoExportError>> compact(const QString& source, const QString& to,
                                                       qint64 targetBytes, std::optional<MediaTimeRange> range,
                                                       Progress progress) {
  return Background::run(Background::Pool::shared, [=, progress = std::move(progress)] {
    return LazyModule::api<VideoModule>("video").compact(source, to, targetBytes, range, progress, &plan);
  });
}

}  // namespace tovi::VideoExport
