#pragma once

#include "ToviKit/Model/RGBA.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

namespace tovi::ImageOps {

// A plain byte copy of an image that code can address row by row: four bytes per
// pixel (R, G, B, A), alpha premultiplied, sRGB, no row padding, row 0 at the top.
struct Bitmap {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;  // always 4 x width
  std::vector<std::uint8_t> pixels;

  Bitmap() = default;
  // Wraps existing bytes, height x bytesPerRow of them.
  Bitmap(int width, int height, std::vector<std::uint8_t> pixels);
  // A copy of the image's pixels, converted to sRGB; nothing for an image without pixels
  // or when the copy cannot be made.
  static std::optional<Bitmap> fromImage(const QImage& image);

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

  // The un-premultiplied colour at (x, y); all zero where alpha is 0. Callers keep
  // (x, y) inside the bitmap: outside it asserts in debug builds and answers zero.
  RGBA pixel(int x, int y) const;
  // An image over a copy of the bytes; nothing when they do not fill the bitmap.
  std::optional<QImage> makeImage() const;
};

}  // namespace tovi::ImageOps
