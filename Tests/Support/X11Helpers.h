#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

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

// A click of the first button at `at` (root pixels) through XTest, as a user's would be.
void click(QPoint at);

// A drag of the first button from `from` to `to` (root pixels) through XTest, by way of
// the middle point.
void drag(QPoint from, QPoint to);

// The key of `keysym` typed through XTest, with the keys of `modifiers` (keysyms) held
// around it.
void typeKey(std::uint32_t keysym, std::initializer_list<std::uint32_t> modifiers = {});

// Whether every pixel of `area` (image pixels) is `colour`, as in a grab of windows the
// server fills with one colour.
bool uniform(const QImage& image, const QRect& area, QRgb colour);
// Whether no pixel of the image is `colour`.
bool lacks(const QImage& image, QRgb colour);

// Spins the Qt event loop until `done` holds or `timeoutMs` passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace tovi::test
