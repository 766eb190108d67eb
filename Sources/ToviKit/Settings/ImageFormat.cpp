#include "ToviKit/Settings/ImageFormat.h"

namespace tovi {

QString fileExtension(ImageFormat format) {
  return format == ImageFormat::jpeg ? QStringLiteral("jpg") : rawValue(format);
}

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
