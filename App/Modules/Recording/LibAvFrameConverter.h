#pragma once

#include "Platform/Recording/FrameConverter.h"

#include "Modules/Video/LibAv.h"

namespace tovi {

// FrameConverter with FFmpeg's scaler, in the module "recording".
class LibAvFrameConverter final : public FrameConverter {
 public:
  explicit LibAvFrameConverter(QSize size) : size_(size) {}

  Result<Frame, QString> convert(const QImage& image) override;

 private:
  const QSize size_;
  LibAv::Scaler scaler_;
};

}  // namespace tovi
