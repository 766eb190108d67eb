#pragma once

// Owners for the FFmpeg objects the video modules work with, and the steps every reader and
// writer of media files shares. It brings in the FFmpeg headers: include it from the
// modules' sources only, never from a header the program includes.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "ToviKit/Model/Result.h"

#include <QString>

#include <functional>
#include <memory>

namespace tovi::LibAv {

// Frees whichever FFmpeg object it is given with that object's own function.
struct Free {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
  void operator()(SwsContext* context) const { sws_freeContext(context); }
  void operator()(SwrContext* context) const { swr_free(&context); }
  void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
  void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

using CodecContext = std::unique_ptr<AVCodecContext, Free>;
using Frame = std::unique_ptr<AVFrame, Free>;
using Packet = std::unique_ptr<AVPacket, Free>;
using Scaler = std::unique_ptr<SwsContext, Free>;
using Resampler = std::unique_ptr<SwrContext, Free>;
using FilterGraph = std::unique_ptr<AVFilterGraph, Free>;
using AudioFifo = std::unique_ptr<AVAudioFifo, Free>;

struct CloseInput {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// A media file opened for reading.
using Input = std::unique_ptr<AVFormatContext, CloseInput>;

struct CloseOutput {
  void operator()(AVFormatContext* context) const;
};
// A media file being written; dropping it closes the file unfinished (finish() is the
// way to complete it).
using Output = std::unique_ptr<AVFormatContext, CloseOutput>;

// The library's message for an error code.
QString errorText(int code);

// Opens the local file at `path` and reads its stream facts. Only the file protocol is
// allowed, so neither the path nor a playlist inside the file reaches the network. The
// error is the library's message.
Result<Input, QString> openInput(const QString& path);
// Whether the file of `input` has become shorter than its index says: reading stops at the
// end of the data as if the media ended there, so a reader that reached the end asks this
// before it trusts the end. False for files without an index.
bool lostIndexedData(AVFormatContext* input);
// Creates a new file at `path` for the muxer named `format`, readable by its owner alone
// (the outputs are temporary files, in a folder other users may share). A file already
// there is refused (file exists): callers remove an old output first.
Result<Output, QString> openOutput(const QString& path, const char* format);
// Writes the trailer and closes the file; 0, or the first error (a short write included).
int finish(AVFormatContext* output);

// An encoder and the stream of the output it writes into.
struct EncodedStream {
  CodecContext encoder;
  AVStream* stream = nullptr;
};
// Finds the encoder called `name`, lets `configure` set it up, opens it and adds its stream
// to `output`; the error is the library's code.
Result<EncodedStream, int> addEncodedStream(AVFormatContext* output, const char* name,
                                            const std::function<void(AVCodecContext&)>& configure);

// Adds to `output` a stream that takes the packets of `source` as they are (a lossless
// copy), with its codec, time base and side data (a video's rotation); the error is the
// library's code.
Result<AVStream*, int> addCopiedStream(AVFormatContext* output, const AVStream* source);

// Sends `frame` to the encoder (null drains it) and writes every packet it gives back into
// its stream, interleaved by the muxer. 0 or the first error.
int encode(const EncodedStream& target, const AVFrame* frame, AVFormatContext* output);

// Encodes the samples waiting in `fifo` in the audio encoder's frames (its frame size, the
// last one shorter) while at least `minimum` are waiting; `sent` is the sample time of the
// next frame and moves past each one. 0 or the first error.
int encodeWaiting(const EncodedStream& target, AVAudioFifo* fifo, int minimum, qint64& sent,
                  AVFormatContext* output);

// The first video track of `input`, or null. A cover picture is stored as a one-frame
// video stream but is no video track.
AVStream* firstVideoStream(const AVFormatContext* input);

// The clockwise quarter turns (0 to 3) that show `stream` upright, from the rotation of its
// display matrix; 0 without one. A mirroring matrix counts for its rotation alone.
int quarterTurns(const AVStream* stream);

// A decoder for `stream`, opened, using the machine's cores; the error is the library's code.
Result<CodecContext, int> openDecoder(const AVStream* stream);

}  // namespace tovi::LibAv
