#pragma once

#include <QImage>

// Whether an image needs its alpha channel: encoders leave it out when it does not.
namespace tovi::ImageOpacity {

// True when every pixel is fully opaque (always for formats without alpha).
bool isOpaque(const QImage& image);

}  // namespace tovi::ImageOpacity
