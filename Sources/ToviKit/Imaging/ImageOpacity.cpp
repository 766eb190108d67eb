/*
 * Finds transparency by ANDing the pixels into one word and testing its alpha byte, converting
 * other alpha formats to 32-bit words first.
 */
#include "ToviKit/Imaging/ImageOpacity.h"

namespace tovi::ImageOpacity {

bool isOpaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  const bool words =
      image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
  const QImage scanned = words ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int width = scanned.width();
  QRgb all = 0xffffffff;
  for (int y = 0; y < scanned.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(scanned.constScanLine(y));
    // A single alpha of 0xfe clears a bit that no later pixel can set again.
    for (int x = 0; x < width; ++x) all &= row[x];
  }
  return qAlpha(all) == 0xff;
}

}  // namespace tovi::ImageOpacity
