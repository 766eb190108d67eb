// The built application on the shared X server, as a new user changes a shortcut: while
// another program holds F7, Ctrl+, opens the settings, "Shortcuts" shows the commands, a
// click on the key caps of "Capture Area" listens, F7 is refused as taken and F5 is
// stored; F5 then opens the area selection and a drag saves a PNG. Closing the settings
// window while the recorder listens leaves F5 working.
#include "Platform/DefaultsStore.h"
#include "Platform/X11Hotkeys.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Hotkeys/HotkeyAction.h"
#include "ToviKit/Text/TextRecognizer.h"

#include "Support/PictavoProcess.h"
#include "Support/RawWindows.h"
#include "Support/ReferencePicture.h"
#include "Support/X11Helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <X11/keysym.h>

#include <cstring>

namespace tovi {
namespace {

constexpr KeyCombo f7{98, 0};
constexpr KeyCombo f5{96, 0};

// The window's frame on the screen (root pixels).
QRect frameOf(const test::RawClient& client, const QString& window) {
  xcb_connection_t* c = client.connection();
  const auto id = xcb_window_t(window.toUInt());
  auto* origin =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, client.root(), 0, 0), nullptr);
  auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  const QRect frame =
      origin && geometry ? QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height) : QRect();
  std::free(origin);
  std::free(geometry);
  return frame;
}

// Whether a client holds the keyboard, as the recorder does while it listens.
bool keyboardHeld(const test::RawClient& client) {
  xcb_connection_t* c = client.connection();
  auto* reply = xcb_grab_keyboard_reply(c,
                                        xcb_grab_keyboard(c, 0, client.root(), XCB_CURRENT_TIME,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                        nullptr);
  const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
  if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
  }
  std::free(reply);
  return held;
}

// Asks the window to close, as its title bar's close button does.
void askToClose(const test::RawClient& client, const QString& window) {
  xcb_connection_t* c = client.connection();
  const auto atom = [c](const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
  };
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = xcb_window_t(window.toUInt());
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(c);
}

TEST(ShortcutsOnX11, ANewUserMovesCaptureAreaToAFreeKey) {
  test::NewUserHome home;
  ASSERT_TRUE(home.isValid());
  const QString shots = home.filePath(QStringLiteral("shots"));
  ASSERT_TRUE(QDir().mkpath(shots));
  const std::shared_ptr<DefaultsStore> store = home.standardSuite();
  {
    Preferences prefs(store);
    prefs.setOnboardingDone(true);
    prefs.defaults().set(QStringLiteral("lastSeenVersion"), QStringLiteral("1.0"));
    prefs.setSaveFolderChosen(shots);
    prefs.setPlaySound(false);
  }
  const auto areaCombo = [&] { return Preferences(store).combo(HotkeyAction::captureArea); };

  const std::unique_ptr<X11Hotkeys> otherProgram = X11Hotkeys::connect();
  ASSERT_NE(otherProgram, nullptr);
  ASSERT_TRUE(otherProgram->grab(f7, 1)) << "F7 is held already";
  test::RawClient client;

  QProcess pictavo;
  home.start(pictavo, {});
  ASSERT_TRUE(pictavo.waitForStarted());
  const QString settings = test::openSettingsFromHistory();
  ASSERT_FALSE(settings.isEmpty()) << "the settings never opened";

  // Where the window is now: it may still be on its way to the place the window manager gives it.
  const auto frame = [&] { return frameOf(client, settings); };
  ASSERT_TRUE(frame().isValid());
  // Whether `text` shows in `area` of the window, read at twice its size.
  const auto shows = [&](const QString& text, const QRect& area) {
    const QImage picture = client.grab(area.translated(frame().topLeft()));
    const auto outcome =
        TextRecognizer::recognizeSynchronously(picture.scaled(picture.size() * 2), false, {}, false);
    return outcome && outcome->text().contains(text);
  };
  // The first row of "All shortcuts", with its recorder.
  const QRect areaRow(230, 300, 630, 60);
  // "Shortcuts", the sixth page in the sidebar: the window is in its place by now.
  test::clickIn(settings, 90, 208);
  ASSERT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("Drag over what you want."), areaRow); }));
  EXPECT_EQ(areaCombo(), KeyCombo::systemArea);
  test::clickIn(settings, 748, 328);
  // Listening: the application lets go of its keys and holds the keyboard.
  ASSERT_TRUE(test::waitUntil([&] { return otherProgram->probe(KeyCombo::systemArea) && keyboardHeld(client); }));

  test::typeKey(XK_F7);
  EXPECT_TRUE(
      test::waitUntil([&] { return shows(QStringLiteral("Taken by another app"), areaRow); }));
  EXPECT_EQ(areaCombo(), KeyCombo::systemArea);
  test::typeKey(XK_F5);
  ASSERT_TRUE(test::waitUntil([&] { return areaCombo() == f5; }));

  // F5 now selects an area, and a drag saves it.
  ASSERT_TRUE(client.openOverlay(pictavo.processId(), XK_F5, {})) << "F5 did not open the area selection";
  test::drag(QPoint(120, 120), QPoint(320, 260));
  EXPECT_TRUE(test::waitUntil([&] {
    return !QDir(shots).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty();
  })) << "no PNG saved";
  EXPECT_TRUE(test::waitUntil([&] { return !client.showsFullScreenWindowOf(pictavo.processId()); }));

  // Listening again, then the window closed: F5 still works.
  // The key caps sit left of the reset button now; the refusal went with the listening.
  test::clickIn(settings, 715, 328);
  ASSERT_TRUE(test::waitUntil([&] { return otherProgram->probe(f5) && keyboardHeld(client); }));
  EXPECT_TRUE(test::comesToMatchReferencePicture([&] { return test::halved(client.grab(frame())); },
                                                 QStringLiteral("shortcuts-live-listening")));
  askToClose(client, settings);
  ASSERT_TRUE(test::waitUntil([&] { return test::windowsTitled(QStringLiteral("Pictavo Settings")).isEmpty(); }));
  EXPECT_TRUE(test::waitUntil([&] { return !otherProgram->probe(f5); })) << "F5 was not held again";
  EXPECT_TRUE(client.openOverlay(pictavo.processId(), XK_F5, {})) << "F5 no longer opens the area selection";
  test::typeKey(XK_Escape);
  EXPECT_TRUE(test::waitUntil([&] { return !client.showsFullScreenWindowOf(pictavo.processId()); }));

  pictavo.kill();
  pictavo.waitForFinished();
  otherProgram->ungrab(1);
}

}  // namespace
}  // namespace tovi
