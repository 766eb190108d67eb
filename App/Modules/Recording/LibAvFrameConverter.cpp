#include "Modules/Recording/LibAvFrameConverter.h"

namespace tovi {

namespace {

void freeFrame(AVFrame* frame) { av_frame_free(&frame); }

}  // namespace

Result<FrameConverter::Frame, QString> LibAvFrameConverter::convert(const QImage& image) {
  // QImage's 32-bit formats are 0xAARRGGBB words in the machine's byte order.
  scaler_.reset(sws_getCachedContext(scaler_.release(), image.width(), image.height(), AV_PIX_FMT_RGB32,
                                     size_.width(), size_.height(), AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr));
  Frame frame(av_frame_alloc(), &freeFrame);
  if (!scaler_ || !frame) return LibAv::errorText(AVERROR(ENOMEM));
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = size_.width();
  frame->height = size_.height();
  if (const int allocated = av_frame_get_buffer(frame.get(), 0); allocated < 0)
    return LibAv::errorText(allocated);
  const uint8_t* const source[] = {image.constBits()};
  const int stride[] = {int(image.bytesPerLine())};
  sws_scale(scaler_.get(), source, stride, 0, image.height(), frame->data, frame->linesize);
  return frame;
}

}  // namespace tovi
