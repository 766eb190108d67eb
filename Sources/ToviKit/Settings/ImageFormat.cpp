/*
 * Maps each still-image format to its extensions, label and MIME type, and an extension back to
 * its format. The reverse lookup searches the same lists that fileExtensions gives, so a spelling
 * added there is recognised too.
 */
#include "ToviKit/Settings/ImageFormat.h"

namespace tovi {

QString fileExtension(ImageFormat format) {
  return format == ImageFormat::jpeg ? QStringLiteral("jpg") : rawValue(format);
}

QStringList fileExtensions(ImageFormat format) {
  switch (format) {
    case ImageFormat::jpeg: return {QStringLiteral("jpg"), QStringLiteral("jpeg")};
    case ImageFormat::heic: return {QStringLiteral("heic"), QStringLiteral("heif")};
    case ImageFormat::png:
    case ImageFormat::pdf: break;
  }
  return {fileExtension(format)};
}

std::optional<ImageFormat> imageFormatForExtension(QStringView extension) {
  for (const ImageFormat format : allCases<ImageFormat>()) {
    // The extension comes without its dot: "JPG" finds jpeg, ".jpg" finds nothing.
    if (fileExtensions(format).contains(extension, Qt::CaseInsensitive)) return format;
  }
  return std::nullopt;
}

// Built from the raw value, not the extension, so jpeg shows as "JPEG".
QString displayName(ImageFormat format) { return rawValue(format).toUpper(); }

QString mimeType(ImageFormat format) {
  switch (format) {
    case ImageFormat::png: return QStringLiteral("image/png");
    case ImageFormat::jpeg: return QStringLiteral("image/jpeg");
    case ImageFormat::heic: return QStringLiteral("image/heic");
    case ImageFormat::pdf: return QStringLiteral("application/pdf");
  }
  return {};
}

}  // namespace tovi
