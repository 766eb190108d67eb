#include "ToviKit/Video/GIFEncoder.h"

#include "ToviKit/Async/Background.h"
#include "ToviKit/Modules/LazyModule.h"
#include "ToviKit/Video/VideoModule.h"

#include <QFile>

namespace tovi::GIFEncoder {

namespace {

// Reads a GIF's bytes in order; a read past the end marks it broken.
class GifReader {
 public:
  explicit GifReader(QFile& file) : file_(file) {}

  bool broken() const { return broken_; }
  bool atEnd() const { return file_.atEnd(); }

  quint8 byte() {
    char c = 0;
    if (!file_.getChar(&c)) broken_ = true;
    return quint8(c);
  }
  // GIF numbers are little-endian.
  int word() {
    const int low = byte();
    return low | byte() << 8;
  }
  void skip(qint64 count) {
    if (file_.pos() + count > file_.size() || !file_.seek(file_.pos() + count)) broken_ = true;
  }
  // Skips a colour table when the flags byte announces one.
  void skipColourTable(quint8 flags) {
    if (flags & 0x80) skip(3 << ((flags & 7) + 1));
  }
  // Skips data sub-blocks up to and with their zero-length terminator.
  void skipSubBlocks() {
    for (quint8 length = byte(); length && !broken_; length = byte()) skip(length);
  }

 private:
  QFile& file_;
  bool broken_ = false;
};

}  // namespace

QFuture<Result<void, Failure>> encode(const QString& video, const QString& to, const Options& options,
                                      Progress progress, std::stop_token stop) {
  return Background::run(
      Background::Pool::shared, [=, progress = std::move(progress), stop = std::move(stop)] {
        return LazyModule::api<VideoModule>("video").encodeGif(video, to, options, progress, stop);
      });
}

std::optional<Facts> inspect(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  GifReader gif(file);
  const QByteArray signature = file.read(6);
  if (signature != "GIF87a" && signature != "GIF89a") return std::nullopt;
  const int width = gif.word();
  const int height = gif.word();
  const quint8 flags = gif.byte();
  gif.skip(2);  // background colour, aspect ratio
  gif.skipColourTable(flags);

  int frames = 0;
  qint64 centiseconds = 0;
  // A graphic control block applies to the image that follows it.
  int pendingDelay = 0;
  // A file cut at a block boundary (an encoding stopped part way) ends like a trailer.
  while (!gif.broken() && !gif.atEnd()) {
    const quint8 introducer = gif.byte();
    if (introducer == 0x3B) break;
    if (introducer == 0x2C) {
      gif.skip(8);  // position and size
      gif.skipColourTable(gif.byte());
      gif.skip(1);  // LZW code size
      gif.skipSubBlocks();
      ++frames;
      centiseconds += pendingDelay;
      pendingDelay = 0;
    } else if (introducer == 0x21) {
      if (gif.byte() == 0xF9) {
        const int length = gif.byte();
        if (length < 4) return std::nullopt;
        gif.skip(1);  // disposal and transparency flags
        pendingDelay = gif.word();
        gif.skip(length - 3);
      }
      gif.skipSubBlocks();
    } else {
      return std::nullopt;
    }
  }
  if (gif.broken()) return std::nullopt;
  if (!frames) return Facts{};
  return Facts{frames, double(centiseconds) / 100, {double(width), double(height)}};
}

}  // namespace tovi::GIFEncoder
