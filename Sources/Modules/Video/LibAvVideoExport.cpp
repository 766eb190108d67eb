#include "Modules/Video/LibAvVideoExport.h"

#include "Modules/Video/LibAv.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovi::LibAvVideoExport {

using namespace VideoExport;

namespace {

using Trimmed = Result<void, VideoExportError>;
using Compacted = Result<CompactPlan, VideoExportError>;

VideoExportError cannotStart(int status) { return VideoExportError::cannotStart(LibAv::errorText(status)); }
VideoExportError failed(int status) { return VideoExportError::failed(LibAv::errorText(status)); }
VideoExportError badRange() { return VideoExportError::cannotStart(QStringLiteral("range")); }

// `time` in the units of `timeBase`, rounded down.
qint64 inUnits(MediaTime time, AVRational timeBase) {
  return av_rescale_q_rnd(time.value, {1, time.timescale}, timeBase, AV_ROUND_DOWN);
}

// The source's timestamps at which `range` starts and ends.
struct Window {
  qint64 start = 0;
  qint64 end = 0;
};

Window window(MediaTimeRange range, AVRational timeBase) {
  const qint64 start = inUnits(range.start, timeBase);
  return {start, start + inUnits(range.duration, timeBase)};
}

// An empty or inverted range, or one before the file's start, cuts nothing.
bool isEmpty(MediaTimeRange range) { return range.duration.value <= 0 || range.start.value < 0; }

// A range that starts where the file has already ended cuts nothing either.
bool startsPastTheEnd(MediaTimeRange range, const AVFormatContext* input) {
  return input->duration != AV_NOPTS_VALUE && range.start >= MediaTime{input->duration, AV_TIME_BASE};
}

bool isVideoTrack(const AVStream* stream) {
  // A cover picture is stored as a one-frame video stream but is no video track.
  return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
         !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// Both timestamps of `packet` moved back by `offset`.
void shift(AVPacket* packet, qint64 offset) {
  if (packet->pts != AV_NOPTS_VALUE) packet->pts -= offset;
  if (packet->dts != AV_NOPTS_VALUE) packet->dts -= offset;
}

// Seeks every track to the key frame at or before `time`, so that decoding or copying from
// there reaches the frame shown at `time`.
int seekBefore(AVFormatContext* input, MediaTime time) {
  if (time.value == 0) return 0;
  return av_seek_frame(input, -1, inUnits(time, AV_TIME_BASE_Q), AVSEEK_FLAG_BACKWARD);
}

// The next packet of `input`; AVERROR_EOF only at the true end of the media, an error when
// the data runs out before the index does (a file cut short, even while it is being read).
int readPacket(AVFormatContext* input, AVPacket* packet) {
  const int read = av_read_frame(input, packet);
  return read == AVERROR_EOF && LibAv::lostIndexedData(input) ? AVERROR_INVALIDDATA : read;
}

// One copied track: the source's stream, its twin in the output and where the range ends
// in the source's timestamps.
struct CopiedTrack {
  const AVStream* source = nullptr;
  AVStream* copy = nullptr;
  Window window;
  // The latest presentation time copied.
  int64_t lastShown = std::numeric_limits<int64_t>::min();
  bool ended = false;
};

}  // namespace

Trimmed trim(const QString& source, MediaTimeRange range, const QString& to) {
  QFile::remove(to);
  if (isEmpty(range)) return badRange();
  auto opened = LibAv::openInput(source);
  if (!opened) return VideoExportError::failed(opened.error());
  AVFormatContext* input = opened.value().get();
  if (startsPastTheEnd(range, input)) return badRange();

  // The video and sound tracks an MP4 file can hold; the rest (data, subtitles, a cover
  // picture) are left out, as a lossless export leaves out what it cannot carry.
  const AVOutputFormat* mp4 = av_guess_format("mp4", nullptr, nullptr);
  std::vector<CopiedTrack> tracks(input->nb_streams);
  int copyable = 0;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    const bool media = isVideoTrack(stream) || stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    if (media && avformat_query_codec(mp4, stream->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 1) {
      tracks[i].source = stream;
      ++copyable;
    }
  }
  if (!copyable) return VideoExportError::cannotStart(QStringLiteral("passthrough"));

  auto created = LibAv::openOutput(to, "mp4");
  if (!created) return VideoExportError::cannotStart(created.error());
  AVFormatContext* output = created.value().get();
  for (CopiedTrack& track : tracks) {
    if (!track.source) continue;
    auto added = LibAv::addCopiedStream(output, track.source);
    if (!added) return cannotStart(added.error());
    track.copy = added.value();
    track.window = window(range, track.source->time_base);
  }
  if (const int started = avformat_write_header(output, nullptr); started < 0) return cannotStart(started);
  if (const int sought = seekBefore(input, range.start); sought < 0) return failed(sought);

  const LibAv::Packet packet(av_packet_alloc());
  if (!packet) return failed(AVERROR(ENOMEM));
  int open = copyable;
  while (open > 0) {
    const int read = readPacket(input, packet.get());
    if (read == AVERROR_EOF) break;
    if (read < 0) return failed(read);
    CopiedTrack& track = tracks[size_t(packet->stream_index)];
    const qint64 time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    const bool before = track.source && track.source->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
                        packet->pts != AV_NOPTS_VALUE && packet->pts + packet->duration <= track.window.start;
    if (!track.source || track.ended || time == AV_NOPTS_VALUE || before) {
      // Sound is cut where it starts: no sound packet needs one before it, unlike a video
      // frame that needs its key frame.
      av_packet_unref(packet.get());
      continue;
    }
    // Every packet decoded before the end is needed, and so are those decoded after it but
    // shown before a frame already copied: without them the picture would skip a frame.
    // Decoding times only grow, so once past both the track has no more to give.
    const bool shownEarlier = packet->pts != AV_NOPTS_VALUE && packet->pts < track.lastShown;
    if (time >= track.window.end && !shownEarlier) {
      if (time >= track.lastShown) {
        track.ended = true;
        --open;
      }
      av_packet_unref(packet.get());
      continue;
    }
    if (packet->pts != AV_NOPTS_VALUE) track.lastShown = std::max(track.lastShown, packet->pts);
    // The range's start becomes 0; what comes before it gets a negative time, which the MP4
    // muxer keeps and hides behind an edit list.
    shift(packet.get(), track.window.start);
    av_packet_rescale_ts(packet.get(), track.source->time_base, track.copy->time_base);
    packet->stream_index = track.copy->index;
    packet->pos = -1;
    if (const int written = av_interleaved_write_frame(output, packet.get()); written < 0) return failed(written);
  }
  if (const int finished = LibAv::finish(output); finished < 0) return failed(finished);
  return {};
}

namespace {

// Calls `use` with every frame `decoder` gives for `packet`; a null packet drains it.
// 0, or the first error of the decoder or of `use`.
template <typename Use>
int decode(AVCodecContext* decoder, const AVPacket* packet, AVFrame* frame, Use&& use) {
  if (const int sent = avcodec_send_packet(decoder, packet); sent < 0 && sent != AVERROR_EOF) return sent;
  while (true) {
    const int received = avcodec_receive_frame(decoder, frame);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return 0;
    if (received < 0) return received;
    const int used = use(frame);
    av_frame_unref(frame);
    if (used < 0) return used;
  }
}

// Decoded video in, H.264 out: frames before the range are held back, frames closer than
// 0.98 of a frame of the plan's rate to the last kept one are dropped, the rest are scaled
// to the plan's size and encoded at their source time less the range's start.
class VideoPath {
 public:
  VideoPath(const AVStream* source, Window window, const CompactPlan& plan, const Progress& progress)
      : source_(source),
        window_(window),
        minGap_(1 / plan.fps),
        start_(seconds(window.start)),
        total_(std::max(seconds(window.end) - start_, 0.001)),
        progress_(progress) {}

  int open(AVFormatContext* output, const CompactPlan& plan) {
    output_ = output;
    const AVCodecParameters* facts = source_->codecpar;
    const int fps = int(plan.fps);
    auto made = LibAv::addEncodedStream(output, "libx264", [&](AVCodecContext& encoder) {
      encoder.width = int(plan.size.width);
      encoder.height = int(plan.size.height);
      encoder.pix_fmt = AV_PIX_FMT_YUV420P;
      encoder.time_base = source_->time_base;
      encoder.framerate = {fps, 1};
      encoder.bit_rate = plan.videoBitRate;
      // A cap on the peaks keeps hard passages from pushing the file over its target.
      encoder.rc_max_rate = plan.videoBitRate * 3 / 2;
      encoder.rc_buffer_size = int(std::min<qint64>(plan.videoBitRate * 2, std::numeric_limits<int>::max()));
      encoder.gop_size = 2 * fps;
      encoder.sample_aspect_ratio = {1, 1};
      // Scaling keeps the colours' coding; say which it is.
      encoder.colorspace = facts->color_space;
      encoder.color_range = facts->color_range;
      encoder.color_primaries = facts->color_primaries;
      encoder.color_trc = facts->color_trc;
      av_opt_set(encoder.priv_data, "profile", "high", 0);
    });
    if (!made) return made.error();
    track_ = std::move(made).value();
    scaled_.reset(av_frame_alloc());
    held_.reset(av_frame_alloc());
    if (!scaled_ || !held_) return AVERROR(ENOMEM);
    scaled_->format = AV_PIX_FMT_YUV420P;
    scaled_->width = track_.encoder->width;
    scaled_->height = track_.encoder->height;
    return av_frame_get_buffer(scaled_.get(), 0);
  }

  bool ended() const { return ended_; }
  bool keptAny() const { return kept_ > 0; }

  int take(AVFrame* frame) {
    const qint64 time = frame->best_effort_timestamp;
    if (ended_ || time == AV_NOPTS_VALUE) return 0;
    // The last frame before the start is the one on screen at the start.
    if (time < window_.start) {
      av_frame_unref(held_.get());
      return av_frame_ref(held_.get(), frame);
    }
    if (time >= window_.end) {
      ended_ = true;
      return 0;
    }
    if (held_->buf[0] && time > window_.start) {
      if (const int status = keep(held_.get(), window_.start); status < 0) return status;
    }
    av_frame_unref(held_.get());
    return keep(frame, time);
  }

  // A range that starts after the file's last frame still shows that frame.
  int finish() {
    if (held_->buf[0]) {
      if (const int status = keep(held_.get(), window_.start); status < 0) return status;
    }
    return LibAv::encode(track_, nullptr, output_);
  }

 private:
  int keep(const AVFrame* frame, qint64 time) {
    const double t = seconds(time);
    if (t - lastKept_ < 0.98 * minGap_) return 0;
    lastKept_ = t;
    // The same scaler while the frames keep their size and format; a new one when they change.
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height, AVPixelFormat(frame->format),
                                   scaled_->width, scaled_->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                                   nullptr, nullptr));
    if (!scaler_) return AVERROR(EINVAL);
    if (const int writable = av_frame_make_writable(scaled_.get()); writable < 0) return writable;
    sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, scaled_->data, scaled_->linesize);
    scaled_->pts = time - window_.start;
    // The encoder counts its key-frame interval in frames; thinned or irregular frames
    // need one by the clock as well.
    const bool key = kept_ == 0 || t - lastKey_ >= 2 - 1e-6;
    if (key) lastKey_ = t;
    scaled_->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    ++kept_;
    if (const int encoded = LibAv::encode(track_, scaled_.get(), output_); encoded < 0) return encoded;
    if (progress_) progress_(std::clamp((t - start_) / total_, 0.0, 1.0));
    return 0;
  }

  double seconds(qint64 time) const { return double(time) * av_q2d(source_->time_base); }

  const AVStream* const source_;
  const Window window_;
  const double minGap_;
  const double start_;
  const double total_;
  const Progress& progress_;
  AVFormatContext* output_ = nullptr;
  LibAv::EncodedStream track_;
  LibAv::Scaler scaler_;
  LibAv::Frame scaled_;
  LibAv::Frame held_;
  double lastKept_ = -std::numeric_limits<double>::infinity();
  double lastKey_ = 0;
  qint64 kept_ = 0;
  bool ended_ = false;
};

// Decoded sound in, AAC out: resampled to 48 kHz stereo, cut to the range by the sample,
// and regrouped into the encoder's frames.
class AudioPath {
 public:
  static constexpr int rate = 48000;

  AudioPath(const AVStream* source, MediaTimeRange range)
      : source_(source),
        start_(range.start.seconds()),
        limit_(av_rescale_q(range.duration.value, {1, range.duration.timescale}, {1, rate})) {}

  int open(AVFormatContext* output, const CompactPlan& plan) {
    output_ = output;
    auto made = LibAv::addEncodedStream(output, "aac", [&](AVCodecContext& encoder) {
      encoder.sample_fmt = AV_SAMPLE_FMT_FLTP;
      encoder.sample_rate = rate;
      encoder.ch_layout = AV_CHANNEL_LAYOUT_STEREO;
      encoder.bit_rate = plan.audioBitRate;
      encoder.time_base = {1, rate};
    });
    if (!made) return made.error();
    track_ = std::move(made).value();
    converted_.reset(av_frame_alloc());
    fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, track_.encoder->frame_size));
    return converted_ && fifo_ ? 0 : AVERROR(ENOMEM);
  }

  bool ended() const { return position_ >= limit_; }

  int take(AVFrame* frame) {
    if (ended()) return 0;
    if (!resampler_) {
      SwrContext* made = nullptr;
      const int allocated =
          swr_alloc_set_opts2(&made, &track_.encoder->ch_layout, AV_SAMPLE_FMT_FLTP, rate, &frame->ch_layout,
                              AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
      resampler_.reset(made);
      if (allocated < 0) return allocated;
      if (const int ready = swr_init(resampler_.get()); ready < 0) return ready;
      // Where the first decoded sample lands in the output: before the range it is negative.
      const qint64 time = frame->best_effort_timestamp;
      const double t = time == AV_NOPTS_VALUE ? start_ : double(time) * av_q2d(source_->time_base);
      position_ = std::llround((t - start_) * rate);
    }
    return convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  }

  int finish() {
    if (resampler_ && !ended()) {
      // What the resampler still holds.
      if (const int rest = convert(nullptr, 0); rest < 0) return rest;
    }
    if (const int rest = LibAv::encodeWaiting(track_, fifo_.get(), 1, sent_, output_); rest < 0) return rest;
    return LibAv::encode(track_, nullptr, output_);
  }

 private:
  int convert(const uint8_t** samples, int count) {
    AVFrame* out = converted_.get();
    av_frame_unref(out);
    out->format = AV_SAMPLE_FMT_FLTP;
    out->nb_samples = swr_get_out_samples(resampler_.get(), count);
    if (out->nb_samples <= 0) return 0;
    if (const int copied = av_channel_layout_copy(&out->ch_layout, &track_.encoder->ch_layout); copied < 0) {
      return copied;
    }
    if (const int allocated = av_frame_get_buffer(out, 0); allocated < 0) return allocated;
    const int got = swr_convert(resampler_.get(), out->data, out->nb_samples, samples, count);
    if (got < 0) return got;
    // Only the samples inside the range go on.
    const qint64 from = std::clamp<qint64>(-position_, 0, got);
    const qint64 to = std::clamp<qint64>(limit_ - position_, from, got);
    if (to > from) {
      if (!started_) {
        sent_ = position_ + from;
        started_ = true;
      }
      void* planes[] = {out->data[0] + from * int(sizeof(float)), out->data[1] + from * int(sizeof(float))};
      if (const int kept = av_audio_fifo_write(fifo_.get(), planes, int(to - from)); kept < 0) return kept;
    }
    position_ += got;
    return LibAv::encodeWaiting(track_, fifo_.get(), track_.encoder->frame_size, sent_, output_);
  }

  const AVStream* const source_;
  const double start_;
  // Samples in the range.
  const qint64 limit_;
  AVFormatContext* output_ = nullptr;
  LibAv::EncodedStream track_;
  LibAv::Resampler resampler_;
  LibAv::Frame converted_;
  LibAv::AudioFifo fifo_;
  // The output sample the next converted one lands on.
  qint64 position_ = 0;
  qint64 sent_ = 0;
  bool started_ = false;
};

}  // namespace

Compacted compact(const QString& source, const QString& to, qint64 targetBytes, std::optional<MediaTimeRange> asked,
                  const Progress& progress, Planner plan) {
  QFile::remove(to);
  if (asked && isEmpty(*asked)) return badRange();
  auto opened = LibAv::openInput(source);
  if (!opened) return VideoExportError::failed(opened.error());
  AVFormatContext* input = opened.value().get();
  const AVStream* videoSource = nullptr;
  const AVStream* audioSource = nullptr;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    if (!videoSource && isVideoTrack(stream)) videoSource = stream;
    if (!audioSource && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) audioSource = stream;
  }
  if (!videoSource) return VideoExportError::noVideoTrack();
  const qint64 length = input->duration == AV_NOPTS_VALUE ? 0 : input->duration;
  const MediaTimeRange range = asked.value_or(MediaTimeRange{{0, 1}, {length, AV_TIME_BASE}});
  if (isEmpty(range) || startsPastTheEnd(range, input)) return badRange();
  const CompactPlan used = plan({double(videoSource->codecpar->width), double(videoSource->codecpar->height)},
                                range.duration.seconds(), audioSource != nullptr, targetBytes);

  auto videoDecoder = LibAv::openDecoder(videoSource);
  if (!videoDecoder) return cannotStart(videoDecoder.error());
  std::optional<Result<LibAv::CodecContext, int>> audioDecoder;
  if (audioSource) {
    audioDecoder = LibAv::openDecoder(audioSource);
    if (!*audioDecoder) return cannotStart(audioDecoder->error());
  }

  auto created = LibAv::openOutput(to, "mp4");
  if (!created) return VideoExportError::cannotStart(created.error());
  AVFormatContext* output = created.value().get();
  VideoPath video(videoSource, window(range, videoSource->time_base), used, progress);
  if (const int status = video.open(output, used); status < 0) return cannotStart(status);
  std::optional<AudioPath> audio;
  if (audioSource) {
    audio.emplace(audioSource, range);
    if (const int status = audio->open(output, used); status < 0) return cannotStart(status);
  }
  AVDictionary* options = nullptr;
  // The index goes before the media, so a player can start before the file has arrived.
  av_dict_set(&options, "movflags", "+faststart", 0);
  const int started = avformat_write_header(output, &options);
  av_dict_free(&options);
  if (started < 0) return cannotStart(started);
  if (const int sought = seekBefore(input, range.start); sought < 0) return failed(sought);

  // One loop reads the file in its own order, which interleaves the tracks.
  const LibAv::Packet packet(av_packet_alloc());
  const LibAv::Frame frame(av_frame_alloc());
  if (!packet || !frame) return failed(AVERROR(ENOMEM));
  const auto takeVideo = [&](AVFrame* decoded) { return video.take(decoded); };
  const auto takeAudio = [&](AVFrame* decoded) { return audio->take(decoded); };
  while (!video.ended() || (audio && !audio->ended())) {
    const int read = readPacket(input, packet.get());
    if (read == AVERROR_EOF) break;
    if (read < 0) return failed(read);
    int status = 0;
    if (packet->stream_index == videoSource->index) {
      status = decode(videoDecoder.value().get(), packet.get(), frame.get(), takeVideo);
    } else if (audio && packet->stream_index == audioSource->index) {
      status = decode(audioDecoder->value().get(), packet.get(), frame.get(), takeAudio);
    }
    av_packet_unref(packet.get());
    if (status < 0) return failed(status);
  }
  if (const int status = decode(videoDecoder.value().get(), nullptr, frame.get(), takeVideo); status < 0) {
    return failed(status);
  }
  if (audio) {
    if (const int status = decode(audioDecoder->value().get(), nullptr, frame.get(), takeAudio); status < 0) {
      return failed(status);
    }
  }
  if (const int status = video.finish(); status < 0) return failed(status);
  if (!video.keptAny()) return VideoExportError::failed(QStringLiteral("reader"));
  if (audio) {
    if (const int status = audio->finish(); status < 0) return failed(status);
  }
  if (const int status = LibAv::finish(output); status < 0) return failed(status);
  return used;
}

}  // namespace tovi::LibAvVideoExport
