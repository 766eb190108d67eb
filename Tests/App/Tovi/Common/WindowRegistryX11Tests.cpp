// Presenting a window on a real X server while another program holds the focus.
#include "Tovi/Common/WindowRegistry.h"

#include "Support/X11Helpers.h"
#include "Tovi/Common/Preferences.h"

#include <QWidget>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tovi {
namespace {

// True once the window manager lists the window among its clients, which happens some time after
// the map request.
bool managed(std::uint32_t window) {
  const auto clients = test::managedClientWindows();
  return std::find(clients.begin(), clients.end(), window) != clients.end();
}

TEST(WindowRegistryX11, PresentedWindowTakesTheFocusFromAnotherProgram) {
  // The other program: a window of its own connection, focused.
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> other(xcb_connect(nullptr, nullptr),
                                                                           &xcb_disconnect);
  // xcb_connect returns an object even when it fails, so the error has to be asked for before the
  // setup is read.
  ASSERT_EQ(xcb_connection_has_error(other.get()), 0);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other.get())).data;
  const xcb_window_t foreign = xcb_generate_id(other.get());
  xcb_create_window(other.get(), XCB_COPY_FROM_PARENT, foreign, screen->root, 50, 50, 300, 200, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(other.get(), foreign);
  // Requests wait in xcb's buffer; without the flush the server might not see the window, and the
  // wait below would run out.
  xcb_flush(other.get());
  // The X server refuses the focus to a window that is not viewable, so the window must be up
  // before it is focused.
  ASSERT_TRUE(test::waitUntil([&] { return managed(foreign); }));
  // Needs no flush of its own: waiting for the reply in focus() also sends this request.
  xcb_set_input_focus(other.get(), XCB_INPUT_FOCUS_POINTER_ROOT, foreign, XCB_CURRENT_TIME);
  const auto focus = [&] {
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(other.get(), xcb_get_input_focus(other.get()), nullptr), &std::free);
    return reply ? reply->focus : XCB_NONE;
  };
  ASSERT_TRUE(test::waitUntil([&] { return focus() == foreign; }));

  QWidget window;
  window.setWindowTitle(QStringLiteral("registry probe"));
  window.resize(320, 200);
  WindowRegistry::present(&window);
  EXPECT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
  // Asks the server through the other program's connection, which confirms the change
  // independently of what Qt believes about its own window.
  EXPECT_NE(focus(), foreign);
  EXPECT_EQ(WindowRegistry::activationPolicy(), ActivationPolicy::regular);
  window.close();
}

}  // namespace
}  // namespace tovi
