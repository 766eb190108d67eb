#pragma once

#include "Platform/Display.h"
#include "Platform/ScreenMap.h"
#include "Platform/WindowList.h"
#include "ToviKit/Model/Rect.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tovi {

// An application that owns windows on the screen: a process, named by the class its
// windows give in WM_CLASS (which stands in for a bundle identifier here), and the name
// the desktop shows for it (DesktopEntries).
struct ShareableApplication {
  std::int32_t processID = 0;
  QString bundleIdentifier;
  QString applicationName = {};

  friend bool operator==(const ShareableApplication&, const ShareableApplication&) = default;
};

// A window that can be captured.
struct ShareableWindow {
  std::uint32_t windowID = 0;
  // Global top-left space: points and root pixels, with the window manager's decorations.
  Rect frame;
  Rect pixelFrame;
  int windowLayer = WindowList::Level::normal;
  WindowList::Type type = WindowList::Type::normal;
  // None when the window names no process.
  std::optional<ShareableApplication> owningApplication;
  // The root's child holding the window and its rectangle in root pixels: what a
  // single-window capture takes (it may hold shadow margins around `pixelFrame`).
  std::uint32_t topLevel = 0;
  Rect topLevelPixelFrame;

  friend bool operator==(const ShareableWindow&, const ShareableWindow&) = default;
};

// What can be captured now: the displays (primary first), the on-screen windows front to
// back (desktop windows and this application's own included) and their applications.
struct ShareableContent {
  std::vector<Display> displays;
  std::vector<ShareableWindow> windows;
  // Each owning process once, in the order of its first window.
  std::vector<ShareableApplication> applications;

  friend bool operator==(const ShareableContent&, const ShareableContent&) = default;

  // The content of `map`'s displays and the listed windows.
  static ShareableContent make(const ScreenMap& map, const std::vector<WindowList::Entry>& entries);
};

}  // namespace tovi
