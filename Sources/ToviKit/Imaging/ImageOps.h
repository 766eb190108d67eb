#pragma once

#include "ToviKit/Imaging/Bitmap.h"
#include "ToviKit/Model/RGBA.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Size.h"

#include <QColorSpace>
#include <QImage>

#include <optional>

// The bitmap operations every imaging part leans on. Rectangles are in image pixels,
// top-left origin. Images made here are ARGB32 premultiplied in sRGB unless a function
// says otherwise; every failure is an empty result, so callers can keep what they had.
namespace tovi::ImageOps {

// The one sRGB colour space, made on first use and shared.
const QColorSpace& sRGB();

// The image's pixels in `format`, colour-matched to sRGB when it is tagged with another
// space (an untagged image is taken as sRGB). Null for a null image.
QImage inSRGB(const QImage& image, QImage::Format format);

// A transparent bitmap of max(width, 1) x max(height, 1) pixels to paint into, tagged
// with `colorSpace` or sRGB. Its origin is the top left, like every painting surface
// here. Nothing when it cannot be allocated.
std::optional<QImage> makeContext(int width, int height,
                                  const std::optional<QColorSpace>& colorSpace = std::nullopt);

// The part of the image under `rect` widened outward to whole pixels and clipped to the
// image; nothing when less than one pixel is left either way. The result shares the
// source's pixels until either is written to.
std::optional<QImage> crop(const QImage& image, const Rect& rect);

// The image redrawn with smooth interpolation at round(width) x round(height) pixels,
// each side at least 1, in the image's own colour space (sRGB when it has none).
std::optional<QImage> resized(const QImage& image, Size size);

// The image itself when its longer side is at most maxPixelSide, else resized to fit.
std::optional<QImage> downscaled(const QImage& image, int maxPixelSide);

// The whole image blurred with a Gaussian of sigma `radius`, its edges blurred against
// copies of themselves. Nothing when it cannot be computed (no pixels, a radius that is
// negative, not finite or over a thousand pixels): redactions must not fail open.
std::optional<QImage> blurred(const QImage& image, double radius);
// blurred() into `into`, whose pixels are reused when it already has the image's size
// and is premultiplied ARGB32: a fresh image costs more in page faults than the filter.
// False, and `into` undefined, when it cannot be computed.
bool blur(const QImage& image, double radius, QImage& into);

// The whole image in square blocks of blockSize pixels, on a grid anchored at the
// image's bottom-left corner; each block takes the colour under its centre (clamped to
// the image). Nothing for an image without pixels or a block that is not positive and
// finite.
std::optional<QImage> pixelated(const QImage& image, double blockSize);
// pixelated() into `into`, reused as blur() reuses it.
bool pixelate(const QImage& image, double blockSize, QImage& into);

// The mean un-premultiplied colour of the pixels under `rect` (widened and clipped as
// crop does), transparent pixels counting as black; alpha is 1. Nothing when no pixel
// is left.
std::optional<RGBA> averageColor(const QImage& image, const Rect& rect);

// The trim rectangle: the image without its outer rows and columns whose bytes are all
// within `tolerance` of the top-left pixel's. The whole image when it is uniform, has a
// side under 3 pixels, or cannot be read.
Rect contentBounds(const QImage& image, int tolerance);

}  // namespace tovi::ImageOps
