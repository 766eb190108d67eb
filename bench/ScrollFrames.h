#pragma once

#include <QImage>

#include <cstdint>

// The view of a long page scrolled down by `offset` rows, as the X11 grabber delivers it
// (RGB32): every scrolling row unique, `header` rows at the top and `footer` at the bottom
// fixed.
inline QImage scrolledFrame(int width, int height, int header, int footer, int offset) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const bool fixed = y < header || y >= height - footer;
    const std::uint32_t line = fixed ? 0x5a5a5au ^ std::uint32_t(y) : std::uint32_t(offset + y) * 2654435761u;
    for (int x = 0; x < width; ++x) row[x] = 0xff000000u | ((line ^ (std::uint32_t(x) * 40503u)) & 0xffffff);
  }
  return image;
}
