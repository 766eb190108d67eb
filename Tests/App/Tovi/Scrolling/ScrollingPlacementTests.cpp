#include "Tovi/Scrolling/ScrollingPlacement.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// A 1600 x 1000 screen with a 30-point bar at its top.
const Rect visible(0, 30, 1600, 970);

TEST(ScrollingPlacement, ThePanelIsAsHighAsTheAreaWithinItsBounds) {
  struct Case {
    double areaHeight;
    double panelHeight;
  };
  for (const Case& c : {Case{200, 320}, Case{400, 400}, Case{700, 560}}) {
    SCOPED_TRACE(c.areaHeight);
    const ScrollingPlacement place = ScrollingPlacement::of(Rect(100, 100, 500, c.areaHeight), visible);
    EXPECT_EQ(place.panel, Rect(614, 100, 240, c.panelHeight));
  }
}

TEST(ScrollingPlacement, TheBorderSurroundsTheAreaByFourPoints) {
  EXPECT_EQ(ScrollingPlacement::of(Rect(100, 100, 500, 300), visible).border, Rect(96, 96, 508, 308));
}

TEST(ScrollingPlacement, ThePanelGoesLeftOfAnAreaNearTheRightEdgeElseAtTheRightEdge) {
  struct Case {
    Rect area;
    Rect visible;
    double panelX;
  };
  const Case cases[] = {
      // 1300 + 14 + 240 = 1554 still fits.
      {Rect(800, 100, 500, 300), visible, 1314},
      {Rect(1100, 100, 400, 300), visible, 1100 - 254},
      // Too narrow on both sides: at the visible right edge, over the area.
      {Rect(100, 100, 500, 300), Rect(0, 30, 700, 970), 700 - 252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area.minX());
    EXPECT_EQ(ScrollingPlacement::of(c.area, c.visible).panel.minX(), c.panelX);
  }
}

TEST(ScrollingPlacement, ThePanelTopMeetsTheAreaTopAndKeepsTwelvePointsFromTheVisibleEdges) {
  struct Case {
    Rect area;
    double panelY;
  };
  const Case cases[] = {
      {Rect(100, 300, 500, 200), 300},
      // Above the visible frame's top margin.
      {Rect(100, 20, 500, 200), 42},
      // A panel that would pass the bottom moves up.
      {Rect(100, 800, 500, 150), 1000 - 12 - 320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area.minY());
    EXPECT_EQ(ScrollingPlacement::of(c.area, visible).panel.minY(), c.panelY);
  }
}

}  // namespace
}  // namespace tovi
