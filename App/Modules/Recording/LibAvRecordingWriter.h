#pragma once

#include "Platform/Recording/RecordingWriter.h"

#include "Modules/Video/LibAv.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace tovi {

// RecordingWriter with FFmpeg, in the module "recording".
class LibAvRecordingWriter final : public RecordingWriter {
 public:
  // As RecordingWriter::create.
  static Result<std::unique_ptr<RecordingWriter>, QString> create(
      const QString& path, QSize size, int fps, const char* preset,
      std::chrono::steady_clock::time_point origin, bool withSound);
  // As RecordingWriter::finalise.
  static Result<void, QString> finalise(const QString& path);

  Result<void, QString> write(AVFrame* frame, std::chrono::steady_clock::time_point grabbed) override;
  Result<void, QString> writeSound(const std::vector<float>& samples) override;
  Result<void, QString> close() override;

  // The time base of the timestamps written.
  static constexpr AVRational timeBase{1, 90000};

 private:
  LibAvRecordingWriter() = default;

  LibAv::Output output_;
  LibAv::EncodedStream video_;
  // How long a frame lasts at the rate asked, in the time base.
  std::int64_t frameTicks_ = 0;
  std::chrono::steady_clock::time_point origin_;
  std::optional<LibAv::EncodedStream> sound_;
  // The samples given that do not fill an encoder frame yet, and the sample time of the
  // next frame encoded.
  LibAv::AudioFifo soundWaiting_;
  qint64 soundSent_ = 0;
  std::int64_t lastPts_ = -1;
  std::int64_t lastKey_ = 0;
};

}  // namespace tovi
