#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// A fast PNG encoder: 8-bit RGB or RGBA (RGB when every pixel is opaque), sRGB, filters
// chosen row by row, one deflate pass over the whole image.
namespace tovi::PngWriter {

// The PNG file of `image`, converted to sRGB, with a pixel density of dotsPerMeter in
// both directions. Nothing for an image without pixels or when memory runs out.
std::optional<QByteArray> encode(const QImage& image, int dotsPerMeter);

}  // namespace tovi::PngWriter
