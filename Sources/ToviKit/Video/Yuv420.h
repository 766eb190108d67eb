#pragma once

#include <cstddef>
#include <cstdint>

namespace tovi {

// The colour conversion of a recording's frames: 32-bit RGB pixels (QImage's RGB32 and
// ARGB32 words, 0xAARRGGBB in the machine's order; the A byte is ignored) to 8-bit
// yuv420p with the BT.601 matrix in limited range (Y 16–235, U and V 16–240), each U and
// V sample from the rounded mean of its 2 × 2 pixels. Integer arithmetic, 16 pixels at a
// time where the processor has SSE2, and the same results without it.
//
//   Yuv420::Planes planes{frame->data[0], frame->linesize[0], frame->data[1], frame->data[2],
//                         frame->linesize[1]};
//   Yuv420::fromRGB32(image.constBits(), image.bytesPerLine(), 1920, 0, 1080, planes);
namespace Yuv420 {

struct Planes {
  std::uint8_t* y;
  std::ptrdiff_t yStride;
  // Half the width and half the height of the luma plane each.
  std::uint8_t* u;
  std::uint8_t* v;
  std::ptrdiff_t chromaStride;
};

// Converts the rows [firstRow, endRow) of a picture `width` pixels wide whose rows start
// `stride` bytes apart at `pixels` into the same rows of `out`. The width and both rows
// are even; ranges that do not overlap may be converted on different threads at once.
void fromRGB32(const std::uint8_t* pixels, std::ptrdiff_t stride, int width, int firstRow, int endRow,
               const Planes& out);

}  // namespace Yuv420

}  // namespace tovi
