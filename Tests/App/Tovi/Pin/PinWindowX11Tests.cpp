// A new user pins a capture from its thumbnail with the built application, on the shared
// Xvfb (1600 x 1000, openbox), and closes the pin with Escape. The pin's Opacity entry on
// an X server of its own, with and without a compositing manager.
#include "Tovi/Pin/PinWindow.h"

#include "App/Tovi/QuickAccess/CaptureSession.h"
#include "Platform/X11.h"
#include "Support/ChildRun.h"
#include "Support/FakeCaptureActions.h"
#include "Support/FakeNotifier.h"
#include "Support/PrivateXServer.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"
#include "Tovi/Capture/CaptureItem.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>

#include <X11/keysym.h>

namespace tovi {
namespace {

QImage screenArea(const QRect& area) {
  return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

TEST(PinWindowEndToEnd, ANewUserPinsACaptureFromItsThumbnail) {
  constexpr QRgb colour = 0xff30a050;
  const test::NewUserHome home;
  ASSERT_TRUE(home.isValid());
  test::CaptureSession session(home, colour & 0xffffff);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.captureArea({1220, 60}, {1520, 260})) << "the overlay never opened";
  const Rect thumbnail(16, 824, 240, 160);
  ASSERT_TRUE(test::waitUntil([&] { return session.shows(thumbnail); })) << "no thumbnail";

  // The pointer comes onto the picture; the fourth button of the action bar pins it.
  QCursor::setPos(QPoint(136, 880));
  const QPoint pinButton(16 + (240 - 184) / 2 + 3 + 17 + 3 * (34 + 2), 824 + 160 - 7 - 34 + 3 + 14);
  ASSERT_TRUE(test::waitUntil([&] {
    return screenArea({pinButton, QSize(1, 1)}).pixel(0, 0) != colour;
  })) << "no action bar under the pointer";
  test::click(pinButton);

  // 300 x 200 points in the middle of the screen, its corners rounded off.
  const QRect pin(650, 400, 300, 200);
  const auto pinShows = [&] {
    const QImage inside = screenArea(pin.adjusted(4, 4, -4, -4));
    return test::uniform(inside, inside.rect(), colour);
  };
  ASSERT_TRUE(test::waitUntil(pinShows)) << "no pin in the middle of the screen";
  const QImage around = screenArea(pin.adjusted(-1, -1, 1, 1));
  for (const QPoint outside : {QPoint(0, 100), QPoint(301, 100), QPoint(150, 0), QPoint(150, 201), QPoint(1, 1)})
    EXPECT_NE(around.pixel(outside), colour) << outside.x() << "," << outside.y();

  test::typeKey(XK_Escape);
  EXPECT_TRUE(test::waitUntil([&] {
    return screenArea({pin.center(), QSize(1, 1)}).pixel(0, 0) != colour;
  })) << "Escape did not close the pin";
}

// Without a compositing manager a window's opacity does nothing on X: the entry says so
// and cannot be chosen. Whoever owns _NET_WM_CM_S0 is the compositing manager; a window of
// the test takes the selection in its place, on a server of the test's own so that no other
// test sees a compositor come and go.
TEST(PinWindowOnX11, OpacityIsOfferedOnlyWhileACompositingManagerRuns) {
  constexpr const char* displayVariable = "PICTAVO_PIN_TEST_DISPLAY";
  if (!test::inChild()) {
    test::PrivateXServer server(QStringLiteral("800x600x24"));
    ASSERT_FALSE(server.display().isEmpty()) << "no X server of our own";
    return test::runInChild({QStringLiteral("-display"), server.display()},
                            {QLatin1String(displayVariable) + QLatin1Char('=') + server.display()});
  }
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  const auto item = std::make_shared<CaptureItem>(CaptureKind::area, picture, 1.0, std::nullopt,
                                                  QDateTime::currentDateTime());
  test::FakeCaptureActions actions;
  test::FakeNotifier notifier;
  auto* pin = new PinWindow(item, picture, Rect(100, 100, 200, 100), actions, notifier);
  pin->show();
  QMenu* menu = pin->menu();
  QAction* opacity = menu->actions()[4];
  ASSERT_NE(opacity->menu(), nullptr);
  // The entry as the menu shows it.
  const auto shown = [&] {
    menu->popup(QPoint(150, 150));
    const bool enabled = opacity->isEnabled();
    const QString text = opacity->text();
    menu->hide();
    return std::pair(enabled, text);
  };

  const QByteArray display = qgetenv(displayVariable);
  test::RawClient client(display.constData());
  ASSERT_EQ(xcb_connection_has_error(client.connection()), 0);
  const auto compositorAtom = [&] {
    const QByteArray name = "_NET_WM_CM_S0";
    const X11::Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        client.connection(), xcb_intern_atom(client.connection(), 0, name.size(), name.constData()),
        nullptr));
    return atom ? atom->atom : xcb_atom_t(XCB_NONE);
  }();
  ASSERT_NE(compositorAtom, xcb_atom_t(XCB_NONE));
  const auto owner = [&] {
    const X11::Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        client.connection(), xcb_get_selection_owner(client.connection(), compositorAtom), nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_NONE);
  };

  // Nothing composites the server's windows.
  ASSERT_EQ(owner(), xcb_window_t(XCB_NONE));
  EXPECT_EQ(shown(), std::pair(false, QStringLiteral("Opacity (needs a compositing manager)")));
  EXPECT_TRUE(opacity->toolTip().contains(QStringLiteral("opaque"))) << opacity->toolTip().toStdString();

  // A compositing manager comes: the entry is offered again, and its choices work.
  const xcb_window_t manager = client.show({0, 0, 1, 1}, 0x000000, "Compositor", true);
  xcb_set_selection_owner(client.connection(), manager, compositorAtom, XCB_CURRENT_TIME);
  xcb_flush(client.connection());
  ASSERT_TRUE(test::waitUntil([&] { return owner() == manager; }));
  EXPECT_EQ(shown(), std::pair(true, QStringLiteral("Opacity")));
  opacity->menu()->actions()[2]->trigger();  // 50 %
  EXPECT_NEAR(pin->windowOpacity(), 0.5, 1.0 / 255);

  // It goes away with its window.
  client.destroy(manager);
  ASSERT_TRUE(test::waitUntil([&] { return owner() == XCB_NONE; }));
  EXPECT_EQ(shown(), std::pair(false, QStringLiteral("Opacity (needs a compositing manager)")));
  delete pin;
}

}  // namespace
}  // namespace tovi
