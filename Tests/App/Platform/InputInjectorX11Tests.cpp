// Synthetic wheel clicks on the shared X server: they reach the window under the given
// point, and a pointer the user left elsewhere comes back to where it was.
#include "Platform/InputInjector.h"

#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace tovi {
namespace {

class WheelTarget : public QWidget {
 public:
  int down = 0;
  int up = 0;

 protected:
  void wheelEvent(QWheelEvent* event) override { (event->angleDelta().y() < 0 ? down : up)++; }
};

TEST(InputInjectorOnX11, WheelClicksGoDownAtThePointAndThePointerReturns) {
  const std::unique_ptr<InputInjector> injector = InputInjector::connect();
  ASSERT_TRUE(injector->available()) << "the server has no XTest";
  WheelTarget target;
  target.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  target.setGeometry(300, 300, 200, 200);
  target.show();
  ASSERT_TRUE(test::waitUntil([&] { return target.windowHandle() && target.windowHandle()->isExposed(); }));

  injector->warpPointer({50, 60});
  ASSERT_TRUE(test::waitUntil([] { return QCursor::pos() == QPoint(50, 60); }));
  injector->scrollDown({400, 400}, 3);
  ASSERT_TRUE(test::waitUntil([&] { return target.down == 3; })) << target.down;
  EXPECT_EQ(target.up, 0);
  EXPECT_TRUE(test::waitUntil([] { return QCursor::pos() == QPoint(50, 60); })) << QCursor::pos().x();

  // At the point already: the clicks go there, and the pointer stays.
  injector->warpPointer({410, 420});
  ASSERT_TRUE(test::waitUntil([] { return QCursor::pos() == QPoint(410, 420); }));
  injector->scrollDown({410, 420}, 1);
  ASSERT_TRUE(test::waitUntil([&] { return target.down == 4; }));
  EXPECT_EQ(QCursor::pos(), QPoint(410, 420));
}

}  // namespace
}  // namespace tovi
