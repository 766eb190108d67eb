// libheif's part of HEIC files: encoding prepared pixels, reading files.
#include "ToviKit/Imaging/HeifModule.h"

#include "Modules/Heif/HeifClaims.h"

#include <libheif/heif.h>

#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

namespace tovi::HeifCodec {

namespace {

template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};
template <typename T, auto Free>
using Owned = std::unique_ptr<T, Deleter<Free>>;

using Context = Owned<heif_context, heif_context_free>;
using Encoder = Owned<heif_encoder, heif_encoder_release>;
using Image = Owned<heif_image, heif_image_release>;
using Handle = Owned<heif_image_handle, heif_image_handle_release>;
using Options = Owned<heif_encoding_options, heif_encoding_options_free>;

// libheif refuses to read images with a side over 32,768 pixels by default; scrolling
// captures may be 40,000 pixels tall.
constexpr int kMaxSide = 65535;
constexpr quint64 kUncoveredCanvasPixels = 4096 * 4096;

bool ok(const heif_error& error) { return error.code == heif_error_Ok; }

heif_error appendTo(heif_context*, const void* data, size_t size, void* buffer) {
  static_cast<QByteArray*>(buffer)->append(static_cast<const char*>(data), qsizetype(size));
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// Copies rows of `bytesPerRow` bytes between two strided buffers.
void copyRows(const std::uint8_t* from, int fromStride, std::uint8_t* to, int toStride, int rows,
              int bytesPerRow) {
  for (int y = 0; y < rows; ++y)
    std::memcpy(to + qsizetype(y) * toStride, from + qsizetype(y) * fromStride, std::size_t(bytesPerRow));
}

// HEIF has no field for the resolution: it goes into an Exif block as cameras write it,
// "Exif\0\0" and then a little-endian TIFF header and one directory of XResolution,
// YResolution (in thousandths) and ResolutionUnit (inches). Offsets count from the TIFF
// header.
QByteArray resolutionExif(double dotsPerInch) {
  QByteArray exif;
  const auto put16 = [&](std::uint16_t v) { exif.append(char(v & 0xff)).append(char(v >> 8)); };
  const auto put32 = [&](std::uint32_t v) {
    put16(std::uint16_t(v & 0xffff));
    put16(std::uint16_t(v >> 16));
  };
  constexpr std::uint32_t kRationals = 8 + 2 + 3 * 12 + 4;  // after the TIFF header and directory
  exif.append("Exif\0\0II", 8);
  put16(42);
  put32(8);
  put16(3);
  for (std::uint16_t tag : {0x011a, 0x011b}) {
    put16(tag);
    put16(5);  // RATIONAL
    put32(1);
    put32(kRationals + (tag == 0x011a ? 0 : 8));
  }
  put16(0x0128);
  put16(3);  // SHORT
  put32(1);
  put32(2);  // inches
  put32(0);  // no further directory
  const auto thousandths = std::uint32_t(std::lround(std::clamp(dotsPerInch, 1.0, 4e6) * 1000));
  for (int axis = 0; axis < 2; ++axis) {
    put32(thousandths);
    put32(1000);
  }
  return exif;
}

Result<QByteArray, ImageEncoderError> encodeImage(const QImage& source, bool alpha, int qualityPercent,
                                                  double dotsPerInch) {
  const Context context(heif_context_alloc());
  heif_encoder* rawEncoder = nullptr;
  if (!context || !ok(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)))
    return ImageEncoderError::cannotCreateDestination;
  const Encoder encoder(rawEncoder);
  // x265's "slow" preset, libheif's default, takes about three times as long on a screenshot
  // as "medium" for a file only 2 % smaller (measured); the user waits for every save.
  heif_encoder_set_parameter_string(encoder.get(), "preset", "medium");
  if (!ok(heif_encoder_set_lossy_quality(encoder.get(), qualityPercent)))
    return ImageEncoderError::cannotCreateDestination;

  heif_image* rawImage = nullptr;
  if (source.isNull() ||
      !ok(heif_image_create(source.width(), source.height(), heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage)))
    return ImageEncoderError::cannotFinalize;
  const Image heifImage(rawImage);
  if (!ok(heif_image_add_plane(heifImage.get(), heif_channel_interleaved, source.width(), source.height(),
                               8)))
    return ImageEncoderError::cannotFinalize;
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(heifImage.get(), heif_channel_interleaved, &stride);
  if (!plane) return ImageEncoderError::cannotFinalize;
  copyRows(source.constBits(), int(source.bytesPerLine()), plane, stride, source.height(),
           source.width() * (alpha ? 4 : 3));

  const Options options(heif_encoding_options_alloc());
  heif_image_handle* rawHandle = nullptr;
  if (!options || !ok(heif_context_encode_image(context.get(), heifImage.get(), encoder.get(), options.get(),
                                                &rawHandle)))
    return ImageEncoderError::cannotFinalize;
  const Handle handle(rawHandle);
  const QByteArray exif = resolutionExif(dotsPerInch);
  if (!ok(heif_context_add_exif_metadata(context.get(), handle.get(), exif.constData(), int(exif.size()))))
    return ImageEncoderError::cannotFinalize;
  QByteArray bytes;
  heif_writer writer{1, &appendTo};
  if (!ok(heif_context_write(context.get(), &writer, &bytes))) return ImageEncoderError::cannotFinalize;
  return bytes;
}

bool isSupported(QByteArrayView bytes) {
  const int probe = int(std::min<qsizetype>(bytes.size(), INT_MAX));
  return heif_check_filetype(reinterpret_cast<const std::uint8_t*>(bytes.data()), probe) ==
         heif_filetype_yes_supported;
}

Result<QImage, ImageEncoderError> decodeImage(QByteArrayView bytes) {
  const Context context(heif_context_alloc());
  if (context) heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
  if (!context || !ok(heif_context_read_from_memory_without_copy(context.get(), bytes.data(),
                                                                 std::size_t(bytes.size()), nullptr)))
    return ImageEncoderError::cannotDecode;
  heif_image_handle* rawHandle = nullptr;
  if (!ok(heif_context_get_primary_image_handle(context.get(), &rawHandle)))
    return ImageEncoderError::cannotDecode;
  const Handle handle(rawHandle);
  // A file of a few hundred bytes may claim any size. What decoding allocates must fit in
  // the other picture readers' bound, checked before anything is decoded: the picture
  // handed back, at four bytes a pixel (grids by their descriptors), and the decoder's
  // coded pictures, at about three bytes a pixel with their side information (measured
  // with libde265). A grid's canvas is converted pixel by pixel, slowly: one larger than
  // 16 megapixels must be covered by what the file codes.
  if (!HeifClaims::readable(bytes)) return ImageEncoderError::cannotDecode;
  const double limitBytes = double(QImageReader::allocationLimit()) * 1024 * 1024;
  const quint64 canvas = HeifClaims::canvasPixels(bytes);
  const quint64 coded = HeifClaims::codedPixels(bytes);
  const double picturePixels =
      std::max(double(heif_image_handle_get_width(handle.get())) * heif_image_handle_get_height(handle.get()),
               double(canvas));
  if ((limitBytes > 0 && 4 * picturePixels + 3 * double(coded) > limitBytes) ||
      canvas > std::max(kUncoveredCanvasPixels, coded))
    return ImageEncoderError::cannotDecode;
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
  heif_image* rawImage = nullptr;
  if (!ok(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)))
    return ImageEncoderError::cannotDecode;
  const Image decoded(rawImage);
  const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
  if (!plane || width <= 0 || height <= 0) return ImageEncoderError::cannotDecode;

  const QImage::Format format = !alpha ? QImage::Format_RGB888
                                : heif_image_is_premultiplied_alpha(decoded.get())
                                    ? QImage::Format_RGBA8888_Premultiplied
                                    : QImage::Format_RGBA8888;
  QImage image(width, height, format);
  if (image.isNull()) return ImageEncoderError::cannotDecode;
  copyRows(plane, stride, image.bits(), int(image.bytesPerLine()), height, width * (alpha ? 4 : 3));
  return image;
}

}  // namespace

}  // namespace tovi::HeifCodec

extern "C" __attribute__((visibility("default"))) const tovi::HeifModule pictavoModule{
    &tovi::HeifCodec::encodeImage, &tovi::HeifCodec::isSupported, &tovi::HeifCodec::decodeImage};
