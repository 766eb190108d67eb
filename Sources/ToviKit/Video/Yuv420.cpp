#include "ToviKit/Video/Yuv420.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovi::Yuv420 {

namespace {

// The matrix in 8-bit fixed point: Y = (66 R + 129 G + 25 B + 128) / 256 + 16, and U and V
// alike with offset 128. The sums stay within 16 bits (unsigned for Y, signed for U and
// V), which lets the vector code work on eight samples at once.
int luma(int r, int g, int b) { return ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16; }
int blueDifference(int r, int g, int b) { return ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128; }
int redDifference(int r, int g, int b) { return ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128; }

int red(std::uint32_t pixel) { return int((pixel >> 16) & 0xFF); }
int green(std::uint32_t pixel) { return int((pixel >> 8) & 0xFF); }
int blue(std::uint32_t pixel) { return int(pixel & 0xFF); }

// Columns [x, width) of the row pair `a`, `b` (luma rows `ya`, `yb`; chroma `u`, `v`).
void convertColumns(const std::uint32_t* a, const std::uint32_t* b, int x, int width, std::uint8_t* ya,
                    std::uint8_t* yb, std::uint8_t* u, std::uint8_t* v) {
  for (; x < width; x += 2) {
    const std::uint32_t p[] = {a[x], a[x + 1], b[x], b[x + 1]};
    ya[x] = std::uint8_t(luma(red(p[0]), green(p[0]), blue(p[0])));
    ya[x + 1] = std::uint8_t(luma(red(p[1]), green(p[1]), blue(p[1])));
    yb[x] = std::uint8_t(luma(red(p[2]), green(p[2]), blue(p[2])));
    yb[x + 1] = std::uint8_t(luma(red(p[3]), green(p[3]), blue(p[3])));
    const int r = (red(p[0]) + red(p[1]) + red(p[2]) + red(p[3]) + 2) >> 2;
    const int g = (green(p[0]) + green(p[1]) + green(p[2]) + green(p[3]) + 2) >> 2;
    const int bl = (blue(p[0]) + blue(p[1]) + blue(p[2]) + blue(p[3]) + 2) >> 2;
    u[x / 2] = std::uint8_t(blueDifference(r, g, bl));
    v[x / 2] = std::uint8_t(redDifference(r, g, bl));
  }
}

#if defined(__SSE2__)

struct Channels {
  __m128i r, g, b;  // eight 16-bit values each
};

// Eight pixels, split into their channels.
Channels channels(const std::uint32_t* pixels) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4));
  const auto channel = [&](int shift) {
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, shift), byte),
                           _mm_and_si128(_mm_srli_epi32(hi, shift), byte));
  };
  return {channel(16), channel(8), channel(0)};
}

// The luma of 16 pixels as 16 bytes.
__m128i luma16(const Channels& first, const Channels& second) {
  const auto eight = [](const Channels& c) {
    const __m128i sum = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(c.r, _mm_set1_epi16(66)), _mm_mullo_epi16(c.g, _mm_set1_epi16(129))),
        _mm_add_epi16(_mm_mullo_epi16(c.b, _mm_set1_epi16(25)), _mm_set1_epi16(128)));
    return _mm_add_epi16(_mm_srli_epi16(sum, 8), _mm_set1_epi16(16));
  };
  return _mm_packus_epi16(eight(first), eight(second));
}

// The rounded means of the 2 × 2 blocks of 16 columns of a row pair, one channel: eight
// 16-bit values from the channel's values of the two rows, eight columns at a time.
__m128i blockMeans(__m128i a0, __m128i b0, __m128i a1, __m128i b1) {
  const __m128i low = _mm_set1_epi32(0xFFFF);
  const auto pairs = [&](__m128i a, __m128i b) {
    const __m128i columns = _mm_add_epi16(a, b);
    return _mm_add_epi32(_mm_and_si128(columns, low), _mm_srli_epi32(columns, 16));
  };
  const __m128i sums = _mm_packs_epi32(pairs(a0, b0), pairs(a1, b1));
  return _mm_srli_epi16(_mm_add_epi16(sums, _mm_set1_epi16(2)), 2);
}

// Eight chroma samples, as eight bytes in the low half.
__m128i chroma8(const __m128i& r, const __m128i& g, const __m128i& b, short cr, short cg, short cb) {
  const __m128i sum = _mm_add_epi16(
      _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(cr)), _mm_mullo_epi16(g, _mm_set1_epi16(cg))),
      _mm_add_epi16(_mm_mullo_epi16(b, _mm_set1_epi16(cb)), _mm_set1_epi16(128)));
  const __m128i values = _mm_add_epi16(_mm_srai_epi16(sum, 8), _mm_set1_epi16(128));
  return _mm_packus_epi16(values, values);
}

// The columns of the row pair in steps of 16; returns where it stopped.
int convertVectors(const std::uint32_t* a, const std::uint32_t* b, int width, std::uint8_t* ya,
                   std::uint8_t* yb, std::uint8_t* u, std::uint8_t* v) {
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const Channels a0 = channels(a + x), a1 = channels(a + x + 8);
    const Channels b0 = channels(b + x), b1 = channels(b + x + 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ya + x), luma16(a0, a1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(yb + x), luma16(b0, b1));
    const __m128i r = blockMeans(a0.r, b0.r, a1.r, b1.r);
    const __m128i g = blockMeans(a0.g, b0.g, a1.g, b1.g);
    const __m128i bl = blockMeans(a0.b, b0.b, a1.b, b1.b);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x / 2), chroma8(r, g, bl, -38, -74, 112));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x / 2), chroma8(r, g, bl, 112, -94, -18));
  }
  return x;
}

#else

int convertVectors(const std::uint32_t*, const std::uint32_t*, int, std::uint8_t*, std::uint8_t*,
                   std::uint8_t*, std::uint8_t*) {
  return 0;
}

#endif

}  // namespace

void fromRGB32(const std::uint8_t* pixels, std::ptrdiff_t stride, int width, int firstRow, int endRow,
               const Planes& out) {
  for (int row = firstRow; row + 1 < endRow; row += 2) {
    const auto* a = reinterpret_cast<const std::uint32_t*>(pixels + row * stride);
    const auto* b = reinterpret_cast<const std::uint32_t*>(pixels + (row + 1) * stride);
    std::uint8_t* ya = out.y + row * out.yStride;
    std::uint8_t* yb = ya + out.yStride;
    std::uint8_t* u = out.u + (row / 2) * out.chromaStride;
    std::uint8_t* v = out.v + (row / 2) * out.chromaStride;
    const int done = convertVectors(a, b, width, ya, yb, u, v);
    convertColumns(a, b, done, width, ya, yb, u, v);
  }
}

}  // namespace tovi::Yuv420
