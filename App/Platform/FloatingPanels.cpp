/*
 * Gives plain Qt widgets the window flags, workspace property and shape of a floating panel; each
 * function acts only on the widget passed in and keeps no state.
 */
#include "Platform/FloatingPanels.h"

#include "Platform/X11.h"

#include <QPainterPath>
#include <QRegion>

namespace tovi {

void FloatingPanels::setUp(QWidget* panel, Input input) {
  Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
  if (input == Input::focusable)
    flags |= Qt::Tool;
  else
    flags |= Qt::ToolTip | Qt::WindowDoesNotAcceptFocus;
  if (input == Input::passesThrough) flags |= Qt::WindowTransparentForInput;
  // Qt hides a visible widget when its flags change, so a panel set up after it was shown would
  // need showing again.
  panel->setWindowFlags(flags);
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
}

void FloatingPanels::joinAllWorkspaces(QWidget* window) {
  xcb_connection_t* c = X11::applicationConnection();
  if (!c) return;
  // The workspace number that means all of them, read by the window manager when it maps
  // the window.
  const std::uint32_t all = 0xFFFFFFFF;
  const xcb_atom_t desktop = X11::atoms(c, {"_NET_WM_DESKTOP"}).front();
  // winId() creates the native window if there is none yet, so the property can be set before
  // mapping.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), desktop, XCB_ATOM_CARDINAL, 32, 1,
                      &all);
}

void FloatingPanels::roundCorners(QWidget* panel, qreal radius) {
  QPainterPath shape;
  shape.addRoundedRect(QRectF(panel->rect()), radius, radius);
  panel->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

}  // namespace tovi
