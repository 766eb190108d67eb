#include "Tovi/Recording/AreaBorder.h"

#include "Platform/DisplayGeometry.h"
#include "Support/X11Helpers.h"
#include "Tovi/Recording/RecordingWindows.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace tovi {
namespace {

// A plain window that keeps where it was last pressed.
class Below : public QWidget {
 public:
  std::optional<QPoint> pressed;

 protected:
  void mousePressEvent(QMouseEvent* event) override { pressed = event->position().toPoint(); }
};

// A click on the border's dashes lands in the window below it.
TEST(AreaBorderX11, LetsClicksThroughToTheWindowBelow) {
  Below below;
  below.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
  below.setGeometry(100, 100, 400, 300);
  below.show();
  ASSERT_TRUE(test::waitUntil([&] { return below.windowHandle()->isExposed(); }));

  RecordingWindows windows;
  windows.showBorder(RecordTarget::area(DisplayGeometry::displays().front(), Rect(150, 150, 200, 100)));
  ASSERT_NE(windows.border(), nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return windows.border()->windowHandle()->isExposed(); }));
  EXPECT_EQ(windows.border()->geometry(), QRect(146, 146, 208, 108));
  EXPECT_TRUE(test::overrideRedirect(std::uint32_t(windows.border()->winId())));

  // On the ring, 2 points outside the area's left edge.
  test::click(QPoint(148, 200));
  ASSERT_TRUE(test::waitUntil([&] { return below.pressed.has_value(); }));
  EXPECT_EQ(*below.pressed, QPoint(48, 100));
}

}  // namespace
}  // namespace tovi
