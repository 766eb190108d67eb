#include "Modules/Video/LibAvGIFEncoder.h"

#include "Modules/Video/LibAv.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace tovi::LibAvGIFEncoder {

using namespace GIFEncoder;

namespace {

using Outcome = Result<void, Failure>;

// The frame times: `count` of them, `delay` seconds apart from `start`.
struct Schedule {
  double start = 0;
  double delay = 1;
  int count = 1;

  double time(int i) const { return start + delay * i; }
  int centiseconds() const { return int(std::lround(delay * 100)); }
};

Schedule scheduleFor(const Options& options, double sourceSeconds) {
  // NaN counts as below 1 too.
  const double fps = options.fps >= 1 ? options.fps : 1;
  // std::round takes halves away from zero.
  const double delay = std::max(std::round(100 / fps), 2.0) / 100;
  const double start = options.timeRange ? options.timeRange->start.seconds() : 0;
  const double length =
      std::max(options.timeRange ? options.timeRange->duration.seconds() : sourceSeconds, 0.05);
  const double count = std::floor(length / delay);
  return {start, delay, int(std::clamp(count, 1.0, double(INT_MAX)))};
}

// The filters that turn a frame stored with `turns` clockwise quarter turns to go upright,
// each followed by a comma; none for an upright one.
const char* upright(int turns) {
  switch (turns) {
    case 1:
      return "transpose=clock,";
    case 2:
      return "hflip,vflip,";
    case 3:
      return "transpose=cclock,";
    default:
      return "";
  }
}

Size scaledSize(int width, int height, int maxPixelSide) {
  const int longer = std::max(width, height);
  if (longer <= maxPixelSide) return {double(width), double(height)};
  const double s = double(maxPixelSide) / longer;
  // At least one pixel, so a frame far wider than tall still has a row.
  return {std::max(std::round(width * s), 1.0), std::max(std::round(height * s), 1.0)};
}

// The video track of a source, with its decoder.
struct Reader {
  LibAv::Input input;
  AVStream* stream = nullptr;
  LibAv::CodecContext decoder;
};

Result<Reader, Failure> openReader(const QString& path) {
  auto opened = LibAv::openInput(path);
  if (!opened) return Failure(VideoExportError::failed(opened.error()));
  Reader reader{std::move(opened).value(), nullptr, nullptr};
  reader.stream = LibAv::firstVideoStream(reader.input.get());
  if (!reader.stream) return Failure(GIFEncoderError::noVideoTrack);
  auto decoder = LibAv::openDecoder(reader.stream);
  if (!decoder) return Failure(VideoExportError::failed(LibAv::errorText(decoder.error())));
  reader.decoder = std::move(decoder).value();
  return reader;
}

// Converts decoded frames to the filters' 32-bit colour at the GIF's size, into one
// picture that is used again once the filters have let go of it.
class Scaler {
 public:
  Scaler(int width, int height) : width_(width), height_(height), scaled_(av_frame_alloc()) {}

  // Null when out of memory.
  AVFrame* scale(const AVFrame& frame) {
    SwsContext* previous = scaler_.get();
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame.width, frame.height,
                                       AVPixelFormat(frame.format), width_, height_, AV_PIX_FMT_RGB32,
                                       SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_ || !scaled_) return nullptr;
    if (scaler_.get() != previous) {
      // The frame's own matrix and range: recordings and imported videos differ.
      const int matrix = frame.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame.colorspace);
      sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(matrix),
                               frame.color_range == AVCOL_RANGE_JPEG, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                               0, 1 << 16, 1 << 16);
    }
    if (!scaled_->buf[0]) {
      scaled_->format = AV_PIX_FMT_RGB32;
      scaled_->width = width_;
      scaled_->height = height_;
      if (av_frame_get_buffer(scaled_.get(), 0) < 0) return nullptr;
    } else if (av_frame_make_writable(scaled_.get()) < 0) {
      return nullptr;
    }
    sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height, scaled_->data, scaled_->linesize);
    return scaled_.get();
  }

 private:
  const int width_;
  const int height_;
  LibAv::Scaler scaler_;
  const LibAv::Frame scaled_;
};

// Hands `take` one frame per time of the schedule, in order: the decoded frame nearest the
// time within half a delay, scaled, or null when there is none; `take` may change the
// frame's fields but keeps no reference to it. A stretch the decoder refuses yields no
// frames, so its times get null. Once the source has ended, the times left get one null
// together (`times` counts them): a damaged file may claim a length of years. `take` answers
// 0 or an error, which ends the walk as cannotFinalize; the stop token is looked at after
// every call. For the palette's statistics alone the deblocking filter is skipped: it barely
// moves colours and takes a good part of the decoding time.
using Take = std::function<int(AVFrame* scaled, int times)>;

Outcome walk(const QString& path, const Schedule& schedule, Size size, const Take& take,
             const std::stop_token& stop, bool statisticsOnly = false) {
  auto opened = openReader(path);
  if (!opened) return opened.error();
  Reader& reader = opened.value();
  AVCodecContext* decoder = reader.decoder.get();
  if (statisticsOnly) decoder->skip_loop_filter = AVDISCARD_ALL;
  const AVRational timeBase = reader.stream->time_base;
  if (schedule.start > 0) {
    const auto target = qint64(std::floor(schedule.start / av_q2d(timeBase)));
    // Not seekable: decoding from the start reaches the same frames.
    av_seek_frame(reader.input.get(), reader.stream->index, target, AVSEEK_FLAG_BACKWARD);
  }

  Scaler scaler(int(size.width), int(size.height));
  const LibAv::Packet packet(av_packet_alloc());
  const LibAv::Frame decoded(av_frame_alloc());
  const LibAv::Frame candidate(av_frame_alloc());
  if (!packet || !decoded || !candidate) return Failure(GIFEncoderError::cannotFinalize);
  const double tolerance = schedule.delay / 2;
  double candidateTime = 0;
  int next = 0;

  // Hands the next `times` times the frame chosen for the first of them, or nothing where no
  // frame came close.
  const auto handOver = [&](int times = 1) -> std::optional<Failure> {
    AVFrame* scaled = nullptr;
    if (candidate->buf[0]) {
      scaled = scaler.scale(*candidate);
      if (!scaled) return GIFEncoderError::cannotFinalize;
      av_frame_unref(candidate.get());
    }
    if (take(scaled, times) < 0) return GIFEncoderError::cannotFinalize;
    next += times;
    if (stop.stop_requested()) return Stopped{};
    return std::nullopt;
  };
  // Hands over every time that no frame at or after `seconds` can come closer to.
  const auto settleBefore = [&](double seconds) -> std::optional<Failure> {
    while (next < schedule.count && seconds > schedule.time(next) + tolerance) {
      if (const auto failure = handOver()) return failure;
    }
    return std::nullopt;
  };
  const auto offer = [&](AVFrame* frame) -> std::optional<Failure> {
    const qint64 pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return std::nullopt;
    const double seconds = double(pts) * av_q2d(timeBase);
    if (const auto failure = settleBefore(seconds)) return failure;
    if (next == schedule.count) return std::nullopt;
    const double due = schedule.time(next);
    if (seconds >= due - tolerance &&
        (!candidate->buf[0] || std::abs(seconds - due) < std::abs(candidateTime - due))) {
      av_frame_unref(candidate.get());
      av_frame_move_ref(candidate.get(), frame);
      candidateTime = seconds;
    }
    return std::nullopt;
  };
  const auto receiveAll = [&]() -> std::optional<Failure> {
    // An error here is a frame the decoder could not make: it is left out.
    while (avcodec_receive_frame(decoder, decoded.get()) >= 0) {
      const auto failure = offer(decoded.get());
      av_frame_unref(decoded.get());
      if (failure) return failure;
    }
    return std::nullopt;
  };

  while (next < schedule.count) {
    const int read = av_read_frame(reader.input.get(), packet.get());
    if (read == AVERROR_EOF) break;
    if (read < 0) return Failure(VideoExportError::failed(LibAv::errorText(read)));
    if (packet->stream_index == reader.stream->index) avcodec_send_packet(decoder, packet.get());
    av_packet_unref(packet.get());
    if (const auto failure = receiveAll()) return *failure;
  }
  avcodec_send_packet(decoder, nullptr);
  if (const auto failure = receiveAll()) return *failure;
  // The source is read to its end: the frame still chosen takes the next time, and no later
  // time can get one.
  if (candidate->buf[0] && next < schedule.count) {
    if (const auto failure = handOver()) return *failure;
  }
  if (next < schedule.count) {
    if (const auto failure = handOver(schedule.count - next)) return *failure;
  }
  return {};
}

// A filter graph driven by hand: frames go into buffer sources named by the description's
// input labels and come out of its [out].
struct Filters {
  struct Input {
    const char* label;
    int width;
    int height;
  };

  LibAv::FilterGraph graph;
  std::vector<AVFilterContext*> sources;
  AVFilterContext* sink = nullptr;

  // 0 or the library's error.
  int open(const char* description, std::initializer_list<Input> inputs) {
    graph.reset(avfilter_graph_alloc());
    if (!graph) return AVERROR(ENOMEM);
    AVFilterInOut* starts = nullptr;
    const auto freeStarts = qScopeGuard([&] { avfilter_inout_free(&starts); });
    for (const Input& input : inputs) {
      const QByteArray arguments =
          QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/100:pixel_aspect=1/1")
              .arg(input.width)
              .arg(input.height)
              .arg(int(AV_PIX_FMT_RGB32))
              .toLatin1();
      AVFilterContext* source = nullptr;
      if (const int made = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), input.label,
                                                        arguments.constData(), nullptr, graph.get());
          made < 0) {
        return made;
      }
      sources.push_back(source);
      if (const int linked = addOpenEnd(starts, input.label, source); linked < 0) return linked;
    }
    if (const int made = avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out",
                                                      nullptr, nullptr, graph.get());
        made < 0) {
      return made;
    }
    AVFilterInOut* end = nullptr;
    const auto freeEnd = qScopeGuard([&] { avfilter_inout_free(&end); });
    if (const int linked = addOpenEnd(end, "out", sink); linked < 0) return linked;
    if (const int parsed = avfilter_graph_parse_ptr(graph.get(), description, &end, &starts, nullptr);
        parsed < 0) {
      return parsed;
    }
    return avfilter_graph_config(graph.get(), nullptr);
  }

  // Hands a new reference to `frame` to the source `index` and runs the filters on it at
  // once, so that frames never pile up inside; null ends that input.
  int push(int index, AVFrame* frame) {
    return av_buffersrc_add_frame_flags(sources[size_t(index)], frame,
                                        AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_PUSH);
  }

  // Calls `use` with every frame the sink has ready; 0, or the first error.
  int pull(const std::function<int(AVFrame*)>& use) {
    const LibAv::Frame out(av_frame_alloc());
    if (!out) return AVERROR(ENOMEM);
    while (true) {
      const int got = av_buffersink_get_frame(sink, out.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return 0;
      if (got < 0) return got;
      const int used = use(out.get());
      av_frame_unref(out.get());
      if (used < 0) return used;
    }
  }

 private:
  static int addOpenEnd(AVFilterInOut*& list, const char* label, AVFilterContext* filter) {
    AVFilterInOut* end = avfilter_inout_alloc();
    if (!end) return AVERROR(ENOMEM);
    end->name = av_strdup(label);
    end->filter_ctx = filter;
    end->pad_idx = 0;
    end->next = list;
    list = end;
    return end->name ? 0 : AVERROR(ENOMEM);
  }
};

// The GIF file being written: the gif encoder and muxer, looping forever, every frame
// shown for the same whole number of centiseconds.
struct Destination {
  LibAv::Output output;
  LibAv::EncodedStream stream;
  int centiseconds = 0;
  qint64 written = 0;
  bool started = false;
  bool finished = false;

  Destination() = default;
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;
  // An encoding stopped or failed part way: the muxer still holds the last frame, which only
  // its trailer lets go of. The file keeps the frames written so far.
  ~Destination() {
    if (started && !finished) av_write_trailer(output.get());
  }

  // 0 or the library's error.
  int open(const QString& path, Size size, int delay) {
    centiseconds = delay;
    auto opened = LibAv::openOutput(path, "gif");
    if (!opened) return AVERROR(EIO);
    output = std::move(opened).value();
    auto made = LibAv::addEncodedStream(output.get(), "gif", [&](AVCodecContext& encoder) {
      encoder.width = int(size.width);
      encoder.height = int(size.height);
      encoder.pix_fmt = AV_PIX_FMT_PAL8;
      encoder.time_base = {1, 100};
      encoder.framerate = {100, delay};
    });
    if (!made) return made.error();
    stream = std::move(made).value();
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "loop", 0, 0);
    // The muxer takes each delay from the next frame's time; the last has none.
    av_dict_set_int(&options, "final_delay", delay, 0);
    const int header = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    started = header >= 0;
    return header;
  }

  // Frames left out leave no gap: every frame follows the one before by the delay.
  int add(AVFrame* frame) {
    frame->pts = written++ * centiseconds;
    return LibAv::encode(stream, frame, output.get());
  }

  int finish() {
    finished = true;
    if (const int drained = LibAv::encode(stream, nullptr, output.get()); drained < 0) {
      av_write_trailer(output.get());
      return drained;
    }
    return LibAv::finish(output.get());
  }
};

}  // namespace

Outcome encode(const QString& video, const QString& to, const Options& options, const Progress& progress,
               std::stop_token stop) {
  Schedule schedule;
  Size size;
  int turns = 0;
  {
    const auto opened = openReader(video);
    if (!opened) return opened.error();
    const Reader& reader = opened.value();
    const AVFormatContext* input = reader.input.get();
    const double seconds = input->duration == AV_NOPTS_VALUE ? 0 : double(input->duration) / AV_TIME_BASE;
    schedule = scheduleFor(options, seconds);
    size = scaledSize(reader.stream->codecpar->width, reader.stream->codecpar->height, options.maxPixelSide);
    turns = LibAv::quarterTurns(reader.stream);
  }
  if (size.width < 1 || size.height < 1) return Failure(VideoExportError::failed(QStringLiteral("size")));
  // Frames are read and scaled as stored and written upright, as a player shows them.
  const Size shown = turns % 2 ? Size{size.height, size.width} : size;

  QFile::remove(to);
  Destination destination;
  if (destination.open(to, shown, schedule.centiseconds()) < 0)
    return Failure(GIFEncoderError::cannotCreateDestination);

  // First pass: the palette of all chosen frames.
  Filters statistics;
  if (statistics.open("[in]palettegen[out]", {{"in", int(size.width), int(size.height)}}) < 0) {
    return Failure(GIFEncoderError::cannotCreateDestination);
  }
  qint64 found = 0;
  const Outcome counted = walk(
      video, schedule, size,
      [&](AVFrame* frame, int) {
        if (!frame) return 0;
        frame->pts = found++;
        return statistics.push(0, frame);
      },
      stop, true);
  if (!counted) return counted;
  // No frame decoded at any time: the source's pictures cannot be read, and there is
  // nothing to make a GIF of.
  if (!found) return Failure(VideoExportError::failed(QStringLiteral("frames")));
  LibAv::Frame palette(av_frame_alloc());
  if (!palette || statistics.push(0, nullptr) < 0 ||
      statistics.pull([&](AVFrame* made) { return av_frame_ref(palette.get(), made); }) < 0) {
    return Failure(GIFEncoderError::cannotFinalize);
  }
  if (!palette->buf[0]) return Failure(GIFEncoderError::cannotFinalize);

  // Second pass: every chosen frame turned upright, dithered to that palette and written.
  Filters dithering;
  const QByteArray graph =
      QByteArray("[in]") + upright(turns) + "null[upright];[upright][palette]paletteuse=dither=sierra2_4a[out]";
  if (dithering.open(
          graph.constData(),
          {{"in", int(size.width), int(size.height)}, {"palette", palette->width, palette->height}}) < 0 ||
      dithering.push(1, palette.get()) < 0 || dithering.push(1, nullptr) < 0) {
    return Failure(GIFEncoderError::cannotFinalize);
  }
  const auto write = [&](AVFrame* frame) { return destination.add(frame); };
  int handled = 0;
  const Outcome drawn = walk(
      video, schedule, size,
      [&](AVFrame* frame, int times) {
        if (frame) {
          frame->pts = handled;
          if (const int pushed = dithering.push(0, frame); pushed < 0) return pushed;
          if (const int pulled = dithering.pull(write); pulled < 0) return pulled;
        }
        handled += times;
        if (progress) progress(double(handled) / schedule.count);
        return 0;
      },
      stop);
  if (!drawn) return drawn;
  if (dithering.push(0, nullptr) < 0 || dithering.pull(write) < 0 || destination.finish() < 0) {
    return Failure(GIFEncoderError::cannotFinalize);
  }
  return {};
}

}  // namespace tovi::LibAvGIFEncoder
