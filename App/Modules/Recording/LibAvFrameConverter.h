#pragma once

#include "Platform/Recording/FrameConverter.h"

#include "Modules/Video/LibAv.h"

#include <QThreadPool>

#include <mutex>
#include <vector>

namespace tovi {

// FrameConverter with our own colour conversion (Yuv420) where the sizes match and
// FFmpeg's scaler where they do not, in the module "recording".
class LibAvFrameConverter final : public FrameConverter {
 public:
  explicit LibAvFrameConverter(QSize size);

  Result<Frame, QString> convert(const QImage& image) override;
  void recycle(Frame frame) override;

 private:
  // A frame of the converter's size: a recycled one when there is one.
  Result<Frame, QString> takeFrame();
  void convertInBands(const QImage& image, AVFrame& frame);

  const QSize size_;
  // How many bands a picture is converted in at once.
  const int bands_;
  LibAv::Scaler scaler_;
  // Threads for all bands but the first, which the converting thread does itself.
  QThreadPool helpers_;
  std::mutex mutex_;
  std::vector<Frame> spare_;
};

}  // namespace tovi
