#pragma once

#include "Support/EventBound.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class QWindow;

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

// Small X11 helpers for tests that run on the shared Xvfb.
namespace tovi::test {

// The client windows the window manager lists in _NET_CLIENT_LIST on the root window.
std::vector<std::uint32_t> managedClientWindows();

// Whether the window bypasses the window manager (override-redirect).
bool overrideRedirect(std::uint32_t window);

// Whether `window` is where Qt believes it is: a window manager under load may move a window
// after it shows, and Qt maps widget points to the screen by the place it last heard of.
bool placedAsQtBelieves(const QWindow& window);

// The pointer moved to `at` (root pixels) through XTest.
void movePointer(QPoint at);

// A click of the first button at `at` (root pixels) through XTest, as a user's would be.
void click(QPoint at);

// A click of the first button at (x, y) in the window `window` (an xdotool id), in the
// window's own coordinates.
void clickIn(const QString& window, int x, int y);

// With the application started into its history window ("History"): Ctrl+, there, and the
// settings window ("Pictavo Settings") once it is the only one and has the keyboard; empty
// when it never gets there.
QString openSettingsFromHistory();

// A drag of the first button from `from` to `to` (root pixels) through XTest, by way of
// the middle point.
void drag(QPoint from, QPoint to);

// A drag through XTest in parts: the first button pressed at `at`; the pointer moved
// through `path` with the server pausing `pauseMs` before each move, so the moves come
// with a hand's time stamps; the button released where the pointer is.
void press(QPoint at);
void moveThrough(const std::vector<QPoint>& path, int pauseMs);
// The same moves, each taken by the server before the next is sent; the longest time
// between two of them, which a loaded server can stretch far beyond the pause.
std::chrono::milliseconds moveThroughTimed(const std::vector<QPoint>& path, int pauseMs);
void release();

// Releases, through XTest, the pointer buttons the server holds down. A test that ends
// between a press and its release leaves its button down on the shared server, where the
// next test's first press would be dropped as the press of a button already down.
void releaseHeldButtons();

// The key of `keysym` typed through XTest, with the keys of `modifiers` (keysyms) held
// around it.
void typeKey(std::uint32_t keysym, std::initializer_list<std::uint32_t> modifiers = {});

// Whether every pixel of `area` (image pixels) is `colour`, as in a grab of windows the
// server fills with one colour.
bool uniform(const QImage& image, const QRect& area, QRgb colour);
// Whether no pixel of the image is `colour`.
bool lacks(const QImage& image, QRgb colour);
// Whether two grabs show the same colours pixel for pixel (alpha and colour space aside);
// else how many pixels differ, and the first of them with both colours.
::testing::AssertionResult samePixels(const QImage& seen, const QImage& expected);

// Runs xdotool with `arguments`; its standard output.
QString xdotool(const QStringList& arguments);
// The ids of the windows whose title is exactly `title`, as xdotool finds them.
QStringList windowsTitled(const QString& title);

// Spins the Qt event loop until `done` holds or `timeoutMs` passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = eventBound);

}  // namespace tovi::test
