/*
 * Drives and inspects the X server a test runs on. Most pointer and key input goes as XTEST events
 * over Qt's own xcb connection, where requests keep their order and leave with a flush or a round
 * trip; window searches and activation go through xdotool, a separate process. Without an X11
 * platform the connection is null, and the functions that need it do nothing or return an empty or
 * false result. The input functions do not run Qt's event loop, so a caller lets it turn, as
 * waitUntil does, before looking for an effect in its own process.
 */
#include "Support/X11Helpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace tovi::test {

namespace {

// Borrowed from Qt, which owns it: callers must not disconnect it. It needs the application object
// to exist.
xcb_connection_t* connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  // The 1 asks for existing atoms only, so a name no client has interned gives XCB_ATOM_NONE
  // instead of a new atom. xcb replies are malloc'ed, and freeing a null one is harmless.
  auto* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

void moveTo(xcb_connection_t* c, QPoint at) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // For a motion event, detail 0 means absolute coordinates, here on the root window of the first
  // screen. Nothing is flushed, so callers can queue several steps and send them together.
  xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, std::int16_t(at.x()),
                      std::int16_t(at.y()), 0);
}

}  // namespace

std::vector<std::uint32_t> managedClientWindows() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return {};
  xcb_connection_t* c = x11->connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t clientList = internAtom(c, "_NET_CLIENT_LIST");
  // The length is counted in 32-bit units, so at most 4096 windows are read. A missing property
  // still brings a reply, of length zero, and the list comes out empty.
  auto* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
  std::vector<std::uint32_t> windows;
  if (reply) {
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    // The value length is in bytes and each window id takes four: 12 bytes make three windows.
    windows.assign(data, data + xcb_get_property_value_length(reply) / 4);
    std::free(reply);
  }
  return windows;
}

bool overrideRedirect(std::uint32_t window) {
  xcb_connection_t* c = connection();
  if (!c) return false;
  auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  // A window that no longer exists brings no reply and counts as not override-redirect.
  const bool result = reply && reply->override_redirect;
  std::free(reply);
  return result;
}

void movePointer(QPoint at) {
  xcb_connection_t* c = connection();
  if (!c) return;
  moveTo(c, at);
  xcb_flush(c);
}

void click(QPoint at) {
  xcb_connection_t* c = connection();
  if (!c) return;
  moveTo(c, at);
  xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(c);
}

// The position is relative to the window, unlike click(), which takes root coordinates. The --sync
// makes xdotool wait for the pointer's move before the click is sent by a second process.
void clickIn(const QString& window, int x, int y) {
  xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), window,
           QString::number(x), QString::number(y)});
  xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

QString openSettingsFromHistory() {
  // The window the wait found, not a second search's answer, which may come back empty.
  const auto onlyWindow = [](const QString& title) {
    QString window;
    // Two windows with the same title count as none, so the wait goes on until exactly one is
    // left. After a timeout the last search has left the name empty.
    waitUntil([&] {
      const QStringList found = windowsTitled(title);
      window = found.size() == 1 ? found.front() : QString();
      return !window.isEmpty();
    });
    return window;
  };
  const QString history = onlyWindow(QStringLiteral("History"));
  if (history.isEmpty()) return {};
  // The shortcut goes to whichever window has the keyboard, so History has to be active before the
  // key is sent.
  xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), history});
  xdotool({QStringLiteral("key"), QStringLiteral("ctrl+comma")});
  const QString settings = onlyWindow(QStringLiteral("Pictavo Settings"));
  // Found as soon as it exists; once the window manager has given it the keyboard it has
  // also put it in its place, and clicks in it land where a test means them.
  if (settings.isEmpty() ||
      !waitUntil([&] { return xdotool({QStringLiteral("getactivewindow")}).trimmed() == settings; }))
    return {};
  return settings;
}

void drag(QPoint from, QPoint to) {
  xcb_connection_t* c = connection();
  if (!c) return;
  moveTo(c, from);
  xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  // A stop halfway gives the drag a move with the button down before it arrives: from (10,10) to
  // (30,50) it passes (20,30).
  moveTo(c, (from + to) / 2);
  moveTo(c, to);
  xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(c);
}

// The button stays down on the server after this returns, until release() or releaseHeldButtons().
void press(QPoint at) {
  xcb_connection_t* c = connection();
  if (!c) return;
  moveTo(c, at);
  xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(c);
}

// The time field of a fake event is a delay in milliseconds that the server waits before it acts.
// This returns after the flush, while the moves may still be under way: ten points at 16 ms take
// at least 160 ms.
void moveThrough(const std::vector<QPoint>& path, int pauseMs) {
  xcb_connection_t* c = connection();
  if (!c) return;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  for (const QPoint at : path)
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, std::uint32_t(pauseMs), root, std::int16_t(at.x()),
                        std::int16_t(at.y()), 0);
  xcb_flush(c);
}

std::chrono::milliseconds moveThroughTimed(const std::vector<QPoint>& path, int pauseMs) {
  xcb_connection_t* c = connection();
  if (!c) return {};
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  QElapsedTimer clock;
  clock.start();
  qint64 lastTaken = 0;
  qint64 longest = 0;
  for (const QPoint at : path) {
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, std::uint32_t(pauseMs), root, std::int16_t(at.x()),
                        std::int16_t(at.y()), 0);
    // The server answers once it has taken the move before.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const qint64 taken = clock.elapsed();
    // The gap between two answers includes the pause itself. Answers at 10, 22 and 31 ms give gaps
    // of 10, 12 and 9, and 12 is returned; an empty path gives 0.
    longest = std::max(longest, taken - lastTaken);
    lastTaken = taken;
  }
  return std::chrono::milliseconds(longest);
}

void release() {
  xcb_connection_t* c = connection();
  if (!c) return;
  xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(c);
}

void releaseHeldButtons() {
  xcb_connection_t* c = connection();
  if (!c) return;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto* pointer = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
  if (!pointer) return;
  // The mask has one bit for each of the five core buttons: button 3 is tested with
  // XCB_BUTTON_MASK_1 shifted by 2. Only buttons that are down get a release event.
  for (std::uint8_t button = 1; button <= 5; ++button)
    if (pointer->mask & (XCB_BUTTON_MASK_1 << (button - 1)))
      xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  std::free(pointer);
  // A round trip: the server has released them before any other client's input comes.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void typeKey(std::uint32_t keysym, std::initializer_list<std::uint32_t> modifiers) {
  xcb_connection_t* c = connection();
  if (!c) return;
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
  // Looks up a key that carries the keysym and sends its first keycode; a keysym on no key is
  // skipped silently. Shift is not added, so a capital letter needs it among the modifiers.
  const auto fake = [&](std::uint8_t type, std::uint32_t sym) {
    xcb_keycode_t* keys = xcb_key_symbols_get_keycode(symbols, sym);
    if (keys) xcb_test_fake_input(c, type, keys[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(keys);
  };
  for (const std::uint32_t m : modifiers) fake(XCB_KEY_PRESS, m);
  fake(XCB_KEY_PRESS, keysym);
  fake(XCB_KEY_RELEASE, keysym);
  // Modifiers come up in the reverse of the order they went down: Ctrl, Shift, key, then Shift,
  // Ctrl.
  for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) fake(XCB_KEY_RELEASE, *m);
  xcb_flush(c);
  xcb_key_symbols_free(symbols);
}

// QRect's bottom and right are its last row and column, hence the inclusive loops. The area must
// lie inside the image, and an empty one is uniform. Alpha is compared too, so an opaque colour
// needs 0xff there.
bool uniform(const QImage& image, const QRect& area, QRgb colour) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != colour) return false;
  return true;
}

bool lacks(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) return false;
  return true;
}

::testing::AssertionResult samePixels(const QImage& seen, const QImage& expected) {
  if (seen.size() != expected.size())
    return ::testing::AssertionFailure() << "the size is " << seen.width() << "x" << seen.height() << ", not "
                                         << expected.width() << "x" << expected.height();
  // Counts on past the first difference so the message can tell a stray pixel from a wholly
  // different picture. The mask drops alpha: only red, green and blue are compared.
  int differing = 0;
  QPoint first;
  for (int y = 0; y < seen.height(); ++y)
    for (int x = 0; x < seen.width(); ++x)
      if ((seen.pixel(x, y) & 0xffffff) != (expected.pixel(x, y) & 0xffffff) && differing++ == 0)
        first = {x, y};
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " pixels differ, the first at " << first.x() << "," << first.y() << ": " << std::hex
         << (seen.pixel(first) & 0xffffff) << " instead of " << (expected.pixel(first) & 0xffffff);
}

bool placedAsQtBelieves(const QWindow& window) {
  xcb_connection_t* c = connection();
  if (!c) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // Asks the server where the window's own corner lies on the root, and compares that with Qt's
  // idea of it. The two can differ while a move by the window manager has not yet reached Qt as an
  // event.
  auto* origin = xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, xcb_window_t(window.winId()), root, 0, 0), nullptr);
  const bool agree = origin && QPoint(origin->dst_x, origin->dst_y) == window.mapToGlobal(QPoint(0, 0));
  std::free(origin);
  return agree;
}

QString xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  // The exit code is not looked at: a search without a match and a tool that cannot start both
  // give an empty string.
  tool.waitForFinished(eventBound);
  return QString::fromLatin1(tool.readAllStandardOutput());
}

QStringList windowsTitled(const QString& title) {
  // xdotool takes a POSIX extended expression, where "\'" is no plain quote: escape only
  // what is special there.
  QString pattern = QStringLiteral("^");
  // With the anchors the whole title has to match: "Copy (1)" becomes "^Copy \(1\)$" and does not
  // find "Copy (1) old".
  for (const QChar c : title) {
    if (QStringLiteral(".[]{}()\\*+?|^$").contains(c)) pattern += QLatin1Char('\\');
    pattern += c;
  }
  pattern += QLatin1Char('$');
  return xdotool({QStringLiteral("search"), QStringLiteral("--name"), pattern})
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0, and one met during the last sleep still counts. The limit cannot interrupt a condition
// that itself blocks.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents returns at once when nothing is pending; the sleep keeps the loop from
    // spinning.
    QThread::msleep(5);
  }
  return true;
}

}  // namespace tovi::test
