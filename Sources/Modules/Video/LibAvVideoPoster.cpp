#include "Modules/Video/LibAvVideoPoster.h"

#include "Modules/Video/LibAv.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovi::LibAvVideoPoster {

namespace {

// `frame` as an opaque picture within maxSide × maxSide; none when out of memory.
std::optional<QImage> picture(const AVFrame& frame, int maxSide) {
  const double s = std::min(1.0, double(maxSide) / std::max(frame.width, frame.height));
  const int width = std::max(1, int(std::lround(frame.width * s)));
  const int height = std::max(1, int(std::lround(frame.height * s)));
  const LibAv::Scaler scaler(sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), width,
                                            height, AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr,
                                            nullptr));
  // The scaler's vector code writes past the end of a tightly packed row, so it writes
  // into a frame with the library's own padding, copied out row by row.
  LibAv::Frame scaled(av_frame_alloc());
  if (!scaler || !scaled) return std::nullopt;
  scaled->format = AV_PIX_FMT_RGB32;
  scaled->width = width;
  scaled->height = height;
  QImage image(width, height, QImage::Format_RGB32);
  if (av_frame_get_buffer(scaled.get(), 0) < 0 || image.isNull()) return std::nullopt;
  sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, scaled->data, scaled->linesize);
  for (int y = 0; y < height; ++y)
    std::memcpy(image.scanLine(y), scaled->data[0] + std::ptrdiff_t(y) * scaled->linesize[0], std::size_t(width) * 4);
  return image;
}

}  // namespace

std::optional<QImage> frame(const QString& path, double seconds, int maxSide) {
  auto input = LibAv::openInput(path);
  if (!input) return std::nullopt;
  AVFormatContext* const format = input.value().get();
  const AVStream* const stream = LibAv::firstVideoStream(format);
  if (!stream) return std::nullopt;
  auto opened = LibAv::openDecoder(stream);
  if (!opened) return std::nullopt;
  AVCodecContext* const decoder = opened.value().get();
  const LibAv::Packet packet(av_packet_alloc());
  const LibAv::Frame decoded(av_frame_alloc());
  const LibAv::Frame last(av_frame_alloc());
  if (!packet || !decoded || !last) return std::nullopt;
  const double timeBase = av_q2d(stream->time_base);
  const qint64 start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  // From the key frame at or before the time, not from the start: a frame late in a long
  // recording comes as fast as an early one. A file that cannot seek is read from its start.
  if (seconds > 0 && timeBase > 0)
    av_seek_frame(format, stream->index, start + qint64(seconds / timeBase), AVSEEK_FLAG_BACKWARD);

  // True once a frame at or after `seconds` is in `last`.
  const auto receiveAll = [&] {
    while (avcodec_receive_frame(decoder, decoded.get()) >= 0) {
      const qint64 pts = decoded->best_effort_timestamp;
      av_frame_unref(last.get());
      av_frame_move_ref(last.get(), decoded.get());
      if (pts != AV_NOPTS_VALUE && double(pts - start) * timeBase >= seconds) return true;
    }
    return false;
  };
  bool reached = false;
  while (!reached && av_read_frame(format, packet.get()) >= 0) {
    if (packet->stream_index == stream->index) avcodec_send_packet(decoder, packet.get());
    av_packet_unref(packet.get());
    reached = receiveAll();
  }
  if (!reached) {
    avcodec_send_packet(decoder, nullptr);
    receiveAll();
  }
  if (!last->buf[0]) return std::nullopt;
  std::optional<QImage> stored = picture(*last, maxSide);
  // Shown as a player shows it: upright.
  const int turns = LibAv::quarterTurns(stream);
  if (!stored || turns == 0) return stored;
  return stored->transformed(QTransform().rotate(90 * turns));
}

}  // namespace tovi::LibAvVideoPoster
