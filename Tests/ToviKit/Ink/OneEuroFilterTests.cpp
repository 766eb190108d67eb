#include "ToviKit/Ink/OneEuroFilter.h"

#include <gtest/gtest.h>

using tovi::OneEuroFilter;
using tovi::Point;

namespace {

// The canvas's settings.
OneEuroFilter penFilter() { return OneEuroFilter(1.6, 0.012, 1.0); }

}  // namespace

TEST(OneEuroFilter, FollowsTheHandComputedSteps) {
  OneEuroFilter filter = penFilter();
  EXPECT_EQ(filter.filter({0, 0}, 0), (Point{0, 0}));
  // Velocity (600, -250) px/s filtered to (66.98, -27.91); cut-off 2.4708 Hz.
  const Point first = filter.filter({12, -5}, 0.02);
  EXPECT_NEAR(first.x, 2.843079127512569, 1e-12);
  EXPECT_NEAR(first.y, -1.184616303130237, 1e-12);
  // The second step starts from the filtered point and velocity of the first.
  const Point second = filter.filter({20, -5}, 0.03);
  EXPECT_NEAR(second.x, 6.049804742592264, 1e-12);
  EXPECT_NEAR(second.y, -1.8977331102217359, 1e-12);
}

TEST(OneEuroFilter, SampleThatDoesNotMoveOnInTimeRestartsTheFilter) {
  for (const double repeatedAt : {0.05, 0.04}) {
    SCOPED_TRACE(repeatedAt);
    OneEuroFilter filter = penFilter();
    filter.filter({0, 0}, 0);
    filter.filter({30, 10}, 0.05);
    EXPECT_EQ(filter.filter({80, 40}, repeatedAt), (Point{80, 40}));

    // From there on it behaves as a fresh filter whose first sample was that one: at rest.
    OneEuroFilter fresh = penFilter();
    fresh.filter({80, 40}, repeatedAt);
    EXPECT_EQ(filter.filter({90, 45}, 0.07), fresh.filter({90, 45}, 0.07));
  }
}

TEST(OneEuroFilter, SamplesCloserThanATenthOfAMillisecondCountAsThatFarApart) {
  OneEuroFilter close = penFilter(), tenth = penFilter();
  close.filter({0, 0}, 0);
  tenth.filter({0, 0}, 0);
  const Point p = close.filter({5, 5}, 0.00001);
  EXPECT_EQ(p, tenth.filter({5, 5}, 0.0001));
  // Barely moved: a 50 km/s velocity would have opened the filter wide.
  EXPECT_GT(p.x, 0);
  EXPECT_LT(p.x, 0.05);
}

TEST(OneEuroFilter, ResetLetsTheNextSamplePassThrough) {
  OneEuroFilter filter = penFilter();
  filter.filter({0, 0}, 0);
  EXPECT_NE(filter.filter({10, 0}, 0.01), (Point{10, 0}));
  filter.reset();
  EXPECT_EQ(filter.filter({50, 60}, 0.02), (Point{50, 60}));
}
