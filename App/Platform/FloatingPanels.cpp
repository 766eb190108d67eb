#include "Platform/FloatingPanels.h"

#include "Tovi/Capture/ScreenMap.h"

#include <algorithm>

namespace tovi {

namespace {

std::vector<QPointer<QWidget>>& registered() {
  static std::vector<QPointer<QWidget>> panels;
  std::erase_if(panels, [](const QPointer<QWidget>& p) { return p.isNull(); });
  return panels;
}

}  // namespace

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
    panel->hide();
    hidden.push_back(panel);
  }
  return Hidden(std::move(hidden));
}

FloatingPanels::Hidden::~Hidden() {
  for (const QPointer<QWidget>& panel : panels_)
    if (panel) panel->show();
}

}  // namespace tovi
