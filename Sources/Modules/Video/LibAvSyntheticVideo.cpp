/*
 * Writes an MP4 of pictures painted by a callback, with an optional tone, and reads basic facts
 * back from a video file. write() checks the numbers, adds the tracks to one output context and
 * writes the header; its loop then feeds whichever track is due next. Each track converts its
 * input to its encoder's format and sends the packets to that shared context, which write() owns
 * and the tracks borrow. Both encoders have to be drained before the container is finished.
 * inspect() stands apart and looks only at the container's and streams' parameters.
 */
#include "Modules/Video/LibAvSyntheticVideo.h"

#include "Modules/Video/LibAv.h"
#include "ToviKit/Video/ToneWriter.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

namespace tovi::LibAvSyntheticVideo {

using namespace SyntheticVideo;

namespace {

using Outcome = Result<void, VideoExportError>;

// The H.264 track: each frame drawn by the caller into an image, converted to YUV and
// encoded.
class VideoTrack {
 public:
  explicit VideoTrack(AVFormatContext* output) : output_(output) {}

  // 0 or the library's error.
  int open(int width, int height, int fps) {
    auto made = LibAv::addEncodedStream(output_, "libx264", [&](AVCodecContext& encoder) {
      encoder.width = width;
      encoder.height = height;
      // One tick per frame, so a frame's index serves as its timestamp: at 30 fps, index 45 is
      // shown at 1.5 s.
      encoder.time_base = {1, fps};
      encoder.framerate = {fps, 1};
      // 4:2:0 halves both sides of the chroma planes, so the encoder refuses odd sides.
      encoder.pix_fmt = (width % 2 || height % 2) ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
      // What the converter below produces.
      encoder.colorspace = AVCOL_SPC_SMPTE170M;
      encoder.color_range = AVCOL_RANGE_MPEG;
    });
    if (!made) return made.error();
    track_ = std::move(made).value();
    // QImage's 32-bit formats are 0xAARRGGBB words in the machine's byte order.
    scaler_.reset(sws_getContext(width, height, AV_PIX_FMT_RGB32, width, height, track_.encoder->pix_fmt,
                                 SWS_BICUBIC, nullptr, nullptr, nullptr));
    frame_.reset(av_frame_alloc());
    canvas_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!scaler_ || !frame_ || canvas_.isNull()) return AVERROR(ENOMEM);
    frame_->format = track_.encoder->pix_fmt;
    frame_->width = width;
    frame_->height = height;
    // This buffer is used again for every picture, so its format and size stay as set here.
    return av_frame_get_buffer(frame_.get(), 0);
  }

  // 0 or an error. `index` becomes the timestamp, so it has to grow from call to call.
  int write(int index, const Draw& draw, Size size) {
    // The canvas still holds the previous picture, which would show through wherever `draw` paints
    // nothing.
    canvas_.fill(Qt::black);
    {
      // The painter's scope closes before the pixels are read, so all drawing has reached the
      // image by then.
      QPainter painter(&canvas_);
      draw(painter, index, size);
    }
    // The encoder may still hold the previous picture.
    if (const int writable = av_frame_make_writable(frame_.get()); writable < 0) return writable;
    const uint8_t* const source[] = {canvas_.constBits()};
    const int sourceStride[] = {int(canvas_.bytesPerLine())};
    sws_scale(scaler_.get(), source, sourceStride, 0, canvas_.height(), frame_->data, frame_->linesize);
    frame_->pts = index;
    return LibAv::encode(track_, frame_.get(), output_);
  }

  // A null frame makes the encoder give up the pictures it holds back; no write() may follow.
  int finish() { return LibAv::encode(track_, nullptr, output_); }

 private:
  AVFormatContext* const output_;
  LibAv::EncodedStream track_;
  LibAv::Scaler scaler_;
  LibAv::Frame frame_;
  QImage canvas_;
};

// The AAC track of the tone: the generator's 16-bit chunks, converted to the encoder's
// float samples and regrouped into its frames of fixed length.
class ToneTrack {
 public:
  explicit ToneTrack(AVFormatContext* output) : output_(output) {}

  int open() {
    auto made = LibAv::addEncodedStream(output_, "aac", [](AVCodecContext& encoder) {
      encoder.sample_fmt = AV_SAMPLE_FMT_FLTP;
      encoder.sample_rate = ToneWriter::rate;
      encoder.ch_layout = AV_CHANNEL_LAYOUT_MONO;
      encoder.bit_rate = 64000;
      // Timestamps count samples.
      encoder.time_base = {1, ToneWriter::rate};
    });
    if (!made) return made.error();
    track_ = std::move(made).value();
    SwrContext* resampler = nullptr;
    const int allocated =
        swr_alloc_set_opts2(&resampler, &track_.encoder->ch_layout, AV_SAMPLE_FMT_FLTP, ToneWriter::rate,
                            &track_.encoder->ch_layout, AV_SAMPLE_FMT_S16, ToneWriter::rate, 0, nullptr);
    // Ownership is taken before the status is checked, so an early return frees whatever was
    // allocated.
    resampler_.reset(resampler);
    if (allocated < 0) return allocated;
    if (const int ready = swr_init(resampler_.get()); ready < 0) return ready;
    // Only the initial capacity: the FIFO grows when more is written.
    fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, ToneWriter::chunkSamples));
    return fifo_ ? 0 : AVERROR(ENOMEM);
  }

  // Converts one chunk and encodes the full frames now waiting; the remainder stays in the FIFO
  // for the next call. With a frame size of 1024, 2500 waiting samples leave 452.
  int write(const std::vector<qint16>& samples) {
    const int n = int(samples.size());
    // The rate is the same on both sides, so one float per input sample is enough. Mono also means
    // the planar format has a single plane.
    std::vector<float> converted(samples.size());
    uint8_t* out[] = {reinterpret_cast<uint8_t*>(converted.data())};
    const uint8_t* in[] = {reinterpret_cast<const uint8_t*>(samples.data())};
    const int got = swr_convert(resampler_.get(), out, n, in, n);
    if (got < 0) return got;
    if (const int kept = av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(out), got); kept < 0) {
      return kept;
    }
    return encodeFrames(track_.encoder->frame_size);
  }

  // Encodes what is left as a shorter last frame and drains the encoder.
  int finish() {
    if (const int rest = encodeFrames(1); rest < 0) return rest;
    return LibAv::encode(track_, nullptr, output_);
  }

 private:
  // `minimum` is the fewest waiting samples worth encoding: write() asks for a full frame,
  // finish() for just one.
  int encodeFrames(int minimum) {
    return LibAv::encodeWaiting(track_, fifo_.get(), minimum, sent_, output_);
  }

  AVFormatContext* const output_;
  LibAv::EncodedStream track_;
  LibAv::Resampler resampler_;
  LibAv::AudioFifo fifo_;
  // The position of the next sample to encode, carried on from write() to finish().
  qint64 sent_ = 0;
};

}  // namespace

Outcome write(const QString& path, Size size, int fps, double seconds, bool withTone, const Draw& draw) {
  // This comes before the checks, so even a refused call removes a file already at `path`.
  QFile::remove(path);
  if (fps < 1) return VideoExportError::cannotStart(QStringLiteral("fps"));
  // NaN and negative lengths make no frame, as a length too short for one does.
  const double frameCount = std::max(0.0, std::trunc(seconds * fps));
  // The count has been cut to whole frames: 2.55 s at 30 fps is 76.5, so 76. Above INT_MAX the
  // cast to int below would be undefined.
  if (frameCount > INT_MAX) return VideoExportError::cannotStart(QStringLiteral("seconds"));
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(size.width >= 0 && size.width <= INT_MAX && size.height >= 0 && size.height <= INT_MAX)) {
    return VideoExportError::cannotStart(QStringLiteral("size"));
  }
  const int frames = int(frameCount);
  // Errors up to the header are reported as cannotStart, later ones as failed.
  const auto cannotStart = [](int status) { return VideoExportError::cannotStart(LibAv::errorText(status)); };
  const auto failed = [](int status) { return VideoExportError::failed(LibAv::errorText(status)); };

  auto opened = LibAv::openOutput(path, "mp4");
  if (!opened) return VideoExportError::cannotStart(opened.error());
  AVFormatContext* output = opened.value().get();
  VideoTrack video(output);
  if (const int status = video.open(int(size.width), int(size.height), fps); status < 0)
    return cannotStart(status);
  std::optional<ToneTrack> toneTrack;
  // Without a tone the length is 0, and the loop relies on nothing being due then, since
  // `toneTrack` is empty.
  ToneWriter tone(withTone ? seconds : 0);
  if (withTone) {
    toneTrack.emplace(output);
    if (const int status = toneTrack->open(); status < 0) return cannotStart(status);
  }
  // The header describes the streams, so both tracks must have been added by now.
  if (const int status = avformat_write_header(output, nullptr); status < 0) return cannotStart(status);

  // One thread feeds both tracks in time order, so the muxer interleaves them without
  // holding much back.
  int index = 0;
  while (index < frames || tone.written() < tone.total()) {
    // At a tie the sound goes first: at 30 fps with frame 3 next, a tone time of 0.1 s or less
    // picks the tone. Once one track has run out, the other is written without comparing times.
    const bool toneNext =
        tone.written() < tone.total() && (index == frames || tone.time() <= MediaTime{index, fps});
    const int status = toneNext ? toneTrack->write(tone.next()) : video.write(index++, draw, size);
    if (status < 0) return failed(status);
  }
  if (const int status = video.finish(); status < 0) return failed(status);
  if (toneTrack) {
    if (const int status = toneTrack->finish(); status < 0) return failed(status);
  }
  if (const int status = LibAv::finish(output); status < 0) return failed(status);
  return {};
}

// What the file doesn't tell keeps the default of Facts: an unknown duration, or the size when
// there is no video track.
Result<Facts, VideoExportError> inspect(const QString& path) {
  const auto opened = LibAv::openInput(path);
  if (!opened) return VideoExportError::failed(opened.error());
  const AVFormatContext* input = opened.value().get();
  Facts facts;
  if (input->duration != AV_NOPTS_VALUE) facts.duration = double(input->duration) / AV_TIME_BASE;
  if (const AVStream* video = LibAv::firstVideoStream(input)) {
    // The size as stored; a rotation noted in the stream is not applied.
    facts.size = {double(video->codecpar->width), double(video->codecpar->height)};
  }
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) facts.hasAudio = true;
  }
  return facts;
}

}  // namespace tovi::LibAvSyntheticVideo
