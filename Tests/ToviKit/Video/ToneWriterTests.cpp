#include "ToviKit/Video/ToneWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace tovi {
namespace {

std::vector<std::vector<qint16>> allChunks(ToneWriter& tone) {
  std::vector<std::vector<qint16>> chunks;
  for (auto chunk = tone.next(); !chunk.empty(); chunk = tone.next()) chunks.push_back(chunk);
  return chunks;
}

std::vector<size_t> sizes(const std::vector<std::vector<qint16>>& chunks) {
  std::vector<size_t> result;
  for (const auto& chunk : chunks) result.push_back(chunk.size());
  return result;
}

TEST(ToneWriter, HandsOutTheLengthInChunksOfATenthOfASecond) {
  const struct {
    double seconds;
    std::vector<size_t> chunks;
  } cases[] = {
      {1.0, std::vector<size_t>(10, 4800)},
      {0.25, {4800, 4800, 2400}},
      // 0.01 s is 480 samples; 1e-5 s is 0.48 samples, cut to none.
      {0.01, {480}},
      {1e-5, {}},
      {0, {}},
      {-1, {}},
      {std::numeric_limits<double>::quiet_NaN(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    ToneWriter tone(c.seconds);
    EXPECT_EQ(sizes(allChunks(tone)), c.chunks);
    EXPECT_EQ(tone.written(), tone.total());
  }
}

TEST(ToneWriter, ChunksStartWhereTheSamplesBeforeThemEnd) {
  ToneWriter tone(0.25);
  EXPECT_EQ(tone.total(), 12000);
  EXPECT_EQ(tone.time(), (MediaTime{0, 48000}));
  tone.next();
  EXPECT_EQ(tone.written(), 4800);
  EXPECT_EQ(tone.time(), (MediaTime{1, 10}));
}

TEST(ToneWriter, IsA440HzSineOf6000TruncatedTowardZero) {
  ToneWriter tone(0.2);
  const auto chunks = allChunks(tone);
  ASSERT_EQ(chunks.size(), 2u);
  // 48,000 / 440 = 109.09 samples a period: sample 27 is near the crest, 6000 × 0.99988.
  EXPECT_EQ(chunks[0][0], 0);
  EXPECT_EQ(chunks[0][27], 5999);
  // 627 is 5.5 periods on, near the trough: truncated toward zero, −5999.3 is −5999.
  EXPECT_EQ(chunks[0][627], -5999);
  // 4800 samples are exactly 44 periods: the second chunk goes on where the first ended.
  EXPECT_EQ(chunks[1][0], 0);
  EXPECT_EQ(chunks[1][27], 5999);
  for (const auto& chunk : chunks) {
    for (const qint16 s : chunk) ASSERT_LE(std::abs(s), 6000);
  }
}

}  // namespace
}  // namespace tovi
