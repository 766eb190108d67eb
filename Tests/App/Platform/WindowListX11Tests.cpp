// The window list against what the window manager (openbox on the shared Xvfb) reports,
// and on a server of its own without any window manager.
#include "Platform/DisplayGeometry.h"
#include "Platform/WindowList.h"
#include "Platform/X11.h"

#include "Support/PrivateXServer.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace tovi {
namespace {

xcb_connection_t* qtConnection() { return X11::applicationConnection(); }

// Reads the property afresh on each call, so it can be polled while the manager restacks. The
// order is bottom to top, which makes back() the topmost window.
std::vector<std::uint32_t> stacking() {
  xcb_connection_t* c = qtConnection();
  return test::RawClient::property(c, X11::defaultScreen(c)->root, "_NET_CLIENT_LIST_STACKING");
}

// Listed, framed and on the screen.
bool managed(std::uint32_t window) {
  xcb_connection_t* c = qtConnection();
  const auto list = stacking();
  const X11::Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  // The manager does these steps at different moments, so one alone doesn't prove the window is
  // ready. Viewable also requires every ancestor to be mapped, including a frame the manager put
  // around the client. A window that is gone yields no attributes and counts as not managed.
  return std::find(list.begin(), list.end(), window) != list.end() &&
         test::RawClient::property(c, window, "_NET_FRAME_EXTENTS").size() == 4 && attributes &&
         attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Keeps the order of the entries, not that of `among`. Comparing the result with `among` therefore
// checks both presence and order, while unrelated windows on the shared server are ignored.
std::vector<std::uint32_t> ids(const std::vector<WindowList::Entry>& entries,
                               const std::vector<std::uint32_t>& among) {
  std::vector<std::uint32_t> result;
  for (const auto& e : entries)
    if (std::find(among.begin(), among.end(), e.id) != among.end()) result.push_back(e.id);
  return result;
}

// The client's rectangle on the root grown by the frame extents the manager announces.
Rect managerFrame(xcb_window_t client) {
  xcb_connection_t* c = qtConnection();
  const auto extents = test::RawClient::property(c, client, "_NET_FRAME_EXTENTS");
  const X11::Reply<xcb_get_geometry_reply_t> g(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, client), nullptr));
  // The position in the geometry reply is relative to the parent, which is the manager's frame
  // once the client is reparented. Translating the client's origin to the root gives its real
  // place on the screen.
  const X11::Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, client, X11::defaultScreen(c)->root, 0, 0), nullptr));
  if (!g || !origin || extents.size() != 4) return Rect::null();
  // The extents come as left, right, top, bottom. A 300 x 200 client at (100, 120) with extents 1,
  // 1, 20, 5 gives a frame at (99, 100) of 302 x 225.
  return {double(origin->dst_x) - extents[0], double(origin->dst_y) - extents[2],
          double(g->width) + extents[0] + extents[1], double(g->height) + extents[2] + extents[3]};
}

// Asks the manager to activate the window instead of restacking it directly. The message goes to
// the root with the substructure masks, which is how a manager receives such requests. It takes
// effect later, so callers must wait for the stacking to change.
void activate(xcb_connection_t* c, xcb_window_t window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = X11::atoms(c, {"_NET_ACTIVE_WINDOW"}).front();
  message.data.data32[0] = 2;  // from a pager: honoured at once
  xcb_send_event(c, 0, X11::defaultScreen(c)->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  // The caller then waits through Qt's connection, which would not send what is still buffered on
  // this one.
  xcb_flush(c);
}

TEST(WindowListOnX11, FollowsTheWindowManagersStackingAndFrames) {
  test::RawClient client;
  const xcb_window_t a = client.show({100, 100, 300, 200}, 0xff0000, "ProbeA");
  ASSERT_TRUE(test::waitUntil([&] { return managed(a); }));
  // Shown only after the first window is managed, so the starting order is certain: B above A.
  const xcb_window_t b = client.show({150, 150, 250, 150}, 0x00ff00, "ProbeB");
  ASSERT_TRUE(test::waitUntil([&] { return managed(b) && stacking().back() == b; }));

  const auto checkOrder = [&] {
    const std::vector<WindowList::Entry> entries = WindowList::read(qtConnection());
    std::vector<std::uint32_t> reported = stacking();
    std::reverse(reported.begin(), reported.end());  // the manager lists bottom to top
    // Each window the manager reports must be among the entries, topmost first. Entries the
    // manager doesn't report are left out of the comparison.
    EXPECT_EQ(ids(entries, reported), reported);
    return entries;
  };
  checkOrder();

  activate(client.connection(), a);
  ASSERT_TRUE(test::waitUntil([&] { return stacking().back() == a; }));
  const std::vector<WindowList::Entry> entries = checkOrder();
  // The order has flipped from B above A, so the read follows restacking and not the order of
  // creation.
  EXPECT_EQ(ids(entries, {a, b}), (std::vector<std::uint32_t>{a, b}));

  for (const xcb_window_t w : {a, b}) {
    const auto e = std::find_if(entries.begin(), entries.end(), [&](const auto& x) { return x.id == w; });
    ASSERT_NE(e, entries.end());
    const Rect frame = managerFrame(w);
    EXPECT_GT(frame.height(), w == a ? 200 : 150);  // openbox draws a title bar
    EXPECT_EQ(e->pixelFrame, frame);
    EXPECT_EQ(e->topLevelFrame, frame);  // openbox's frame window holds exactly that
    // The entry keeps the client's own id, while its top-level window is the frame openbox wrapped
    // around it.
    EXPECT_NE(e->topLevel, w);
    EXPECT_EQ(e->className, w == a ? "ProbeA" : "ProbeB");
    EXPECT_EQ(e->level, WindowList::Level::normal);
  }
}

TEST(WindowListOnX11, OffersOtherProgramsWindowsButNotOurs) {
  test::RawClient client;
  const xcb_window_t other = client.show({200, 200, 320, 240}, 0x0000ff, "Other");
  QWidget ours;
  ours.resize(320, 240);
  ours.show();
  const auto ourId = std::uint32_t(ours.winId());
  // Both must be managed before the list is read; otherwise our window could be absent merely
  // because it wasn't up yet.
  ASSERT_TRUE(test::waitUntil([&] { return managed(other) && managed(ourId); }));

  const std::vector<WindowInfo> listed = DisplayGeometry::onScreenWindows();
  const auto find = [&](std::uint32_t id) {
    return std::find_if(listed.begin(), listed.end(), [&](const WindowInfo& w) { return w.id == id; });
  };
  // Stops the test when the window is missing, since the lines below dereference the iterator.
  ASSERT_NE(find(other), listed.end());
  EXPECT_EQ(find(other)->frame, managerFrame(other));  // scale 1: points are pixels
  EXPECT_EQ(find(other)->ownerName, "Other");
  EXPECT_EQ(find(other)->ownerPID, 0);  // a bare xcb window names no process
  // The raw read below does contain this window, so its absence here comes from filtering and not
  // from a failed read.
  EXPECT_EQ(find(ourId), listed.end());

  // Our own windows are there for the grabber, with our process id and Qt's class.
  const auto entries = WindowList::read(qtConnection());
  const auto own = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == ourId; });
  ASSERT_NE(own, entries.end());
  EXPECT_EQ(own->pid, std::int32_t(::getpid()));
  EXPECT_EQ(own->className, QCoreApplication::applicationName());
}

TEST(WindowListOnX11, ListsTopLevelWindowsWithoutAWindowManager) {
  // With no manager on this server, nothing reparents the clients or publishes a stacking list.
  // Each window stays a direct child of the root, so its id and its top-level id are expected to
  // be the same.
  test::PrivateXServer server(QStringLiteral("800x600x24"));
  ASSERT_FALSE(server.display().isEmpty());
  test::RawClient client(server.display().toLocal8Bit().constData());
  // xcb_connect returns a connection object even on failure, so the error state has to be asked
  // for.
  ASSERT_EQ(xcb_connection_has_error(client.connection()), 0);

  // Each new window is placed above the earlier ones, so the popup ends up on top and this one at
  // the bottom.
  const xcb_window_t back = client.show({10, 20, 200, 100}, 0xff0000, "Back");
  client.show({50, 50, 120, 80}, 0x00ff00, nullptr);  // a helper without a class
  const xcb_window_t hidden = client.show({0, 0, 100, 100}, 0x0000ff, "Hidden");
  xcb_unmap_window(client.connection(), hidden);
  const xcb_window_t popup = client.show({300, 300, 60, 40}, 0xffffff, "Menu", true);
  // A round trip: everything above has happened.
  std::free(
      xcb_get_input_focus_reply(client.connection(), xcb_get_input_focus(client.connection()), nullptr));

  // Reads through the client's connection because Qt's leads to the shared server, where these
  // windows don't exist.
  const std::vector<WindowList::Entry> entries = WindowList::read(client.connection());
  // Of four windows, the one without a class and the unmapped one are left out. The check also
  // guards the indexing below.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, popup);
  EXPECT_EQ(entries[0].topLevel, popup);
  EXPECT_EQ(entries[0].pixelFrame, Rect(300, 300, 60, 40));
  EXPECT_EQ(entries[0].level, WindowList::Level::popup);
  EXPECT_EQ(entries[1].id, back);
  EXPECT_EQ(entries[1].pixelFrame, Rect(10, 20, 200, 100));
  EXPECT_EQ(entries[1].topLevelFrame, Rect(10, 20, 200, 100));
  EXPECT_EQ(entries[1].className, "Back");
  EXPECT_EQ(entries[1].level, WindowList::Level::normal);
}

}  // namespace
}  // namespace tovi
