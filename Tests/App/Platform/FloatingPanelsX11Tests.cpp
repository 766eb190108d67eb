// Floating panels on the shared X server, clicked through XTest as a user would: a panel
// that takes input gets the click and sees the pointer come and go without ever taking
// the focus; a click-through panel lets the click reach the window below it.
#include "Platform/FloatingPanels.h"

#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace tovi {
namespace {

class Clicked : public QWidget {
 public:
  int presses = 0;
  int entries = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
  void enterEvent(QEnterEvent*) override { ++entries; }
};

bool exposed(const QWidget& widget) { return widget.windowHandle() && widget.windowHandle()->isExposed(); }

TEST(FloatingPanelsOnX11, APanelTakingInputGetsClicksButNeverTheFocus) {
  Clicked below;
  below.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  below.setGeometry(200, 200, 400, 200);
  below.show();
  Clicked taking;
  FloatingPanels::setUp(&taking, FloatingPanels::Input::taken);
  taking.setGeometry(250, 250, 100, 100);
  taking.show();
  Clicked through;
  FloatingPanels::setUp(&through);
  through.setGeometry(450, 250, 100, 100);
  through.show();
  ASSERT_TRUE(test::waitUntil([&] { return exposed(below) && exposed(taking) && exposed(through); }));

  test::click({300, 300});
  ASSERT_TRUE(test::waitUntil([&] { return taking.presses == 1; })) << "the click never came";
  EXPECT_GE(taking.entries, 1);
  EXPECT_EQ(below.presses, 0);
  EXPECT_NE(QGuiApplication::focusWindow(), taking.windowHandle());

  test::click({500, 300});
  ASSERT_TRUE(test::waitUntil([&] { return below.presses == 1; })) << "the click did not pass through";
  EXPECT_EQ(through.presses, 0);
  EXPECT_EQ(through.entries, 0);
  EXPECT_EQ(taking.presses, 1);
  EXPECT_NE(QGuiApplication::focusWindow(), taking.windowHandle());
}

TEST(FloatingPanelsOnX11, AFocusablePanelShowsWithoutTheFocusAndTakesItWhenClicked) {
  Clicked panel;
  FloatingPanels::setUp(&panel, FloatingPanels::Input::focusable);
  panel.setGeometry(700, 250, 120, 120);
  panel.show();
  ASSERT_TRUE(test::waitUntil([&] { return exposed(panel); }));
  EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_NE(QGuiApplication::focusWindow(), panel.windowHandle());

  test::click({760, 310});
  ASSERT_TRUE(test::waitUntil([&] { return panel.presses == 1; })) << "the click never came";
  EXPECT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == panel.windowHandle(); }))
      << "the panel never took the focus";
}

}  // namespace
}  // namespace tovi
