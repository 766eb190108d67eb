#pragma once

#include <QIcon>
#include <QImage>

class QPainter;

namespace tovi {

// The application's marks: its icon, and its menu bar (tray) icon. Both are the capture
// frame of four corner brackets around a dot.
namespace Brand {

// The 18 x 18 point icon, drawn at whatever size and scale it is shown. Not recording:
// a template icon (only its alpha counts; tinted like the glyphs). Recording: not a
// template; the brackets and a larger dot in the system red, the rest transparent.
QIcon menuBarImage(bool recording);

// Draws the application icon into the painter's 18 x 18 unit design box (origin top left):
// white brackets and dot on a rounded blue tile, with a transparent margin around it.
void drawApplicationIcon(QPainter& painter);

// The application icon, drawn sharp at whatever size it is shown. As a window's icon it
// offers the sizes of the hicolor theme up to 128 pixels (16, 22, 24, 32, 48, 64, 128):
// what task bars and window switchers show, without putting megabytes on every window.
QIcon applicationIcon();

// The application icon as a side x side pixel image, ARGB32 premultiplied; null when the
// side is out of DrawnIconEngine's range.
QImage applicationImage(int side);

}  // namespace Brand

}  // namespace tovi
