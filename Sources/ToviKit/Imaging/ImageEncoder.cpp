/*
 * Routes an image to the encoder for its format and turns file bytes back into sRGB pixels. data()
 * is the centre of the writing side: write() and thumbnail() go through it with fixed qualities,
 * while tiffData() shares written() with the JPEG path. On the reading side load() only fetches
 * the bytes and decode() does the rest. Failures travel back as error values, and a null image
 * made along the way becomes one of them.
 */
#include "ToviKit/Imaging/ImageEncoder.h"

#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Imaging/HeifCodec.h"
#include "ToviKit/Imaging/ImageOpacity.h"
#include "ToviKit/Imaging/ImageOps.h"
#include "ToviKit/Imaging/PdfModule.h"
#include "ToviKit/Imaging/PictureBound.h"
#include "ToviKit/Imaging/PngWriter.h"
#include "ToviKit/Modules/LazyModule.h"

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

// Infinity and NaN both become 1, so the resolution and page size derived from the scale stay
// usable.
double effectiveScale(double scale) { return std::isfinite(scale) ? std::max(scale, 1.0) : 1.0; }

// Qt stores resolution per metre: scale 2 is 144 dots per inch, and 144 / 0.0254 rounds to 5669.
int dotsPerMeter(double scale) { return int(std::lround(72 * effectiveScale(scale) / kMetersPerInch)); }

// The codecs' quality from 0 to 100; a quality that is not a number counts as the best.
int qualityPercent(double quality) {
  // Rounding matters: 0.29 x 100 falls just below 29 in binary and would be cut to 28.
  return int(std::lround(100 * (std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0)));
}

// JPEG has no alpha: transparent areas are laid over white, as on a page.
QImage flattenedOverWhite(const QImage& image) {
  if (ImageOpacity::isOpaque(image)) return ImageOps::inSRGB(image, QImage::Format_RGB32);
  QImage flat(image.size(), QImage::Format_RGB32);
  // A failed allocation gives a null image, which cannot be painted on; written() reports it as
  // cannotFinalize.
  if (flat.isNull()) return flat;
  flat.fill(Qt::white);
  flat.setColorSpace(ImageOps::sRGB());
  QPainter painter(&flat);
  // The painter blends raw values without converting colours, so the source is brought to sRGB
  // first to match the tag on the canvas.
  painter.drawImage(0, 0, ImageOps::inSRGB(image, QImage::Format_ARGB32_Premultiplied));
  return flat;
}

// `image` through Qt's writer for `format` at 72 x scale dots per inch, at `quality` (0 to
// 100) when given.
Result<QByteArray, ImageEncoderError> written(QImage image, const char* format, double scale,
                                              std::optional<int> quality) {
  if (image.isNull()) return ImageEncoderError::cannotFinalize;
  // The image was taken by value, so the resolution is set on this copy and the caller's image
  // keeps its own.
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

Result<QByteArray, ImageEncoderError> jpegData(const QImage& image, double scale, double quality) {
  if (image.isNull()) return ImageEncoderError::cannotFinalize;
  return written(flattenedOverWhite(image), "jpeg", scale, qualityPercent(quality));
}

// The limit belongs to the whole process; the static initialiser sets it once, even when several
// threads decode at the same time.
void raiseReaderLimit() {
  static const bool raised = [] {
    QImageReader::setAllocationLimit(PictureBound::readerLimitMB);
    return true;
  }();
  (void)raised;
}

}  // namespace

Result<QByteArray, ImageEncoderError> data(const QImage& image, ImageFormat format, double scale,
                                           double quality) {
  switch (format) {
    case ImageFormat::png:
      if (std::optional<QByteArray> png = PngWriter::encode(image, dotsPerMeter(scale))) return *png;
      return ImageEncoderError::cannotFinalize;
    case ImageFormat::jpeg:
      return jpegData(image, scale, quality);
    case ImageFormat::heic:
      // HEIC takes dots per inch, not per metre: scale 2 passes 144.
      return HeifCodec::encode(image, qualityPercent(quality), 72 * effectiveScale(scale));
    case ImageFormat::pdf:
      return pdfData(image, scale);
  }
  // Reached only by a value outside the enumerators.
  return ImageEncoderError::cannotCreateDestination;
}

Result<QByteArray, ImageEncoderError> pdfData(const QImage& image, double scale) {
  const QImage source = ImageOps::inSRGB(image, QImage::Format_ARGB32_Premultiplied);
  if (source.isNull()) return ImageEncoderError::cannotCreatePDF;
  return LazyModule::api<PdfModule>("pdf").document(source, effectiveScale(scale));
}

Result<QByteArray, ImageEncoderError> tiffData(const QImage& image, double scale) {
  const QImage source =
      ImageOps::inSRGB(image, ImageOpacity::isOpaque(image) ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  return written(source, "tiff", scale, std::nullopt);
}

std::optional<WriteError> write(const QImage& image, const QString& path, ImageFormat format, double scale) {
  Result<QByteArray, ImageEncoderError> encoded = data(image, format, scale, kSaveQuality);
  // Returning before the file is touched leaves an existing one intact when encoding fails.
  if (!encoded) return encoded.error();
  const Result<void, std::error_code> written = AtomicFile::replace(encoded.value(), path);
  if (!written) return written.error();
  return std::nullopt;
}

Result<QByteArray, ImageEncoderError> thumbnail(const QImage& image, int maxPixels) {
  const std::optional<QImage> small = ImageOps::downscaled(image, maxPixels);
  // The fallback passes the original on, so a null image still ends as the encoder's error.
  return data(small ? *small : image, ImageFormat::jpeg, 1, kThumbnailQuality);
}

Result<QImage, ImageEncoderError> load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return ImageEncoderError::cannotDecode;
  const QByteArray bytes = file.readAll();
  // readAll() returns whatever it got before a read error, so the error state has to be checked to
  // keep a truncated file from being decoded.
  if (file.error() != QFileDevice::NoError) return ImageEncoderError::cannotDecode;
  return decode(bytes);
}

Result<QImage, ImageEncoderError> decode(QByteArrayView bytes) {
  // Raised ahead of both branches, because the HEIF decoder measures pictures against the same
  // limit as Qt's reader.
  raiseReaderLimit();
  QImage image;
  if (HeifCodec::recognizes(bytes)) {
    Result<QImage, ImageEncoderError> decoded = HeifCodec::decode(bytes);
    if (decoded) image = std::move(decoded).value();
  } else {
    // Wraps the caller's memory without copying it; the bytes need to stay valid only until the
    // read below finishes.
    QByteArray copy = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    image = QImageReader(&buffer).read();
  }
  // A failure in either branch ends here; bytes recognised as HEIF are not tried again with Qt's
  // reader.
  if (image.isNull()) return ImageEncoderError::cannotDecode;
  image = ImageOps::inSRGB(
      image, image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  // The conversion allocates too and can fail after a successful decode.
  if (image.isNull()) return ImageEncoderError::cannotDecode;
  // An image without a colour profile is taken as sRGB.
  image.setColorSpace(ImageOps::sRGB());
  return image;
}

}  // namespace tovi::ImageEncoder
