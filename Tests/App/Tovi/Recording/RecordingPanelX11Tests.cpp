#include "Tovi/Recording/RecordingPanel.h"

#include "ContentGrabber.h"
#include "Support/FakeScreenStream.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Recording/RecordingController.h"
#include "Tovi/Recording/RecordingPanelModel.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QWindow>

namespace tovi {
namespace {

// Dragged by its background the panel follows the pointer, and a click on it leaves the
// keyboard where it was.
TEST(RecordingPanelX11, MovesWhenDraggedByItsBackgroundAndNeverTakesTheFocus) {
  QLineEdit typing;
  typing.setGeometry(600, 500, 200, 30);
  typing.show();
  typing.activateWindow();
  ASSERT_TRUE(test::waitUntil([&] { return typing.hasFocus() && QGuiApplication::focusWindow(); }));
  QWindow* focused = QGuiApplication::focusWindow();

  test::ScratchPreferences prefs;
  test::ContentGrabber grabber;
  RecordingController controller({}, *prefs, grabber, [] { return std::make_unique<FakeScreenStream>(); });
  RecordingPanel panel(new RecordingPanelModel(controller));
  panel.move(100, 100);
  panel.show();
  ASSERT_TRUE(test::waitUntil([&] { return panel.windowHandle()->isExposed(); }));
  ASSERT_TRUE(test::overrideRedirect(std::uint32_t(panel.winId())));

  // The left padding, between the capsule's edge and the red dot.
  const QPoint background = panel.geometry().topLeft() + QPoint(6, panel.height() / 2);
  test::drag(background, background + QPoint(200, 120));
  EXPECT_TRUE(test::waitUntil([&] { return panel.pos() == QPoint(300, 220); })) << panel.pos().x() << ","
                                                                                  << panel.pos().y();
  EXPECT_EQ(QGuiApplication::focusWindow(), focused);
  EXPECT_TRUE(typing.hasFocus());
}

}  // namespace
}  // namespace tovi
