#include "ToviKit/Imaging/PngWriter.h"

#include "ToviKit/Imaging/ImageOpacity.h"
#include "ToviKit/Imaging/ImageOps.h"

#include <libdeflate.h>
#include <zlib.h>

#include <QThread>
#include <QThreadPool>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <latch>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace tovi::PngWriter {

namespace {

// On screenshots level 5 gives files about 11 % smaller than Qt's writer; level 6 saves
// another 0.8 % for 12 % more deflating time (measured on a 4K desktop).
constexpr int kDeflateLevel = 5;
// IDAT chunks are cut at this size so that no chunk comes near the format's 2^31 limit.
constexpr std::size_t kMaxChunk = 1 << 20;

enum Filter : std::uint8_t { none, sub, up, average, paeth };
constexpr int kFilterCount = 5;
// The fewest rows worth a thread of their own.
constexpr int kMinBandRows = 128;
// The rows of a piece of the stream, deflated on its own, take about this many filtered
// bytes: few enough that a thread's buffer for them comes again from the heap's free
// memory at the next encode (new memory cost more in page faults than filtering it), many
// enough that each piece starting the compressor's dictionary afresh costs little.
constexpr std::size_t kPieceBytes = 512 * 1024;

void appendBigEndian(QByteArray& out, std::uint32_t value) {
  char bytes[4];
  qToBigEndian(value, bytes);
  out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char (&type)[5], const char* data, qsizetype size) {
  appendBigEndian(out, std::uint32_t(size));
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data, size);
  appendBigEndian(out, libdeflate_crc32(0, out.constData() + start, std::size_t(out.size() - start)));
}

// The rows below are padded with bpp zero bytes in front, so that the left neighbours of
// the first pixel read as zero without a branch in the loops: they vectorise. The left
// neighbours are indexed from the padding's start: row[i - bpp] would wrap the unsigned
// index round for the first pixel.
void filterSub(const std::uint8_t* row, std::size_t n, std::size_t bpp, std::uint8_t* out) {
  const std::uint8_t* left = row - bpp;
  for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(row[i] - left[i]);
}

void filterUp(const std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::uint8_t* out) {
  for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(row[i] - prev[i]);
}

void filterAverage(const std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::size_t bpp,
                   std::uint8_t* out) {
  const std::uint8_t* left = row - bpp;
  for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(row[i] - ((left[i] + prev[i]) >> 1));
}

// The Paeth predictor, without branches so that the loops using it vectorise.
int paethPredictor(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  const int bOrC = pb <= pc ? b : c;
  return ((pa <= pb) & (pa <= pc)) ? a : bOrC;
}

void filterPaeth(const std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::size_t bpp,
                 std::uint8_t* out) {
  const std::uint8_t* left = row - bpp;
  const std::uint8_t* upLeft = prev - bpp;
  for (std::size_t i = 0; i < n; ++i)
    out[i] = std::uint8_t(row[i] - paethPredictor(left[i], prev[i], upLeft[i]));
}

// The magnitude of a filtered byte read as signed; in bytes, so that the loop using it
// vectorises wide.
std::uint8_t magnitude(std::uint8_t filtered) { return std::min(filtered, std::uint8_t(-filtered)); }

// The filter whose output has the least sum of magnitudes (the usual predictor of what
// deflates best), measured in one pass that writes nothing. `row` and `prev` are padded.
Filter cheapestFilter(const std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::size_t bpp) {
  const std::uint8_t* left = row - bpp;
  const std::uint8_t* upLeft = prev - bpp;
  std::uint32_t noneSum = 0, subSum = 0, upSum = 0, averageSum = 0, paethSum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t x = row[i], a = left[i], b = prev[i], c = upLeft[i];
    noneSum += magnitude(x);
    subSum += magnitude(std::uint8_t(x - a));
    upSum += magnitude(std::uint8_t(x - b));
    averageSum += magnitude(std::uint8_t(x - ((a + b) >> 1)));
    paethSum += magnitude(std::uint8_t(x - paethPredictor(a, b, c)));
  }
  const std::uint32_t sums[kFilterCount] = {noneSum, subSum, upSum, averageSum, paethSum};
  return Filter(std::min_element(sums, sums + kFilterCount) - sums);
}

void filterRow(Filter filter, const std::uint8_t* row, const std::uint8_t* prev, std::size_t n,
               std::size_t bpp, std::uint8_t* out) {
  switch (filter) {
    case none:
      std::copy(row, row + n, out);
      return;
    case sub:
      return filterSub(row, n, bpp, out);
    case up:
      return filterUp(row, prev, n, out);
    case average:
      return filterAverage(row, prev, n, bpp, out);
    case paeth:
      return filterPaeth(row, prev, n, bpp, out);
  }
}

// The image itself when its pixels are 32-bit words in sRGB, else a copy that is.
QImage inWords(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return ImageOps::inSRGB(image, image.format());
    default:
      // Not premultiplied: that would round away colour under low alpha.
      return ImageOps::inSRGB(image, image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  }
}

// One row of 32-bit pixels as PNG samples: R, G, B and, for 4 channels, A, not
// premultiplied.
void packRow(const QRgb* source, int width, bool premultiplied, std::size_t channels, std::uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    const QRgb pixel = premultiplied ? qUnpremultiply(source[x]) : source[x];
    out[0] = std::uint8_t(qRed(pixel));
    out[1] = std::uint8_t(qGreen(pixel));
    out[2] = std::uint8_t(qBlue(pixel));
    if (channels == 4) out[3] = std::uint8_t(qAlpha(pixel));
    out += channels;
  }
}

// Filters rows [begin, end) of the image into `out`, (n + 1) bytes a row.
void filterBand(const QImage& words, std::size_t channels, int begin, int end, std::uint8_t* out) {
  const int width = words.width();
  const std::size_t n = std::size_t(width) * channels;
  const bool premultiplied = words.format() == QImage::Format_ARGB32_Premultiplied;
  std::vector<std::uint8_t> previous(channels + n, 0);
  std::vector<std::uint8_t> current(channels + n, 0);
  const auto pack = [&](int y, std::vector<std::uint8_t>& into) {
    packRow(reinterpret_cast<const QRgb*>(words.constScanLine(y)), width, premultiplied, channels,
            into.data() + channels);
  };
  if (begin > 0) pack(begin - 1, previous);
  for (int y = begin; y < end; ++y) {
    pack(y, current);
    const std::uint8_t* row = current.data() + channels;
    const std::uint8_t* prev = previous.data() + channels;
    const Filter filter = cheapestFilter(row, prev, n, channels);
    *out++ = filter;
    filterRow(filter, row, prev, n, channels, out);
    out += n;
    previous.swap(current);
  }
}

// The encoder's threads, kept between encodes for the program's life: an encode neither
// waits for threads to start nor faults in their stacks again. Idle, they cost next to
// nothing.
QThreadPool& encoderThreads() {
  static QThreadPool pool;
  [[maybe_unused]] static const bool sized = [] {
    pool.setObjectName(QStringLiteral("PNG encoder"));
    pool.setMaxThreadCount(QThread::idealThreadCount());
    pool.setExpiryTimeout(-1);
    return true;
  }();
  return pool;
}

// Runs work(thread) for threads 0 ..< count side by side: 0 on the calling thread, the
// others on the encoder's threads. False when any ran out of memory.
bool onThreads(int count, const std::function<void(int thread)>& work) {
  std::atomic<bool> failed = false;
  const auto run = [&](int thread) noexcept {
    try {
      work(thread);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  };
  std::latch done(count - 1);
  for (int thread = 1; thread < count; ++thread) {
    encoderThreads().start([&run, &done, thread] {
      run(thread);
      done.count_down();
    });
  }
  run(0);
  done.wait();
  return !failed;
}

// One piece's share of the zlib stream: raw deflate ending on a byte boundary, and the
// Adler-32 of its bytes.
struct Deflated {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  std::uint32_t adler = 1;
  // The filtered bytes it holds.
  std::size_t rawSize = 0;
};

// Lets the decoder go on past a piece's stream, which the compressor ends with a final
// block: walks its blocks (zlib stops at each boundary and says how many bits of the last
// byte it left), clears the final block's BFINAL bit, and closes the stream with an
// empty stored block, which ends on a byte boundary as a sync flush does. False when the
// stream does not decode.
bool openEnd(Deflated& piece) {
  // zlib counts in 32-bit words.
  if (piece.size > std::numeric_limits<uInt>::max()) return false;
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) throw std::bad_alloc();
  const std::unique_ptr<z_stream, decltype(&inflateEnd)> ending(&stream, &inflateEnd);
  stream.next_in = piece.bytes.get();
  stream.avail_in = uInt(piece.size);
  std::array<std::uint8_t, 65536> scratch;
  std::size_t lastBlock = 0;  // where the final block starts, in bits
  int padding = -1;           // the zero bits after it in its last byte
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = scratch.data();
    stream.avail_out = uInt(scratch.size());
    status = inflate(&stream, Z_BLOCK);
    if (status != Z_OK || !(stream.data_type & 128)) continue;
    const int unused = stream.data_type & 7;
    if (stream.data_type & 64)
      padding = unused;
    else
      lastBlock = std::size_t(stream.next_in - piece.bytes.get()) * 8 - std::size_t(unused);
  }
  if (status != Z_STREAM_END || stream.avail_in != 0 || padding < 0) return false;
  piece.bytes[lastBlock / 8] &= std::uint8_t(~(1u << (lastBlock % 8)));
  // The stored block's three header bits go into the zero bits that pad the last byte,
  // or into a byte of their own when fewer than three are left.
  constexpr std::uint8_t kEmptyStored[] = {0, 0, 0, 0xff, 0xff};
  const std::size_t extra = padding >= 3 ? 4 : 5;
  std::copy_n(std::end(kEmptyStored) - extra, extra, piece.bytes.get() + piece.size);
  piece.size += extra;
  return true;
}

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

// Rows [begin, end) of the image filtered into `filtered` and deflated; unless they end
// the image, as a stream that goes on.
std::optional<Deflated> deflatedPiece(const QImage& words, std::size_t channels, int begin, int end,
                                      libdeflate_compressor* compressor,
                                      std::vector<std::uint8_t>& filtered) {
  Deflated piece;
  piece.rawSize = (std::size_t(words.width()) * channels + 1) * std::size_t(end - begin);
  filtered.resize(std::max(filtered.size(), piece.rawSize));
  filterBand(words, channels, begin, end, filtered.data());
  // Room for the empty stored block that openEnd() adds.
  const std::size_t bound = libdeflate_deflate_compress_bound(compressor, piece.rawSize) + 5;
  piece.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
  piece.size =
      libdeflate_deflate_compress(compressor, filtered.data(), piece.rawSize, piece.bytes.get(), bound);
  if (piece.size == 0 || (end < words.height() && !openEnd(piece))) return std::nullopt;
  piece.adler = libdeflate_adler32(1, filtered.data(), piece.rawSize);
  return piece;
}

// The image's zlib stream: its header, its pieces' deflate streams one after the other, and
// the Adler-32 of the whole.
struct ZlibStream {
  std::vector<Deflated> pieces;
  std::uint32_t adler = 1;

  std::size_t size() const {
    std::size_t total = 2 + 4;
    for (const Deflated& piece : pieces) total += piece.size;
    return total;
  }

  // Calls take(bytes, count) for each run of the stream's bytes, in order.
  template <typename Take>
  void forEachRun(const Take& take) const {
    take(reinterpret_cast<const std::uint8_t*>("\x78\x9c"), 2);  // deflate, 32 KB window, default level
    for (const Deflated& piece : pieces) take(piece.bytes.get(), piece.size);
    std::uint8_t adlerBytes[4];
    qToBigEndian(adler, adlerBytes);
    take(adlerBytes, 4);
  }
};

// The image's rows cut into pieces that `threads` threads filter and deflate side by side;
// their checksums combined. Nothing when memory runs out or a piece fails.
std::optional<ZlibStream> zlibStream(const QImage& words, std::size_t channels, int threads) {
  const int height = words.height();
  const std::size_t rowBytes = std::size_t(words.width()) * channels + 1;
  const int rows = int(std::clamp<std::size_t>(kPieceBytes / rowBytes, 1, std::size_t(height)));
  const int count = (height + rows - 1) / rows;
  auto pieces = std::vector<std::optional<Deflated>>(std::size_t(count));
  std::atomic<int> next = 0;
  const bool done = onThreads(threads, [&](int) {
    const Compressor compressor(libdeflate_alloc_compressor(kDeflateLevel), &libdeflate_free_compressor);
    if (!compressor) throw std::bad_alloc();
    std::vector<std::uint8_t> filtered;
    for (int piece = next++; piece < count; piece = next++)
      pieces[std::size_t(piece)] = deflatedPiece(
          words, channels, piece * rows, std::min(height, (piece + 1) * rows), compressor.get(), filtered);
  });
  if (!done) return std::nullopt;
  ZlibStream stream;
  stream.pieces.reserve(pieces.size());
  for (std::optional<Deflated>& piece : pieces) {
    if (!piece) return std::nullopt;
    stream.adler = std::uint32_t(adler32_combine(stream.adler, piece->adler, z_off_t(piece->rawSize)));
    stream.pieces.push_back(std::move(*piece));
  }
  return stream;
}

// The stream as IDAT chunks of at most kMaxChunk bytes, written straight from its pieces.
void appendImageData(QByteArray& out, const ZlibStream& stream) {
  const std::size_t total = stream.size();
  std::size_t chunkLeft = 0;  // bytes the open chunk still takes
  std::size_t written = 0;
  std::uint32_t crc = 0;
  stream.forEachRun([&](const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
      if (chunkLeft == 0) {
        chunkLeft = std::min(kMaxChunk, total - written);
        appendBigEndian(out, std::uint32_t(chunkLeft));
        out.append("IDAT", 4);
        crc = libdeflate_crc32(0, "IDAT", 4);
      }
      const std::size_t take = std::min(count, chunkLeft);
      out.append(reinterpret_cast<const char*>(bytes), qsizetype(take));
      crc = libdeflate_crc32(crc, bytes, take);
      bytes += take;
      count -= take;
      written += take;
      chunkLeft -= take;
      if (chunkLeft == 0) appendBigEndian(out, crc);
    }
  });
}

}  // namespace

std::optional<QByteArray> encode(const QImage& image, int dotsPerMeter) {
  if (image.isNull()) return std::nullopt;
  try {
    const QImage words = inWords(image);
    if (words.isNull()) return std::nullopt;
    const bool opaque = ImageOpacity::isOpaque(words);
    const std::size_t channels = opaque ? 3 : 4;
    const int threads = std::clamp(words.height() / kMinBandRows, 1, QThread::idealThreadCount());
    const std::optional<ZlibStream> compressed = zlibStream(words, channels, threads);
    if (!compressed) return std::nullopt;

    // The file is written once into memory of its final size: new memory costs more in page
    // faults than copying into it.
    const std::size_t streamSize = compressed->size();
    const std::size_t chunks = (streamSize + kMaxChunk - 1) / kMaxChunk;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(qsizetype(streamSize + chunks * 12 + 128));
    QByteArray header;
    appendBigEndian(header, std::uint32_t(words.width()));
    appendBigEndian(header, std::uint32_t(words.height()));
    // Bit depth 8, colour type RGB (2) or RGBA (6), deflate, adaptive filters, no interlace.
    const char format[] = {8, char(opaque ? 2 : 6), 0, 0, 0};
    header.append(format, sizeof format);
    appendChunk(png, "IHDR", header.constData(), header.size());
    const char perceptual = 0;
    appendChunk(png, "sRGB", &perceptual, 1);
    QByteArray density;
    appendBigEndian(density, std::uint32_t(dotsPerMeter));
    appendBigEndian(density, std::uint32_t(dotsPerMeter));
    density.append(char(1));  // the unit is the metre
    appendChunk(png, "pHYs", density.constData(), density.size());
    appendImageData(png, *compressed);
    appendChunk(png, "IEND", "", 0);
    return png;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace tovi::PngWriter
