// The size texts every window shows, in decimal units, at each unit's edges.
#include "ToviKit/Files/ByteCountFormatter.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(ByteCountFormatter, FileStyleAtEachUnitsEdges) {
  struct Case {
    qint64 bytes;
    const char* text;
  };
  // The unit is chosen after rounding: 999'500 would round to 1000 KB and so becomes 1 MB, and
  // 999'960'000 becomes 1 GB. Halves round up, bytes and KB have no decimals, MB has at most one,
  // GB and above at most two, and a trailing zero is dropped. Zero and negative counts share one
  // text.
  const Case cases[] = {
      {-5, "Zero KB"},
      {0, "Zero KB"},
      {1, "1 byte"},
      {2, "2 bytes"},
      {999, "999 bytes"},
      {1'000, "1 KB"},
      {1'499, "1 KB"},
      {1'500, "2 KB"},
      {15'000, "15 KB"},
      {999'499, "999 KB"},
      {999'500, "1 MB"},
      {1'234'567, "1.2 MB"},
      {1'250'000, "1.3 MB"},
      {15'000'000, "15 MB"},
      {999'949'999, "999.9 MB"},
      {999'960'000, "1 GB"},
      {1'254'000'000, "1.25 GB"},
      {1'500'000'000, "1.5 GB"},
      {2'000'000'000'000, "2 TB"},
      {3'456'000'000'000'000, "3.46 PB"},
      {2'000'000'000'000'000'000, "2000 PB"},
  };
  for (const Case& c : cases) EXPECT_EQ(ByteCountFormatter::file(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

}  // namespace
}  // namespace tovi
