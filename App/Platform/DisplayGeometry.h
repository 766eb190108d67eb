#pragma once

#include "Platform/Display.h"
#include "Platform/WindowList.h"
#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/Rect.h"

#include <cstdint>
#include <vector>

class QScreen;

// The screen facts capture, selection and the countdown need: the displays, which one the
// pointer is on, display ids, and the flip between top-left and bottom-left global spaces.
// GUI thread only.
namespace tovi::DisplayGeometry {

// The application's displays, the primary first, then the others in Qt's order.
std::vector<Display> displays();
// One (non-null) screen as a display.
Display display(const QScreen* screen);

// The first display, in the order of displays(), whose frame holds the point (points,
// half-open: a point on the seam of two displays side by side belongs to the right one);
// null when none does.
QScreen* screenAt(Point points);
// The screen the pointer is on, else the primary screen; null only without screens.
QScreen* screenUnderMouse();

// A 32-bit FNV-1a hash of the screen's name (the X server's monitor name): the same on
// every start, unlike the server's own output ids. 0 for no screen or an unnamed one.
std::uint32_t displayID(const QScreen* screen);
// The first screen, in the order of displays(), with that id; null when none has it.
QScreen* screen(std::uint32_t id);

// The windows a user may pick for a window capture, front to back (see WindowList).
using WindowInfo = tovi::WindowInfo;
std::vector<WindowInfo> onScreenWindows();

// Flips a rectangle between the global top-left space and a global bottom-left space whose
// origin is the primary display's bottom-left corner: y' = primaryHeight - (y + height).
// The same formula converts both ways. For data that comes in or must go out in the
// bottom-left convention only: windows are placed in the top-left space, never flipped.
Rect cgFrame(const Rect& bottomLeftFrame, double primaryHeight);
Rect appKitRect(const Rect& topLeftRect, double primaryHeight);

}  // namespace tovi::DisplayGeometry
