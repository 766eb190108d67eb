// Our windows taken off the screen for a grab and put back as they were, on the shared X
// server with its window manager.
#include "Platform/OwnWindows.h"

#include "Platform/ActiveWindow.h"
#include "Platform/FloatingPanels.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/X11.h"
#include "Platform/X11Grabber.h"

#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace tovi {
namespace {

using Ids = std::vector<std::uint32_t>;

xcb_connection_t* connection() { return X11::applicationConnection(); }

std::uint32_t id(const QWidget& window) { return std::uint32_t(window.winId()); }

bool mapped(std::uint32_t window) {
  const X11::Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
      connection(), xcb_get_window_attributes(connection(), window), nullptr));
  return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

bool has(const Ids& ids, std::uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

Ids rootProperty(const char* name) {
  return test::RawClient::property(connection(), X11::defaultScreen(connection())->root, name);
}

// Those of `windows` in the window manager's stacking order, bottom to top.
Ids stacked(const Ids& windows) {
  Ids order;
  for (const std::uint32_t window : rootProperty("_NET_CLIENT_LIST_STACKING"))
    if (has(windows, window)) order.push_back(window);
  return order;
}

// What a capture lists on the screen now.
std::vector<ShareableWindow> listed() {
  ScreenGrabber grabber(X11Grabber::application());
  const auto content = QCoro::waitFor(grabber.content());
  EXPECT_TRUE(content.hasValue());
  return content.hasValue() ? content->windows : std::vector<ShareableWindow>();
}

bool lists(const std::vector<ShareableWindow>& windows, std::uint32_t window) {
  return std::any_of(windows.begin(), windows.end(),
                     [&](const ShareableWindow& w) { return w.windowID == window; });
}

QPoint contentsAt(const QWidget& window) { return window.mapToGlobal(QPoint(0, 0)); }

TEST(OwnWindowsOnX11, PutsManagedWindowsBackAsTheyWere) {
  // Bottom to top: one of ours where the window manager placed it, another program's, and
  // one of ours kept above others like a pin, which is active.
  QWidget placed;
  placed.resize(300, 200);
  placed.show();
  test::RawClient client;
  const xcb_window_t theirs = client.show({0, 0, 300, 200}, 0x808080, "Theirs");
  ASSERT_TRUE(test::waitUntil([&] { return stacked({id(placed), theirs}) == Ids{id(placed), theirs}; }));
  QWidget above(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  above.setGeometry(900, 500, 200, 120);
  above.show();
  above.activateWindow();
  const Ids all{id(placed), theirs, id(above)};
  ASSERT_TRUE(test::waitUntil([&] { return stacked(all) == all && ActiveWindow::current() == id(above); }));
  const QPoint placedAt = contentsAt(placed);
  const QPoint aboveAt = contentsAt(above);
  const Ids aboveStates = test::RawClient::property(connection(), id(above), "_NET_WM_STATE");
  ASSERT_TRUE(has(aboveStates, X11::atoms(connection(), {"_NET_WM_STATE_ABOVE"}).front()));

  OwnWindows hidden = QCoro::waitFor(OwnWindows::hide(listed()));
  ASSERT_FALSE(hidden.empty());
  // Off the screen, the window manager's frames too, though Qt still counts them shown.
  const auto during = listed();
  for (const QWidget* window : {&placed, &above}) {
    EXPECT_FALSE(mapped(id(*window)));
    EXPECT_FALSE(lists(during, id(*window)));
    EXPECT_TRUE(window->isVisible());
  }
  EXPECT_TRUE(lists(during, theirs));

  QCoro::waitFor(hidden.show());
  EXPECT_TRUE(mapped(id(placed)));
  EXPECT_TRUE(mapped(id(above)));
  // The manager took them as new windows; it is asked for the rest.
  test::waitUntil([&] {
    return stacked(all) == all && ActiveWindow::current() == id(above) && contentsAt(placed) == placedAt;
  });
  EXPECT_EQ(stacked(all), all);
  EXPECT_EQ(ActiveWindow::current(), id(above));
  EXPECT_EQ(contentsAt(placed), placedAt);
  EXPECT_EQ(contentsAt(above), aboveAt);
  EXPECT_EQ(test::RawClient::property(connection(), id(above), "_NET_WM_STATE"), aboveStates);
}

TEST(OwnWindowsOnX11, LeavesWhatItsOwnerHidOrClosedMeanwhileAndOthersWindowsAlone) {
  test::RawClient client;
  const xcb_window_t theirs = client.show({100, 100, 100, 100}, 0x808080, "Theirs", true);
  std::vector<std::unique_ptr<QWidget>> panels;
  for (int i = 0; i < 3; ++i) {
    panels.push_back(std::make_unique<QWidget>());
    FloatingPanels::setUp(panels.back().get());
    panels.back()->setGeometry(300 + 120 * i, 100, 100, 100);
    panels.back()->show();
  }
  QWidget& kept = *panels[0];
  QWidget& hiddenByOwner = *panels[1];
  ASSERT_TRUE(test::waitUntil([&] {
    const auto windows = listed();
    return lists(windows, theirs) && std::all_of(panels.begin(), panels.end(), [&](const auto& panel) {
             return lists(windows, id(*panel));
           });
  }));

  OwnWindows hidden = QCoro::waitFor(OwnWindows::hide(listed()));
  EXPECT_TRUE(mapped(theirs));
  hiddenByOwner.hide();
  panels[2].reset();
  QCoro::waitFor(hidden.show());

  EXPECT_TRUE(mapped(id(kept)));
  EXPECT_FALSE(mapped(id(hiddenByOwner)));
  EXPECT_FALSE(hiddenByOwner.isVisible());
  // Shown by its owner again, it is its owner's to show.
  hiddenByOwner.show();
  EXPECT_TRUE(test::waitUntil([&] { return mapped(id(hiddenByOwner)); }));
}

}  // namespace
}  // namespace tovi
