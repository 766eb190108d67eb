/*
 * Wraps FFmpeg's steps for opening, decoding, encoding and writing media files, turning its status
 * codes into results or error text. An output is made by openOutput, given its streams, then fed
 * packets through encode, which is drained with a null frame before finish. The library needs the
 * container's header written after the streams are added and before the first packet. The output's
 * bytes pass through writeToFile and seekInFile to a descriptor kept in the I/O context, which
 * closeFile flushes, frees and closes on both the finished and the abandoned path.
 */
#include "Modules/Video/LibAv.h"

#include "ToviKit/Files/PrivateFiles.h"

#include <QFile>

extern "C" {
#include <libavutil/display.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>

namespace tovi::LibAv {

namespace {

// A plain path can read as a protocol ("pipe:", "concat:"); naming the file protocol
// keeps it a path.
QByteArray fileUrl(const QString& path) { return "file:" + QFile::encodeName(path); }

// The encoders report their statistics on every file; only errors belong in the program's
// output.
void quietLog() {
  // The static's initialiser runs once, even with several threads arriving together. The log level
  // it sets holds for the whole process.
  static const bool quieted = (av_log_set_level(AV_LOG_ERROR), true);
  Q_UNUSED(quieted);
}

// The library's own way to open a file for writing creates it readable by everyone; an
// output is written through a descriptor of ours instead, on a file only its owner can read.
constexpr int outputBufferSize = 1 << 16;

// The opaque pointer is the descriptor number itself, not an address, so there is nothing behind
// it to allocate or free.
int fileOf(void* opaque) { return int(reinterpret_cast<std::intptr_t>(opaque)); }

int writeToFile(void* opaque, uint8_t* bytes, int size) {
  // One write may take only part of the bytes, so the loop goes on from where it stopped: of 65536
  // bytes with 40000 taken, 25536 are left. An interrupted call is simply repeated.
  for (int left = size; left > 0;) {
    const ssize_t written = ::write(fileOf(opaque), bytes, std::size_t(left));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return AVERROR(errno);
    bytes += written;
    left -= int(written);
  }
  return size;
}

int64_t seekInFile(void* opaque, int64_t offset, int whence) {
  // With this flag the library asks for the file's size and expects the position to stay put.
  // AVSEEK_FORCE is masked out below because lseek knows only the plain whence values.
  if (whence & AVSEEK_SIZE) {
    struct stat info;
    return ::fstat(fileOf(opaque), &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
  }
  const off_t at = ::lseek(fileOf(opaque), off_t(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : int64_t(at);
}

// Flushes what the context still holds, frees it and closes its file; 0 or the first error.
int closeFile(AVIOContext*& context) {
  // Null for a muxer that needs no file, and after an earlier close: freeing the context nulls the
  // caller's pointer, so CloseOutput does nothing more to the file after finish.
  if (!context) return 0;
  avio_flush(context);
  int status = context->error;
  // Read before the context that holds it is freed. The buffer is freed through the context, since
  // the library may have replaced the one first handed over.
  const int fd = fileOf(context->opaque);
  av_freep(&context->buffer);
  avio_context_free(&context);
  if (::close(fd) != 0 && status >= 0) status = AVERROR(errno);
  return status;
}

}  // namespace

void CloseOutput::operator()(AVFormatContext* context) const {
  // Freeing the format context does not close its I/O context, so that goes first, while the
  // pointer to it can still be reached.
  if (context) closeFile(context->pb);
  avformat_free_context(context);
}

QString errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return QString::fromUtf8(text);
}

Result<Input, QString> openInput(const QString& path) {
  quietLog();
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* opened = nullptr;
  const int status = avformat_open_input(&opened, fileUrl(path).constData(), nullptr, &options);
  av_dict_free(&options);
  if (status < 0) return errorText(status);
  // Ownership starts only here because a failed open has already freed the context. From now on an
  // early return closes the file.
  Input input(opened);
  if (const int found = avformat_find_stream_info(input.get(), nullptr); found < 0) return errorText(found);
  return input;
}

bool lostIndexedData(AVFormatContext* input) {
  const qint64 size = avio_size(input->pb);
  if (size < 0) return false;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    AVStream* stream = input->streams[i];
    const int count = avformat_index_get_entries_count(stream);
    for (int k = 0; k < count; ++k) {
      const AVIndexEntry* entry = avformat_index_get_entry(stream, k);
      // An entry may end exactly at the file's end: with 1000 bytes, one at 900 of size 100 fits,
      // while one of size 200 would need 1100 and shows the loss.
      if (entry->pos + entry->size > size) return true;
    }
  }
  return false;
}

Result<Output, QString> openOutput(const QString& path, const char* format) {
  quietLog();
  const QByteArray url = fileUrl(path);
  AVFormatContext* made = nullptr;
  if (const int status = avformat_alloc_output_context2(&made, nullptr, format, url.constData());
      status < 0) {
    return errorText(status);
  }
  Output output(made);
  if (output->oformat->flags & AVFMT_NOFILE) return output;
  const Result<int, std::error_code> fd = PrivateFiles::create(path);
  if (!fd) return QString::fromStdString(fd.error().message());
  auto* buffer = static_cast<unsigned char*>(av_malloc(outputBufferSize));
  output->pb = buffer ? avio_alloc_context(buffer, outputBufferSize, 1,
                                           reinterpret_cast<void*>(std::intptr_t(fd.value())), nullptr,
                                           writeToFile, seekInFile)
                      : nullptr;
  if (!output->pb) {
    // No context took over the buffer or the descriptor, and with a null pb the Output's deleter
    // won't close the file, so both are released here.
    av_free(buffer);
    ::close(fd.value());
    return errorText(AVERROR(ENOMEM));
  }
  output->flags |= AVFMT_FLAG_CUSTOM_IO;
  return output;
}

int finish(AVFormatContext* output) {
  // The trailer goes through the I/O context, so it precedes the close. The file is closed even if
  // the trailer fails, and the trailer's error is the one reported.
  const int trailer = av_write_trailer(output);
  const int closed = closeFile(output->pb);
  return trailer < 0 ? trailer : closed;
}

Result<EncodedStream, int> addEncodedStream(AVFormatContext* output, const char* name,
                                            const std::function<void(AVCodecContext&)>& configure) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) return AVERROR_ENCODER_NOT_FOUND;
  EncodedStream made{CodecContext(avcodec_alloc_context3(codec)), avformat_new_stream(output, nullptr)};
  if (!made.encoder || !made.stream) return AVERROR(ENOMEM);
  configure(*made.encoder);
  // Has to be set before opening: the encoder then puts its headers in extradata, which the
  // parameter copy below passes to the muxer.
  if (output->oformat->flags & AVFMT_GLOBALHEADER) made.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int opened = avcodec_open2(made.encoder.get(), codec, nullptr); opened < 0) return opened;
  // Only a request: the muxer may choose another time base when it writes the header, which is why
  // encode rescales to the stream's current one.
  made.stream->time_base = made.encoder->time_base;
  if (const int copied = avcodec_parameters_from_context(made.stream->codecpar, made.encoder.get());
      copied < 0) {
    return copied;
  }
  return made;
}

Result<AVStream*, int> addCopiedStream(AVFormatContext* output, const AVStream* source) {
  AVStream* copy = avformat_new_stream(output, nullptr);
  if (!copy) return AVERROR(ENOMEM);
  if (const int copied = avcodec_parameters_copy(copy->codecpar, source->codecpar); copied < 0) return copied;
  // The source container's tag for the codec may mean nothing in the output's; the muxer
  // picks its own.
  copy->codecpar->codec_tag = 0;
  copy->time_base = source->time_base;
  for (int k = 0; k < source->nb_side_data; ++k) {
    const AVPacketSideData& data = source->side_data[k];
    uint8_t* kept = av_stream_new_side_data(copy, data.type, data.size);
    if (!kept) return AVERROR(ENOMEM);
    std::copy_n(data.data, data.size, kept);
  }
  return copy;
}

int encode(const EncodedStream& target, const AVFrame* frame, AVFormatContext* output) {
  AVCodecContext* encoder = target.encoder.get();
  const AVStream* stream = target.stream;
  if (const int sent = avcodec_send_frame(encoder, frame); sent < 0) return sent;
  const Packet packet(av_packet_alloc());
  if (!packet) return AVERROR(ENOMEM);
  while (true) {
    const int received = avcodec_receive_packet(encoder, packet.get());
    // Either the encoder wants another frame or it is fully drained; both are success. Emptying it
    // on each call also leaves it ready to accept the next frame.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return 0;
    if (received < 0) return received;
    // The H.264 encoder leaves durations out; without them the muxer ends the track at the
    // start of its last frame instead of its end.
    if (!packet->duration && encoder->codec_type == AVMEDIA_TYPE_VIDEO && encoder->framerate.num > 0) {
      // One frame's length in encoder ticks: at 30 frames a second and a time base of 1/600, that
      // is 20. It is set before the rescale, which converts durations too.
      packet->duration = av_rescale_q(1, av_inv_q(encoder->framerate), encoder->time_base);
    }
    av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, so the same one serves
    // the next round.
    if (const int written = av_interleaved_write_frame(output, packet.get()); written < 0) return written;
  }
}

int encodeWaiting(const EncodedStream& target, AVAudioFifo* fifo, int minimum, qint64& sent,
                  AVFormatContext* output) {
  const AVCodecContext* encoder = target.encoder.get();
  // The floor of 1 ends the loop on an empty fifo even when minimum is 0. With 2500 samples and a
  // frame size of 1024, a minimum of 1024 encodes two frames and leaves 452; a minimum of 1 sends
  // those too.
  while (av_audio_fifo_size(fifo) >= std::max(minimum, 1)) {
    const Frame frame(av_frame_alloc());
    if (!frame) return AVERROR(ENOMEM);
    frame->nb_samples = std::min(av_audio_fifo_size(fifo), encoder->frame_size);
    frame->format = encoder->sample_fmt;
    frame->sample_rate = encoder->sample_rate;
    if (const int copied = av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout); copied < 0) {
      return copied;
    }
    if (const int allocated = av_frame_get_buffer(frame.get(), 0); allocated < 0) return allocated;
    const int read = av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), frame->nb_samples);
    if (read < 0) return read;
    // Counted in samples, so the encoder's time base must be one over its sample rate for the
    // timestamps to be right.
    frame->pts = sent;
    sent += frame->nb_samples;
    if (const int encoded = encode(target, frame.get(), output); encoded < 0) return encoded;
  }
  return 0;
}

AVStream* firstVideoStream(const AVFormatContext* input) {
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    AVStream* stream = input->streams[i];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      return stream;
    }
  }
  return nullptr;
}

int quarterTurns(const AVStream* stream) {
  const auto* matrix =
      reinterpret_cast<const std::int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
  if (!matrix) return 0;
  // The library gives the angle the matrix turns the picture counterclockwise.
  const double counterclockwise = av_display_rotation_get(matrix);
  if (std::isnan(counterclockwise)) return 0;
  // The sign flips to clockwise and the remainder may be negative: 90 degrees counterclockwise
  // gives -1, which becomes 3.
  const long turns = std::lround(-counterclockwise / 90) % 4;
  return int(turns < 0 ? turns + 4 : turns);
}

Result<CodecContext, int> openDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return AVERROR_DECODER_NOT_FOUND;
  CodecContext decoder(avcodec_alloc_context3(codec));
  if (!decoder) return AVERROR(ENOMEM);
  if (const int copied = avcodec_parameters_to_context(decoder.get(), stream->codecpar); copied < 0) return copied;
  decoder->pkt_timebase = stream->time_base;
  decoder->thread_count = 0;
  if (const int opened = avcodec_open2(decoder.get(), codec, nullptr); opened < 0) return opened;
  return decoder;
}

}  // namespace tovi::LibAv
