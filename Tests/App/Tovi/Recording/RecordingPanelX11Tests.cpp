#include "Tovi/Recording/RecordingPanel.h"

#include "ContentGrabber.h"
#include "FakeRecordingSettings.h"
#include "FakeRecordingWindows.h"
#include "Platform/Async.h"
#include "Platform/DisplayGeometry.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeScreenStream.h"
#include "Support/ReferencePicture.h"
#include "Support/X11Helpers.h"
#include "Tovi/Recording/KeystrokeView.h"
#include "Tovi/Recording/RecordingController.h"
#include "Tovi/Recording/RecordingPanelModel.h"
#include "Tovi/Recording/RecordingWindows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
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

  test::FakeRecordingSettings settings;
  test::ContentGrabber grabber;
  test::FakeNotifier notifier;
  test::FakeRecordingWindows windows;
  RecordingController controller(windows, {}, notifier, settings, grabber,
                                 [] { return std::make_unique<FakeScreenStream>(); });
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

// A display recording that shows keys, on the shared X server: the capsule with a key in
// it and the panel are both mapped at the bottom of the screen and never meet, as their
// picture shows them.
TEST(RecordingPanelX11, StaysClearOfTheKeystrokeCapsuleOnTheScreen) {
  // The capsule's hide waits on this clock: the key stays up for the picture.
  Async::ManualClock clock;
  QScreen* screen = QGuiApplication::primaryScreen();
  QCursor::setPos(screen->geometry().center());
  test::FakeRecordingSettings settings;
  test::ContentGrabber grabber;
  test::FakeNotifier notifier;
  // The windows under test are shown by hand below, not by the recorder.
  test::FakeRecordingWindows unused;
  RecordingController controller(unused, {}, notifier, settings, grabber,
                                 [] { return std::make_unique<FakeScreenStream>(); });
  controller.demoRecording();
  // The panel's clock stays at the demo's 0:12 however long the pictures below take.
  RecordingWindows windows([&] { return controller.state().since.addSecs(12); });
  windows.prepareKeystrokes(RecordTarget::display(DisplayGeometry::display(screen)));
  windows.keystrokes().model().show(QStringLiteral("Ctrl+Shift+S"));
  KeystrokeView* capsule = windows.keystrokes().window();
  ASSERT_NE(capsule, nullptr);
  windows.showPanel(controller);
  ASSERT_NE(windows.panel(), nullptr);
  ASSERT_TRUE(test::waitUntil(
      [&] { return windows.panel()->windowHandle()->isExposed() && capsule->windowHandle()->isExposed(); }));
  // Both drawn: the key's white letters in the capsule, the panel's red Stop.
  QImage shot;
  EXPECT_TRUE(test::waitUntil([&] {
    shot = screen->grabWindow(0).toImage();
    return !test::lacks(shot.copy(capsule->geometry()), qRgb(255, 255, 255)) &&
           !test::lacks(shot.copy(windows.panel()->geometry()), qRgb(255, 255, 255));
  }));
  EXPECT_TRUE(test::comesToMatchReferencePicture(
      [&] {
        return screen->grabWindow(0).toImage().copy(windows.panel()->frameGeometry() |
                                                    capsule->frameGeometry());
      },
      QStringLiteral("recording-panel-and-keys")));
  EXPECT_FALSE(windows.panel()->frameGeometry().intersects(capsule->frameGeometry()))
      << "panel top " << windows.panel()->frameGeometry().top() << ", capsule top "
      << capsule->frameGeometry().top();
  EXPECT_GT(windows.panel()->geometry().bottom(), screen->geometry().center().y()) << "still at the bottom";
  windows.close();
  windows.stopKeystrokes();
  clock.advance(std::chrono::seconds(2));
}

}  // namespace
}  // namespace tovi
