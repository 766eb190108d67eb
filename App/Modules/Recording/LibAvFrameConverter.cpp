#include "Modules/Recording/LibAvFrameConverter.h"

#include "ToviKit/Video/Yuv420.h"

#include <QThread>

#include <algorithm>
#include <latch>

namespace tovi {

namespace {

void freeFrame(AVFrame* frame) { av_frame_free(&frame); }

// Bands of fewer rows cost more in handing over than they save.
constexpr int minimumBandRows = 128;
constexpr int maximumBands = 4;

}  // namespace

LibAvFrameConverter::LibAvFrameConverter(QSize size)
    : size_(size),
      bands_(std::clamp(std::min(QThread::idealThreadCount(), size.height() / minimumBandRows), 1,
                        maximumBands)) {
  helpers_.setMaxThreadCount(std::max(1, bands_ - 1));
  // The helpers wait for the next frame rather than ending between frames.
  helpers_.setExpiryTimeout(-1);
}

Result<FrameConverter::Frame, QString> LibAvFrameConverter::convert(const QImage& image) {
  auto frame = takeFrame();
  if (!frame) return frame;
  const int extraWidth = image.width() - size_.width();
  const int extraHeight = image.height() - size_.height();
  if (extraWidth >= 0 && extraWidth <= 1 && extraHeight >= 0 && extraHeight <= 1) {
    convertInBands(image, *frame.value());
    return frame;
  }
  // QImage's 32-bit formats are 0xAARRGGBB words in the machine's byte order.
  scaler_.reset(sws_getCachedContext(scaler_.release(), image.width(), image.height(), AV_PIX_FMT_RGB32,
                                     size_.width(), size_.height(), AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr));
  if (!scaler_) return LibAv::errorText(AVERROR(ENOMEM));
  const uint8_t* const source[] = {image.constBits()};
  const int stride[] = {int(image.bytesPerLine())};
  sws_scale(scaler_.get(), source, stride, 0, image.height(), frame.value()->data, frame.value()->linesize);
  return frame;
}

void LibAvFrameConverter::recycle(Frame frame) {
  // A frame the encoder still holds a reference to is not ours to write into.
  if (!frame || !av_frame_is_writable(frame.get())) return;
  const std::lock_guard lock(mutex_);
  spare_.push_back(std::move(frame));
}

Result<FrameConverter::Frame, QString> LibAvFrameConverter::takeFrame() {
  {
    const std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      Frame frame = std::move(spare_.back());
      spare_.pop_back();
      return frame;
    }
  }
  Frame frame(av_frame_alloc(), &freeFrame);
  if (!frame) return LibAv::errorText(AVERROR(ENOMEM));
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = size_.width();
  frame->height = size_.height();
  if (const int allocated = av_frame_get_buffer(frame.get(), 0); allocated < 0)
    return LibAv::errorText(allocated);
  return frame;
}

void LibAvFrameConverter::convertInBands(const QImage& image, AVFrame& frame) {
  const Yuv420::Planes planes{frame.data[0], frame.linesize[0], frame.data[1], frame.data[2],
                              frame.linesize[1]};
  // Even band edges, as the chroma rows take two rows each.
  const auto edge = [&](int band) { return size_.height() * band / bands_ / 2 * 2; };
  const auto convertBand = [&](int band) {
    Yuv420::fromRGB32(image.constBits(), image.bytesPerLine(), size_.width(), edge(band), edge(band + 1),
                      planes);
  };
  std::latch done(bands_ - 1);
  for (int band = 1; band < bands_; ++band) {
    helpers_.start([&, band] {
      convertBand(band);
      done.count_down();
    });
  }
  convertBand(0);
  done.wait();
}

}  // namespace tovi
