/*
 * Keeps an image as tightly packed premultiplied RGBA bytes, so pixels can be read without QImage.
 * fromImage copies a picture in, pixel reads one colour, and makeImage copies the bytes out as an
 * image tagged sRGB.
 */
#include "ToviKit/Imaging/Bitmap.h"

#include "ToviKit/Imaging/ImageOps.h"

#include <cstring>

namespace tovi::ImageOps {

Bitmap::Bitmap(int width, int height, std::vector<std::uint8_t> pixels)
    : width(width), height(height), bytesPerRow(4 * width), pixels(std::move(pixels)) {}

std::optional<Bitmap> Bitmap::fromImage(const QImage& image) {
  const QImage rgba = inSRGB(image, QImage::Format_RGBA8888_Premultiplied);
  if (rgba.isNull()) return std::nullopt;
  Bitmap bitmap(rgba.width(), rgba.height(), {});
  const size_t rowBytes = size_t(bitmap.bytesPerRow);
  bitmap.pixels.resize(rowBytes * size_t(bitmap.height));
  // Row by row: the image may pad its rows or be a view into a wider one.
  for (int y = 0; y < bitmap.height; ++y)
    std::memcpy(bitmap.pixels.data() + size_t(y) * rowBytes, rgba.constScanLine(y), rowBytes);
  return bitmap;
}

RGBA Bitmap::pixel(int x, int y) const {
  // The size test also covers a pixels vector shorter than the dimensions ask for; it is computed
  // in size_t, as int could overflow.
  const bool inside = x >= 0 && x < width && y >= 0 && y < height &&
                      (size_t(y) * size_t(bytesPerRow) + 4 * size_t(x) + 4) <= pixels.size();
  Q_ASSERT_X(inside, "Bitmap::pixel", "coordinates outside the bitmap");
  if (!inside) return {0, 0, 0, 0};
  const std::uint8_t* p = pixels.data() + size_t(y) * size_t(bytesPerRow) + 4 * size_t(x);
  const double a = p[3] / 255.0;
  if (a <= 0) return {0, 0, 0, 0};
  // Undoes the premultiplication: bytes 64, 0, 0, 128 give red 64/128 = 0.5 and alpha about 0.502.
  return {p[0] / 255.0 / a, p[1] / 255.0 / a, p[2] / 255.0 / a, a};
}

std::optional<QImage> Bitmap::makeImage() const {
  // QImage cannot check the buffer's length, so one too short for height rows must be refused
  // before it is wrapped.
  if (width <= 0 || height <= 0 || bytesPerRow != 4 * width ||
      pixels.size() < size_t(bytesPerRow) * size_t(height))
    return std::nullopt;
  QImage image(pixels.data(), width, height, bytesPerRow, QImage::Format_RGBA8888_Premultiplied);
  image = image.copy();  // detaches from our bytes
  if (image.isNull()) return std::nullopt;
  image.setColorSpace(sRGB());
  return image;
}

}  // namespace tovi::ImageOps
