#include "Modules/Recording/LibAvRecordingWriter.h"

#include "Platform/Recording/PulseAudioCapture.h"
#include "ToviKit/Files/AtomicFile.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace tovi {

namespace {

Result<void, QString> libraryError(int code) { return LibAv::errorText(code); }

// The packets of `source` copied into a new MP4 at `to` with its index first.
Result<void, QString> remux(const QString& source, const QString& to) {
  auto input = LibAv::openInput(source);
  if (!input) return input.error();
  auto output = LibAv::openOutput(to, "mp4");
  if (!output) return output.error();
  std::vector<AVStream*> copies;
  for (unsigned i = 0; i < input.value()->nb_streams; ++i) {
    auto added = LibAv::addCopiedStream(output.value().get(), input.value()->streams[i]);
    if (!added) return libraryError(added.error());
    copies.push_back(added.value());
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "faststart", 0);
  const int started = avformat_write_header(output.value().get(), &options);
  av_dict_free(&options);
  if (started < 0) return libraryError(started);
  const LibAv::Packet packet(av_packet_alloc());
  if (!packet) return libraryError(AVERROR(ENOMEM));
  while (true) {
    const int read = av_read_frame(input.value().get(), packet.get());
    if (read == AVERROR_EOF) break;
    if (read < 0) return libraryError(read);
    const AVStream* from = input.value()->streams[packet->stream_index];
    AVStream* into = copies[std::size_t(packet->stream_index)];
    av_packet_rescale_ts(packet.get(), from->time_base, into->time_base);
    packet->stream_index = into->index;
    packet->pos = -1;
    if (const int written = av_interleaved_write_frame(output.value().get(), packet.get()); written < 0)
      return libraryError(written);
  }
  if (const int finished = LibAv::finish(output.value().get()); finished < 0) return libraryError(finished);
  return {};
}

}  // namespace

Result<std::unique_ptr<RecordingWriter>, QString> LibAvRecordingWriter::create(
    const QString& path, QSize size, int fps, const char* preset,
    std::chrono::steady_clock::time_point origin, bool withSound) {
  auto output = LibAv::openOutput(path, "mp4");
  if (!output) return output.error();
  std::unique_ptr<LibAvRecordingWriter> writer(new LibAvRecordingWriter);
  writer->frameTicks_ = timeBase.den / fps;
  writer->origin_ = origin;
  auto video = LibAv::addEncodedStream(output.value().get(), "libx264", [&](AVCodecContext& encoder) {
    encoder.width = size.width();
    encoder.height = size.height();
    encoder.pix_fmt = AV_PIX_FMT_YUV420P;
    encoder.time_base = timeBase;
    encoder.framerate = {fps, 1};
    encoder.gop_size = fps;
    // What the recording's converter produces.
    encoder.colorspace = AVCOL_SPC_SMPTE170M;
    encoder.color_range = AVCOL_RANGE_MPEG;
    av_opt_set(encoder.priv_data, "preset", preset, 0);
    // No frames held back for look-ahead or reordering: each frame is in the file as soon
    // as its fragment ends, and encoding keeps pace with the capture.
    av_opt_set(encoder.priv_data, "tune", "zerolatency", 0);
  });
  if (!video) return LibAv::errorText(video.error());
  writer->video_ = std::move(video).value();
  if (withSound) {
    auto sound = LibAv::addEncodedStream(output.value().get(), "aac", [](AVCodecContext& encoder) {
      encoder.sample_fmt = AV_SAMPLE_FMT_FLTP;
      encoder.sample_rate = PulseAudioCapture::sampleRate;
      encoder.ch_layout = AV_CHANNEL_LAYOUT_STEREO;
      encoder.bit_rate = 128000;
      encoder.time_base = {1, PulseAudioCapture::sampleRate};
    });
    if (!sound) return LibAv::errorText(sound.error());
    writer->sound_ = std::move(sound).value();
    writer->soundWaiting_.reset(
        av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, PulseAudioCapture::channels, writer->sound_->encoder->frame_size));
    if (!writer->soundWaiting_) return LibAv::errorText(AVERROR(ENOMEM));
  }
  AVFormatContext* context = output.value().get();
  // Every fragment reaches the file as soon as the muxer writes it.
  context->flags |= AVFMT_FLAG_FLUSH_PACKETS;
  // The frames are not held back to interleave them with the sound, which comes a little
  // later: a fragment is in the file as soon as its frames are encoded, and its sound may
  // go into the next fragment, which the format allows.
  context->max_interleave_delta = 1;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
  const int started = avformat_write_header(context, &options);
  av_dict_free(&options);
  if (started < 0) return LibAv::errorText(started);
  writer->output_ = std::move(output).value();
  return std::unique_ptr<RecordingWriter>(std::move(writer));
}

Result<void, QString> LibAvRecordingWriter::write(AVFrame* frame, std::chrono::steady_clock::time_point grabbed) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(grabbed - origin_);
  std::int64_t pts = av_rescale_q(elapsed.count(), {1, 1000000}, timeBase);
  pts = std::max(pts, lastPts_ + 1);
  // A key frame at least every second: this one when the next on time would come later.
  const bool key = lastPts_ < 0 || pts + frameTicks_ - lastKey_ > timeBase.den;
  if (key) lastKey_ = pts;
  frame->pts = pts;
  frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  lastPts_ = pts;
  if (const int encoded = LibAv::encode(video_, frame, output_.get()); encoded < 0) return libraryError(encoded);
  return {};
}

Result<void, QString> LibAvRecordingWriter::writeSound(const std::vector<float>& samples) {
  static_assert(PulseAudioCapture::channels == 2, "the sound is stereo");
  // The encoder takes one plane a channel.
  const std::size_t frames = samples.size() / PulseAudioCapture::channels;
  std::vector<float> left(frames), right(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    left[i] = samples[2 * i];
    right[i] = samples[2 * i + 1];
  }
  void* planes[] = {left.data(), right.data()};
  if (av_audio_fifo_write(soundWaiting_.get(), planes, int(frames)) < int(frames))
    return libraryError(AVERROR(ENOMEM));
  const int encoded =
      LibAv::encodeWaiting(*sound_, soundWaiting_.get(), sound_->encoder->frame_size, soundSent_, output_.get());
  if (encoded < 0) return libraryError(encoded);
  return {};
}

Result<void, QString> LibAvRecordingWriter::close() {
  int drained = LibAv::encode(video_, nullptr, output_.get());
  if (sound_ && drained >= 0) drained = LibAv::encodeWaiting(*sound_, soundWaiting_.get(), 1, soundSent_, output_.get());
  if (sound_ && drained >= 0) drained = LibAv::encode(*sound_, nullptr, output_.get());
  const int finished = LibAv::finish(output_.get());
  if (drained < 0) return libraryError(drained);
  if (finished < 0) return libraryError(finished);
  return {};
}

Result<void, QString> LibAvRecordingWriter::finalise(const QString& path) {
  const QFileInfo file(path);
  const QString temporary = file.dir().filePath(QStringLiteral(".%1.finalising").arg(file.fileName()));
  // One left by an earlier attempt.
  QFile::remove(temporary);
  auto copied = remux(path, temporary);
  if (copied) {
    if (const auto moved = AtomicFile::replaceByMoving(temporary, path); !moved)
      copied = QString::fromLocal8Bit(moved.error().message());
  }
  if (!copied) QFile::remove(temporary);
  return copied;
}

}  // namespace tovi
