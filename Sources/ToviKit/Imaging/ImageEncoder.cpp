#include "ToviKit/Imaging/ImageEncoder.h"

#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Imaging/HeifCodec.h"
#include "ToviKit/Imaging/ImageOpacity.h"
#include "ToviKit/Imaging/ImageOps.h"
#include "ToviKit/Imaging/PngWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovi::ImageEncoder {

namespace {

constexpr double kMetersPerInch = 0.0254;
constexpr double kSaveQuality = 0.9;
constexpr double kThumbnailQuality = 0.8;
// Qt refuses to read images over 128 MB. A scrolling capture may be 40,000 pixels tall,
// and 6,016 pixels (a 6K display) wide: 963 MB.
constexpr int kReaderLimitMB = 1024;
// cairo's image surfaces stop at 32,767 pixels a side; taller images go into the PDF as
// several images stacked without a gap.
constexpr int kMaxPdfTile = 32767;

double effectiveScale(double scale) { return std::isfinite(scale) ? std::max(scale, 1.0) : 1.0; }

int dotsPerMeter(double scale) { return int(std::lround(72 * effectiveScale(scale) / kMetersPerInch)); }

// The codecs' quality from 0 to 100; a quality that is not a number counts as the best.
int qualityPercent(double quality) {
  return int(std::lround(100 * (std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0)));
}

// JPEG has no alpha: transparent areas are laid over white, as on a page.
QImage flattenedOverWhite(const QImage& image) {
  if (ImageOpacity::isOpaque(image)) return ImageOps::inSRGB(image, QImage::Format_RGB32);
  QImage flat(image.size(), QImage::Format_RGB32);
  if (flat.isNull()) return flat;
  flat.fill(Qt::white);
  flat.setColorSpace(ImageOps::sRGB());
  QPainter painter(&flat);
  painter.drawImage(0, 0, ImageOps::inSRGB(image, QImage::Format_ARGB32_Premultiplied));
  return flat;
}

// `image` through Qt's writer for `format` at 72 x scale dots per inch, at `quality` (0 to
// 100) when given.
std::variant<QByteArray, ImageEncoderError> written(QImage image, const char* format, double scale,
                                                    std::optional<int> quality) {
  if (image.isNull()) return ImageEncoderError::cannotFinalize;
  image.setDotsPerMeterX(dotsPerMeter(scale));
  image.setDotsPerMeterY(dotsPerMeter(scale));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return ImageEncoderError::cannotCreateDestination;
  QImageWriter writer(&buffer, format);
  if (quality) writer.setQuality(*quality);
  if (!writer.write(image)) return ImageEncoderError::cannotFinalize;
  return bytes;
}

std::variant<QByteArray, ImageEncoderError> jpegData(const QImage& image, double scale, double quality) {
  if (image.isNull()) return ImageEncoderError::cannotFinalize;
  return written(flattenedOverWhite(image), "jpeg", scale, qualityPercent(quality));
}

cairo_status_t appendTo(void* buffer, const unsigned char* data, unsigned int length) {
  static_cast<QByteArray*>(buffer)->append(reinterpret_cast<const char*>(data), qsizetype(length));
  return CAIRO_STATUS_SUCCESS;
}

void raiseReaderLimit() {
  static const bool raised = [] {
    QImageReader::setAllocationLimit(kReaderLimitMB);
    return true;
  }();
  (void)raised;
}

}  // namespace

std::variant<QByteArray, ImageEncoderError> data(const QImage& image, ImageFormat format, double scale,
                                                 double quality) {
  switch (format) {
    case ImageFormat::png:
      if (std::optional<QByteArray> png = PngWriter::encode(image, dotsPerMeter(scale))) return *png;
      return ImageEncoderError::cannotFinalize;
    case ImageFormat::jpeg:
      return jpegData(image, scale, quality);
    case ImageFormat::heic:
      return HeifCodec::encode(image, qualityPercent(quality), 72 * effectiveScale(scale));
    case ImageFormat::pdf:
      return pdfData(image, scale);
  }
  return ImageEncoderError::cannotCreateDestination;
}

std::variant<QByteArray, ImageEncoderError> pdfData(const QImage& image, double scale) {
  const QImage source = ImageOps::inSRGB(image, QImage::Format_ARGB32_Premultiplied);
  if (source.isNull()) return ImageEncoderError::cannotCreatePDF;
  const double s = effectiveScale(scale);

  QByteArray bytes;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(&appendTo, &bytes, source.width() / s, source.height() / s);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, 1 / s, 1 / s);
  // cairo's ARGB32 is Qt's ARGB32 premultiplied: native-endian words, alpha on top. The
  // tiles point into `source`, which outlives them.
  std::vector<cairo_surface_t*> tiles;
  for (int y = 0; y < source.height(); y += kMaxPdfTile) {
    for (int x = 0; x < source.width(); x += kMaxPdfTile) {
      cairo_surface_t* tile = cairo_image_surface_create_for_data(
          const_cast<uchar*>(source.constScanLine(y)) + 4 * x, CAIRO_FORMAT_ARGB32,
          std::min(kMaxPdfTile, source.width() - x), std::min(kMaxPdfTile, source.height() - y),
          int(source.bytesPerLine()));
      tiles.push_back(tile);
      cairo_set_source_surface(cr, tile, x, y);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
      cairo_paint(cr);
    }
  }
  cairo_show_page(cr);
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t written = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  for (cairo_surface_t* tile : tiles) cairo_surface_destroy(tile);
  if (drawn != CAIRO_STATUS_SUCCESS || written != CAIRO_STATUS_SUCCESS)
    return ImageEncoderError::cannotCreatePDF;
  return bytes;
}

std::variant<QByteArray, ImageEncoderError> tiffData(const QImage& image, double scale) {
  const QImage source = ImageOps::inSRGB(
      image, ImageOpacity::isOpaque(image) ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  return written(source, "tiff", scale, std::nullopt);
}

std::optional<WriteError> write(const QImage& image, const QString& path, ImageFormat format, double scale) {
  std::variant<QByteArray, ImageEncoderError> encoded = data(image, format, scale, kSaveQuality);
  if (const auto* error = std::get_if<ImageEncoderError>(&encoded)) return *error;
  const Result<void, std::error_code> written = AtomicFile::replace(std::get<QByteArray>(encoded), path);
  if (!written) return written.error();
  return std::nullopt;
}

std::variant<QByteArray, ImageEncoderError> thumbnail(const QImage& image, int maxPixels) {
  const std::optional<QImage> small = ImageOps::downscaled(image, maxPixels);
  return data(small ? *small : image, ImageFormat::jpeg, 1, kThumbnailQuality);
}

std::variant<QImage, ImageEncoderError> load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return ImageEncoderError::cannotDecode;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return ImageEncoderError::cannotDecode;
  return decode(bytes);
}

std::variant<QImage, ImageEncoderError> decode(QByteArrayView bytes) {
  QImage image;
  if (HeifCodec::recognizes(bytes)) {
    std::variant<QImage, ImageEncoderError> decoded = HeifCodec::decode(bytes);
    if (auto* heif = std::get_if<QImage>(&decoded)) image = std::move(*heif);
  } else {
    raiseReaderLimit();
    QByteArray copy = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    image = QImageReader(&buffer).read();
  }
  if (image.isNull()) return ImageEncoderError::cannotDecode;
  image = ImageOps::inSRGB(
      image, image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (image.isNull()) return ImageEncoderError::cannotDecode;
  // An image without a colour profile is taken as sRGB.
  image.setColorSpace(ImageOps::sRGB());
  return image;
}

}  // namespace tovi::ImageEncoder
