#include "Platform/DisplayGeometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QList>
#include <QScreen>

#include <cmath>

namespace tovi::DisplayGeometry {

namespace {

QList<QScreen*> orderedScreens() {
  QList<QScreen*> screens = QGuiApplication::screens();
  if (QScreen* primary = QGuiApplication::primaryScreen(); primary && !screens.isEmpty()) {
    screens.removeOne(primary);
    screens.prepend(primary);
  }
  return screens;
}

// Qt maps each screen's root pixels to points around the screen's top-left corner, which is
// the same in both spaces, and divides sizes by the screen's factor. Undoing that gives the
// root pixels the X server reports for the screen (the X11 tests check this).
Rect pixelFrame(const QScreen* screen) {
  const QRect frame = screen->geometry();
  const double scale = screen->devicePixelRatio();
  return {double(frame.x()), double(frame.y()), std::round(frame.width() * scale),
          std::round(frame.height() * scale)};
}

}  // namespace

std::vector<Display> displays() {
  std::vector<Display> result;
  for (const QScreen* s : orderedScreens()) result.push_back(display(s));
  return result;
}

Display display(const QScreen* screen) {
  return {displayID(screen), screen->name(), Rect::fromQRectF(QRectF(screen->geometry())), pixelFrame(screen),
          screen->devicePixelRatio()};
}

QScreen* screenAt(Point points) {
  for (QScreen* s : orderedScreens())
    if (Rect::fromQRectF(QRectF(s->geometry())).contains(points)) return s;
  return nullptr;
}

QScreen* screenUnderMouse() {
  if (QScreen* s = screenAt(Point::fromQPointF(QCursor::pos()))) return s;
  return QGuiApplication::primaryScreen();
}

std::uint32_t displayID(const QScreen* screen) {
  if (!screen || screen->name().isEmpty()) return 0;
  std::uint32_t hash = 2166136261u;
  for (const char c : screen->name().toUtf8()) {
    hash ^= std::uint8_t(c);
    hash *= 16777619u;
  }
  return hash == 0 ? 1 : hash;  // 0 stays "no name"
}

QScreen* screen(std::uint32_t id) {
  for (QScreen* s : orderedScreens())
    if (displayID(s) == id) return s;
  return nullptr;
}

std::vector<WindowInfo> onScreenWindows() { return WindowList::onScreenWindows(); }

Rect cgFrame(const Rect& bottomLeftFrame, double primaryHeight) {
  return bottomLeftFrame.flipped(primaryHeight);
}

Rect appKitRect(const Rect& topLeftRect, double primaryHeight) { return topLeftRect.flipped(primaryHeight); }

}  // namespace tovi::DisplayGeometry
