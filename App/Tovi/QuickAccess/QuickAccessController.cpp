#include "Tovi/QuickAccess/QuickAccessController.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/QuickAccess/ThumbnailPanel.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace tovi {

QuickAccessController::QuickAccessController(Preferences& prefs) : prefs_(prefs) {}

void QuickAccessController::show(const std::shared_ptr<CaptureItem>& item) {
  std::erase_if(panels_, [](const QPointer<ThumbnailPanel>& p) { return !p; });
  for (const auto& panel : panels_) {
    if (panel->item() == item) {
      panel->refresh();
      layOut();
      return;
    }
  }
  while (static_cast<int>(panels_.size()) >= maxPanels) {
    delete panels_.front();
    panels_.erase(panels_.begin());
  }
  auto* panel = new ThumbnailPanel(item);
  panels_.push_back(panel);
  layOut();
  panel->show();
}

std::vector<ThumbnailPanel*> QuickAccessController::panels() const {
  std::vector<ThumbnailPanel*> shown;
  for (const auto& panel : panels_)
    if (panel) shown.push_back(panel);
  return shown;
}

void QuickAccessController::closeAll() {
  for (const auto& panel : panels_) delete panel;
  panels_.clear();
}

void QuickAccessController::layOut() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  int bottom = area.bottom() + 1 - spacing;
  // The newest at the bottom, the older ones above it.
  for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
    ThumbnailPanel* panel = *it;
    if (!panel) continue;
    const int x =
        prefs_.quickAccessOnRight() ? area.right() + 1 - spacing - panel->width() : area.left() + spacing;
    panel->move(x, bottom - panel->height());
    bottom -= panel->height() + spacing;
  }
}

}  // namespace tovi
