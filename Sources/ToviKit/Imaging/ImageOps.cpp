#include "ToviKit/Imaging/ImageOps.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace tovi::ImageOps {

namespace {

constexpr QImage::Format kPaintFormat = QImage::Format_ARGB32_Premultiplied;
// Beyond this sigma the extended lines grow too long to be worth blurring: the result
// would be all but one colour.
constexpr double kMaxBlurRadius = 1000;
// Columns per vertical blur strip: wide enough for vector loops, small enough that a
// strip of a tall image stays in cache between passes.
constexpr int kStripPixels = 64;
// Rows per horizontal blur band, for the same reasons.
constexpr int kBandRows = 16;

// The whole pixels under `rect`, widened outward and clipped to the image.
std::optional<QRect> pixelRegion(const QImage& image, const Rect& rect) {
  const Rect r = rect.pixelAligned().intersected(Rect(0, 0, image.width(), image.height()));
  if (r.isNull() || !std::isfinite(r.minX()) || !std::isfinite(r.minY()) || !(r.width() >= 1) ||
      !(r.height() >= 1))
    return std::nullopt;
  return QRect(int(r.minX()), int(r.minY()), int(r.width()), int(r.height()));
}

// An empty image to filter `source` into: same size and device pixel ratio, so that it
// can stand in for the source wherever that is drawn.
// `into` keeps its own pixels when it already has the size and format: touching fresh
// memory costs more than the filters themselves. False when memory runs out.
bool makeFilterTarget(const QImage& source, QImage& into) {
  if (into.size() != source.size() || into.format() != kPaintFormat)
    into = QImage(source.size(), kPaintFormat);
  if (into.isNull()) return false;
  into.setColorSpace(sRGB());
  into.setDevicePixelRatio(source.devicePixelRatio());
  return true;
}

// The box widths whose three passes approximate a Gaussian of sigma `sigma`: odd widths
// wl and wl + 2, mixed so that the variances add up to sigma squared.
std::array<int, 3> boxRadiiForGaussian(double sigma) {
  constexpr int passes = 3;
  const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
  int wl = int(std::floor(ideal));
  if (wl % 2 == 0) --wl;
  const int wu = wl + 2;
  const double m = std::round(
      (12 * sigma * sigma - passes * double(wl) * wl - 4.0 * passes * wl - 3.0 * passes) / (-4.0 * wl - 4));
  std::array<int, 3> radii{};
  for (int i = 0; i < passes; ++i) radii[size_t(i)] = ((i < m ? wl : wu) - 1) / 2;
  return radii;
}

// One box pass of 2r + 1 samples along a line of n samples, `stride` bytes apart. Each
// sample holds `lanes` bytes averaged independently. Samples past either end repeat the
// end sample. `sums` holds `lanes` scratch values.
void boxPass(const std::uint8_t* in, std::uint8_t* out, std::size_t stride, int n, int lanes, int r,
             std::int32_t* sums) {
  const int last = n - 1;
  const float scale = 1.0f / float(2 * r + 1);
  // The window around sample 0: r + 1 copies of it, then the r samples after it.
  for (int k = 0; k < lanes; ++k) sums[k] = (r + 1) * std::int32_t(in[k]);
  for (int j = 1; j <= r; ++j) {
    const std::uint8_t* s = in + std::size_t(std::min(j, last)) * stride;
    for (int k = 0; k < lanes; ++k) sums[k] += s[k];
  }
  for (int i = 0; i < n; ++i) {
    std::uint8_t* o = out + std::size_t(i) * stride;
    for (int k = 0; k < lanes; ++k) o[k] = std::uint8_t(float(sums[k]) * scale + 0.5f);
    const std::uint8_t* enter = in + std::size_t(std::min(i + r + 1, last)) * stride;
    const std::uint8_t* leave = in + std::size_t(std::max(i - r, 0)) * stride;
    for (int k = 0; k < lanes; ++k) sums[k] += std::int32_t(enter[k]) - std::int32_t(leave[k]);
  }
}

// Blurs lines of pixels along their length, many lines at a time: pixel s of every line
// sits side by side in one buffer row, so the passes' inner loops run over contiguous
// bytes whichever way the lines lie in the image. Each line is first extended at both
// ends by the passes' total reach with copies of its end pixels: the result is the blur
// of the extended line, not of a line whose edges are clamped again after every pass.
class LineBlur {
 public:
  LineBlur(const std::array<int, 3>& radii, int length, int maxLines)
      : radii_(radii),
        reach_(radii[0] + radii[1] + radii[2]),
        length_(length),
        samples_(length + 2 * reach_),
        maxLines_(std::size_t(maxLines)),
        lines_(std::size_t(samples_) * maxLines_),
        scratch_(lines_.size()),
        sums_(maxLines_ * 4) {}

  // Blurs `lines` lines, at most maxLines: pixel s of line k is read from *from(s, k)
  // and written to *to(s, k).
  template <typename From, typename To>
  void run(int lines, From from, To to) {
    for (int s = 0; s < samples_; ++s) {
      std::uint32_t* row = lines_.data() + std::size_t(s) * maxLines_;
      const int pixel = std::clamp(s - reach_, 0, length_ - 1);
      for (int k = 0; k < lines; ++k) row[k] = *from(pixel, k);
    }
    auto* bytes = reinterpret_cast<std::uint8_t*>(lines_.data());
    auto* scratch = reinterpret_cast<std::uint8_t*>(scratch_.data());
    const std::size_t stride = maxLines_ * 4;
    const int lanes = lines * 4;
    boxPass(bytes, scratch, stride, samples_, lanes, radii_[0], sums_.data());
    boxPass(scratch, bytes, stride, samples_, lanes, radii_[1], sums_.data());
    boxPass(bytes, scratch, stride, samples_, lanes, radii_[2], sums_.data());
    for (int s = 0; s < length_; ++s) {
      const std::uint32_t* row = scratch_.data() + std::size_t(s + reach_) * maxLines_;
      for (int k = 0; k < lines; ++k) *to(s, k) = row[k];
    }
  }

 private:
  std::array<int, 3> radii_;
  int reach_;
  int length_;
  int samples_;
  std::size_t maxLines_;
  std::vector<std::uint32_t> lines_;
  std::vector<std::uint32_t> scratch_;
  std::vector<std::int32_t> sums_;
};

// Pixels below which a thread of its own costs more than it saves (shadows of single
// marks are mostly smaller, and are drawn by the dozen).
constexpr double kPixelsPerThread = 256 * 1024;

// Runs work(first, end) over consecutive parts of [0, count), each unit of work covering
// unitPixels pixels: one part per hardware thread, fewer for small images, the last on
// the calling thread. A part whose thread cannot be started runs on the calling thread
// instead.
void inParallel(int count, int unitPixels, const std::function<void(int first, int end)>& work) {
  const double worthwhile = std::floor(double(count) * unitPixels / kPixelsPerThread);
  const int parts = std::clamp(int(std::min<double>(std::thread::hardware_concurrency(), worthwhile)), 1,
                               std::max(count, 1));
  const int size = (count + parts - 1) / parts;
  std::vector<std::thread> threads;
  int first = 0;
  for (; first + size < count; first += size) {
    try {
      threads.emplace_back(work, first, first + size);
    } catch (const std::system_error&) {
      work(first, first + size);
    }
  }
  work(first, count);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

const QColorSpace& sRGB() {
  static const QColorSpace space(QColorSpace::SRgb);
  return space;
}

QImage inSRGB(const QImage& image, QImage::Format format) {
  QImage converted = image.convertToFormat(format);
  const QColorSpace space = converted.colorSpace();
  if (space.isValid() && space != sRGB()) converted.convertToColorSpace(sRGB());
  return converted;
}

std::optional<QImage> makeContext(int width, int height, const std::optional<QColorSpace>& colorSpace) {
  QImage image(std::max(width, 1), std::max(height, 1), kPaintFormat);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::transparent);
  image.setColorSpace(colorSpace && colorSpace->isValid() ? *colorSpace : sRGB());
  return image;
}

std::optional<QImage> crop(const QImage& image, const Rect& rect) {
  const std::optional<QRect> region = pixelRegion(image, rect);
  if (!region) return std::nullopt;
  // Images packing several pixels into a byte cannot start a row mid-byte.
  if (image.depth() % 8 != 0) return image.copy(*region);
  // A view into the source's rows; the view keeps the source alive, and writing to
  // either side copies it first.
  auto* source = new QImage(image);
  const std::uint8_t* first = source->constBits() + qsizetype(region->y()) * source->bytesPerLine() +
                              qsizetype(region->x()) * (source->depth() / 8);
  QImage view(
      first, region->width(), region->height(), source->bytesPerLine(), source->format(),
      [](void* info) { delete static_cast<QImage*>(info); }, source);
  view.setColorTable(image.colorTable());
  view.setColorSpace(image.colorSpace());
  view.setDevicePixelRatio(image.devicePixelRatio());
  view.setDotsPerMeterX(image.dotsPerMeterX());
  view.setDotsPerMeterY(image.dotsPerMeterY());
  return view;
}

std::optional<QImage> resized(const QImage& image, Size size) {
  if (image.isNull() || !std::isfinite(size.width) || !std::isfinite(size.height)) return std::nullopt;
  const double width = std::max(std::round(size.width), 1.0);
  const double height = std::max(std::round(size.height), 1.0);
  if (width > INT_MAX || height > INT_MAX) return std::nullopt;
  // An opaque picture made smaller is scaled as it is, and only the result converted: a
  // screen's conversion cost more than its scaling, in new memory the size of the screen.
  const bool shrinks = width * height < double(image.width()) * image.height();
  const bool convertFirst = !(shrinks && image.format() == QImage::Format_RGB32);
  QImage scaled = (convertFirst ? image.convertToFormat(kPaintFormat) : image)
                      .scaled(int(width), int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(kPaintFormat);
  if (scaled.isNull()) return std::nullopt;
  scaled.setColorSpace(image.colorSpace().isValid() ? image.colorSpace() : sRGB());
  scaled.setDevicePixelRatio(1);
  return scaled;
}

std::optional<QImage> downscaled(const QImage& image, int maxPixelSide) {
  if (image.isNull()) return std::nullopt;
  const int longer = std::max(image.width(), image.height());
  if (longer <= maxPixelSide) return image;
  const double f = double(maxPixelSide) / longer;
  return resized(image, {f * image.width(), f * image.height()});
}

std::optional<QImage> blurred(const QImage& image, double radius) {
  QImage out;
  if (!blur(image, radius, out)) return std::nullopt;
  return out;
}

bool blur(const QImage& image, double radius, QImage& out) {
  if (!(radius >= 0 && radius <= kMaxBlurRadius)) return false;
  const QImage source = inSRGB(image, kPaintFormat);
  if (source.isNull() || !makeFilterTarget(source, out)) return false;

  const std::array<int, 3> radii = boxRadiiForGaussian(radius);
  const int width = source.width();
  const int height = source.height();
  // Pixel pointers taken once: scanLine() on the shared output would not be thread-safe.
  const auto* inBits = source.constBits();
  auto* outBits = out.bits();
  const auto sourcePixel = [&, stride = std::size_t(source.bytesPerLine())](int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(inBits + std::size_t(y) * stride) + x;
  };
  const auto outPixel = [&, stride = std::size_t(out.bytesPerLine())](int x, int y) {
    return reinterpret_cast<std::uint32_t*>(outBits + std::size_t(y) * stride) + x;
  };

  // Along the rows, a band of them at a time, from the source into the output.
  const int bands = (height + kBandRows - 1) / kBandRows;
  inParallel(bands, kBandRows * width, [&](int first, int end) {
    LineBlur blur(radii, width, kBandRows);
    for (int band = first; band < end; ++band) {
      const int y0 = band * kBandRows;
      blur.run(
          std::min(kBandRows, height - y0), [&](int x, int k) { return sourcePixel(x, y0 + k); },
          [&](int x, int k) { return outPixel(x, y0 + k); });
    }
  });
  // Along the columns, a strip of them at a time, in place.
  const int strips = (width + kStripPixels - 1) / kStripPixels;
  inParallel(strips, kStripPixels * height, [&](int first, int end) {
    LineBlur blur(radii, height, kStripPixels);
    for (int strip = first; strip < end; ++strip) {
      const int x0 = strip * kStripPixels;
      const auto at = [&](int y, int k) { return outPixel(x0 + k, y); };
      blur.run(std::min(kStripPixels, width - x0), at, at);
    }
  });
  return true;
}

std::optional<QImage> pixelated(const QImage& image, double blockSize) {
  QImage out;
  if (!pixelate(image, blockSize, out)) return std::nullopt;
  return out;
}

bool pixelate(const QImage& image, double blockSize, QImage& out) {
  if (!(std::isfinite(blockSize) && blockSize > 0)) return false;
  const QImage source = inSRGB(image, kPaintFormat);
  if (source.isNull() || !makeFilterTarget(source, out)) return false;

  const int width = source.width();
  const int height = source.height();
  // Blocks under a pixel change nothing and blocks twice the image's size cover it with
  // one sample: clamping to those sizes changes no result and keeps block indices small.
  const double size = std::clamp(blockSize, 1.0, 2.0 * std::max(width, height));
  // The sample of a block is the pixel under its centre, clamped to the image: blocks
  // cut by the right or top edge still take a colour from the image.
  const auto sampleAt = [size](int block, int last) {
    return std::clamp(int(std::floor((block + 0.5) * size)), 0, last);
  };
  std::vector<int> sampleX(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x)
    sampleX[std::size_t(x)] = sampleAt(int(std::floor((x + 0.5) / size)), width - 1);

  // Block rows are counted upward from the bottom edge, so a partial block lies at the top.
  const auto blockRow = [&](int y) { return int(std::floor((height - y - 0.5) / size)); };
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    const int block = blockRow(y);
    if (y > 0 && blockRow(y - 1) == block) {
      std::memcpy(row, out.constScanLine(y - 1), std::size_t(width) * 4);
      continue;
    }
    const int sy = height - 1 - sampleAt(block, height - 1);
    const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
    for (int x = 0; x < width; ++x) row[x] = from[sampleX[std::size_t(x)]];
  }
  return true;
}

std::optional<RGBA> averageColor(const QImage& image, const Rect& rect) {
  const std::optional<QImage> region = crop(image, rect);
  if (!region) return std::nullopt;
  const std::optional<Bitmap> bitmap = Bitmap::fromImage(*region);
  if (!bitmap) return std::nullopt;
  double red = 0, green = 0, blue = 0;
  for (int y = 0; y < bitmap->height; ++y)
    for (int x = 0; x < bitmap->width; ++x) {
      const RGBA c = bitmap->pixel(x, y);
      red += c.red;
      green += c.green;
      blue += c.blue;
    }
  const double count = double(bitmap->width) * bitmap->height;
  return RGBA(red / count, green / count, blue / count, 1);
}

Rect contentBounds(const QImage& image, int tolerance) {
  const Rect whole(0, 0, image.width(), image.height());
  const std::optional<Bitmap> bitmap = Bitmap::fromImage(image);
  if (!bitmap || bitmap->width < 3 || bitmap->height < 3) return whole;
  const int width = bitmap->width;
  const int height = bitmap->height;
  const std::uint8_t* bytes = bitmap->pixels.data();
  const std::uint8_t* reference = bytes;
  const auto differs = [&](int x, int y) {
    const std::uint8_t* p = bytes + std::size_t(y) * std::size_t(bitmap->bytesPerRow) + 4 * std::size_t(x);
    for (int c = 0; c < 4; ++c)
      if (std::abs(int(p[c]) - int(reference[c])) > tolerance) return true;
    return false;
  };
  const auto rowDiffers = [&](int y) {
    for (int x = 0; x < width; ++x)
      if (differs(x, y)) return true;
    return false;
  };

  int top = 0;
  while (top < height && !rowDiffers(top)) ++top;
  if (top == height) return whole;
  int bottom = height;
  while (bottom - 1 > top && !rowDiffers(bottom - 1)) --bottom;

  const auto columnDiffers = [&](int x) {
    for (int y = top; y < bottom; ++y)
      if (differs(x, y)) return true;
    return false;
  };
  int left = 0;
  while (!columnDiffers(left)) ++left;
  int right = width;
  while (right - 1 > left && !columnDiffers(right - 1)) --right;
  return {double(left), double(top), double(right - left), double(bottom - top)};
}

}  // namespace tovi::ImageOps
