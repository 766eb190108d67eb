#include "Platform/FloatingPanels.h"

#include "Platform/ScreenMap.h"
#include "Platform/X11.h"

#include <QPainterPath>
#include <QRegion>

#include <algorithm>

namespace tovi {

namespace {

std::vector<QPointer<QWidget>>& registered() {
  static std::vector<QPointer<QWidget>> panels;
  std::erase_if(panels, [](const QPointer<QWidget>& p) { return p.isNull(); });
  return panels;
}

// Panels are unmapped and mapped again behind Qt's back: Qt keeps them visible in its own
// state meanwhile, so an owner that hides a panel during the grab is not overruled after it.
void setMapped(const QWidget& panel, bool mapped) {
  xcb_connection_t* c = X11::applicationConnection();
  if (!c) return;
  const auto window = xcb_window_t(panel.winId());
  if (mapped)
    xcb_map_window(c, window);
  else
    xcb_unmap_window(c, window);
  xcb_flush(c);
}

}  // namespace

void FloatingPanels::setUp(QWidget* panel) {
  panel->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
  add(panel);
}

void FloatingPanels::roundCorners(QWidget* panel, qreal radius) {
  QPainterPath shape;
  shape.addRoundedRect(QRectF(panel->rect()), radius, radius);
  panel->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void FloatingPanels::add(QWidget* panel) {
  auto& panels = registered();
  if (panel && std::find(panels.begin(), panels.end(), panel) == panels.end()) panels.emplace_back(panel);
}

void FloatingPanels::remove(QWidget* panel) { std::erase(registered(), panel); }

FloatingPanels::Hidden FloatingPanels::hideOver(const Rect& pixels) {
  const ScreenMap map = ScreenMap::current();
  std::vector<QPointer<QWidget>> hidden;
  for (const QPointer<QWidget>& panel : registered()) {
    if (!panel->isVisible()) continue;
    if (!map.toPixels(Rect::fromQRectF(QRectF(panel->frameGeometry()))).intersects(pixels)) continue;
    setMapped(*panel, false);
    hidden.push_back(panel);
  }
  return Hidden(std::move(hidden));
}

FloatingPanels::Hidden::~Hidden() {
  for (const QPointer<QWidget>& panel : panels_)
    if (panel && panel->isVisible()) setMapped(*panel, true);
}

}  // namespace tovi
