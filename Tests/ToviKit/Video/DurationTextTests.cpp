/*
 * Checks the text made from a number of seconds against a table that covers rounding, long,
 * negative and non-finite lengths.
 */
#include "ToviKit/Video/DurationText.h"

#include <gtest/gtest.h>

#include <limits>

namespace tovi {
namespace {

TEST(DurationText, RoundsHalvesUpAndNeverFoldsMinutesIntoHours) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Rounding comes before the split into minutes: 59.5 becomes 60 s, so "1:00" and not "0:60". A
  // negative half rounds away from zero, -1.5 to "-0:02".
  const Case cases[] = {
      {.seconds = 0, .text = "0:00"},
      {.seconds = 0.49, .text = "0:00"},
      {.seconds = 0.5, .text = "0:01"},
      {.seconds = 59.4, .text = "0:59"},
      {.seconds = 59.5, .text = "1:00"},
      {.seconds = 600, .text = "10:00"},
      {.seconds = 3599.5, .text = "60:00"},
      {.seconds = 3725, .text = "62:05"},
      {.seconds = -1.5, .text = "-0:02"},
      {.seconds = std::numeric_limits<double>::quiet_NaN(), .text = "0:00"},
      {.seconds = std::numeric_limits<double>::infinity(), .text = "0:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(DurationText::of(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

}  // namespace
}  // namespace tovi
