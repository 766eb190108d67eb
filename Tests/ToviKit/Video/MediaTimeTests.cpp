/*
 * Checks that media times compare as exact fractions, whatever their timescales, and that ranges
 * and seconds follow from the same value.
 */
#include "ToviKit/Video/MediaTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace tovi {
namespace {

TEST(MediaTime, ComparesTheInstantsNotTheFractions) {
  // This is 2^62 - 1. As doubles, it and kHuge - 1 both round to 2^62, so a comparison through
  // doubles would call them equal.
  constexpr qint64 kHuge = std::numeric_limits<qint64>::max() / 2;
  const struct {
    const char* what;
    MediaTime a;
    MediaTime b;
    std::strong_ordering expected;
  } cases[] = {
      {"same instant, other timescale", {1, 30}, {2, 60}, std::strong_ordering::equal},
      {"a frame against the samples of its instant", {1, 30}, {1600, 48000}, std::strong_ordering::equal},
      {"one sample later", {1, 30}, {1601, 48000}, std::strong_ordering::less},
      {"one sample earlier", {1, 30}, {1599, 48000}, std::strong_ordering::greater},
      {"negative", {-1, 30}, {0, 1}, std::strong_ordering::less},
      // The cross products pass 2^63: compared in doubles or 64-bit integers they go wrong.
      {"past 64 bits", {kHuge, 48000}, {kHuge - 1, 48000}, std::strong_ordering::greater},
      {"past 64 bits, other timescale", {kHuge, 90000}, {kHuge, 48000}, std::strong_ordering::less},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a <=> c.b, c.expected);
    // Equality is checked apart from the ordering, as C++ can take == from a separate operator.
    EXPECT_EQ(c.a == c.b, c.expected == std::strong_ordering::equal);
  }
}

TEST(MediaTime, SecondsAreTheFraction) {
  EXPECT_DOUBLE_EQ((MediaTime{74, 30}.seconds()), 74.0 / 30.0);
  EXPECT_DOUBLE_EQ((MediaTime{12000, 48000}.seconds()), 0.25);
  // 1/30 is 2/60 and 3/60 is 1/20, so the ranges are equal although their numbers differ.
  EXPECT_EQ((MediaTimeRange{{1, 30}, {3, 60}}), (MediaTimeRange{{2, 60}, {1, 20}}));
}

}  // namespace
}  // namespace tovi
