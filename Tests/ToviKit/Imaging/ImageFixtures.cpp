/*
 * Builds test images by calling a function for each pixel; the uniform and coordinate images both
 * go through imageOf, which stores the results unconverted.
 */
#include "ImageFixtures.h"

namespace tovi::test {

QImage imageOf(int width, int height, const std::function<QRgb(int x, int y)>& pixel) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    // Values go in raw, so callers must premultiply translucent colours first.
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = pixel(x, y);
  }
  return image;
}

QImage uniformImage(int width, int height, QRgb premultiplied) {
  return imageOf(width, height, [premultiplied](int, int) { return premultiplied; });
}

QImage coordinateImage(int width, int height) {
  return imageOf(width, height, [](int x, int y) { return qRgb(x, y, 0); });
}

}  // namespace tovi::test
