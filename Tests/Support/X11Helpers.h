#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Small X11 helpers for tests that run on the shared Xvfb.
namespace tovi::test {

// The client windows the window manager lists in _NET_CLIENT_LIST on the root window.
std::vector<std::uint32_t> managedClientWindows();

// Whether the window bypasses the window manager (override-redirect).
bool overrideRedirect(std::uint32_t window);

// A click of the first button at `at` (root pixels) through XTest, as a user's would be.
void click(QPoint at);

// Spins the Qt event loop until `done` holds or `timeoutMs` passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace tovi::test
