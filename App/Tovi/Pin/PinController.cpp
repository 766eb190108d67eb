#include "Tovi/Pin/PinController.h"

#include "Platform/DisplayGeometry.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Pin/PinWindow.h"

#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tovi {

Rect PinController::frame(Size points, const Rect& available) {
  const double k = std::min({1.0, available.width() * screenShare / points.width,
                             available.height() * screenShare / points.height});
  const double width = std::max(1.0, std::round(points.width * k));
  const double height = std::max(1.0, std::round(points.height * k));
  return {std::round(available.origin.x + (available.width() - width) / 2),
          std::round(available.origin.y + (available.height() - height) / 2), width, height};
}

void PinController::pin(const std::shared_ptr<CaptureItem>& item) {
  auto* window = new PinWindow(item);
  const QSize pixels = window->pictureSize();
  const Size points{pixels.width() / item->pixelScale, pixels.height() / item->pixelScale};
  const QScreen* screen = DisplayGeometry::screenUnderMouse();
  const Rect available =
      screen ? Rect::fromQRectF(screen->availableGeometry()) : Rect{0, 0, points.width, points.height};
  window->setGeometry(frame(points, available).toQRectF().toRect());
  window->onClose = [this](PinWindow* closed) {
    std::erase_if(windows_, [closed](const QPointer<PinWindow>& w) { return !w || w == closed; });
  };
  windows_.push_back(window);
  window->show();
  window->raise();
  window->activateWindow();
}

std::vector<PinWindow*> PinController::windows() const {
  std::vector<PinWindow*> open;
  for (const auto& window : windows_)
    if (window) open.push_back(window);
  return open;
}

}  // namespace tovi
