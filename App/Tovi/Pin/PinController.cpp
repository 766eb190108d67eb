/*
 * Opens one window per pinned capture and keeps a list of them for the calls that act on all pins.
 * The windows delete themselves on closing, so the list holds QPointers, which turn null on their
 * own, and each window's onClose takes its entry out.
 */
#include "Tovi/Pin/PinController.h"

#include "Platform/DisplayGeometry.h"
#include "Tovi/Capture/CaptureItem.h"

#include <QScreen>

#include <algorithm>

namespace tovi {

PinController::PinController(CaptureActions& actions, Notifier& notifier)
    : actions_(actions), notifier_(notifier) {}

PinController::~PinController() {
  // The pins live on and their onClose captures this, so a later close would otherwise call into a
  // destroyed controller.
  for (const auto& window : windows_)
    if (window) window->onClose = nullptr;
}

Rect PinController::frame(Size points, const Rect& area) {
  // A capture of 1440 by 900 points in an area of that size at the origin gets k = min(1, 864 /
  // 1440, 540 / 900) = 0.6, so the frame is 864 by 540 at (288, 180).
  const double k = std::min({1.0, area.width() * screenShare / points.width,
                             area.height() * screenShare / points.height});
  const double width = points.width * k;
  const double height = points.height * k;
  return {area.midX() - width / 2, area.midY() - height / 2, width, height};
}

Rect PinController::area(const QScreen* screen) {
  return screen ? Rect::fromQRectF(screen->availableGeometry()) : Rect({0, 0}, noScreenArea);
}

void PinController::pin(const std::shared_ptr<CaptureItem>& item) {
  const QImage picture = item->renderedPicture();
  const Size points = PinWindow::pointSize(picture.size(), item->pixelScale);
  auto* window = new PinWindow(item, picture, frame(points, area(DisplayGeometry::screenUnderMouse())),
                               actions_, notifier_);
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

void PinController::closeAll() {
  // Loops over the copy from windows(), because close() runs onClose, which erases from windows_
  // and would invalidate an iteration over it.
  for (PinWindow* window : windows()) window->close();
}

void PinController::unlockAll() {
  for (PinWindow* window : windows()) window->setLocked(false);
}

}  // namespace tovi
