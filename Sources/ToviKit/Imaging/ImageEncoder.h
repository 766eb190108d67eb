#pragma once

#include "ToviKit/Imaging/ImageEncoderError.h"
#include "ToviKit/Model/Result.h"
#include "ToviKit/Settings/ImageFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <optional>
#include <system_error>
#include <variant>

// Turns a rendered bitmap into the bytes of a PNG, JPEG, HEIC or one-page PDF file, makes
// the JPEG thumbnails of the history, and reads images back. Safe on any thread.
namespace tovi::ImageEncoder {

// Scale arguments are pixels per point; anything under 1 (or not a number) counts as 1.

// The file contents of `image` (converted to sRGB) in `format`: PNG, JPEG and HEIC (in
// Exif) at 72 x scale dots per inch, JPEG and HEIC at `quality` (0...1,
// clamped; PNG ignores it), PDF as one page of width / scale x height / scale points
// holding the pixels losslessly. JPEG has no alpha: transparent areas come out white.
// HEIC and PNG leave out an alpha channel that no pixel needs.
Result<QByteArray, ImageEncoderError> data(const QImage& image, ImageFormat format, double scale,
                                           double quality);

// The PDF branch of data(): one page, no text layer.
Result<QByteArray, ImageEncoderError> pdfData(const QImage& image, double scale);

// The TIFF that the clipboard offers beside PNG: uncompressed, sRGB, at 72 x scale dots per
// inch, with alpha when a pixel needs it.
Result<QByteArray, ImageEncoderError> tiffData(const QImage& image, double scale);

// Why write() left the file as it was: the encoding's error or the file system's.
using WriteError = std::variant<ImageEncoderError, std::error_code>;
// data() at quality 0.9, written to `path` with AtomicFile::replace (an existing file is
// replaced only once the whole new file is on disk). Nothing on success.
std::optional<WriteError> write(const QImage& image, const QString& path, ImageFormat format, double scale);

// A JPEG preview (72 dots per inch, quality 0.8) whose longer side is at most maxPixels;
// an image that already fits, or cannot be resized, is encoded as it is.
Result<QByteArray, ImageEncoderError> thumbnail(const QImage& image, int maxPixels);

// The first image of a file or of bytes in memory (PNG, JPEG, HEIC and whatever else the
// image plugins read, judged by content, not by name), in sRGB: ARGB32 premultiplied when
// it has alpha, else RGB32. cannotDecode when there is none.
Result<QImage, ImageEncoderError> load(const QString& path);
Result<QImage, ImageEncoderError> decode(QByteArrayView bytes);

}  // namespace tovi::ImageEncoder
