#include "Tovi/Scrolling/ScrollingCaptureController.h"

#include "Platform/CaptureError.h"
#include "Tovi/Capture/CaptureCoordinator.h"

#include <QCoreApplication>

namespace tovi {

ScrollingCaptureController& ScrollingCaptureController::shared() {
  static ScrollingCaptureController controller;
  return controller;
}

void ScrollingCaptureController::start(const Display&, const Rect&, const ShareableContent&,
                                       const std::optional<QString>&) {
  CaptureCoordinator::shared().report(CaptureError::failed(QCoreApplication::translate(
      "ScrollingCaptureController", "Scrolling capture is not available in this version.")));
}

}  // namespace tovi
