#include "Tovi/Scrolling/ScrollingCaptureController.h"

#include <QCoreApplication>

namespace tovi {

ScrollingCaptureController::ScrollingCaptureController(Services services) : services_(std::move(services)) {}

void ScrollingCaptureController::start(const Display&, const Rect&, const ShareableContent&,
                                       const std::optional<QString>&) {
  services_.report(CaptureError::failed(QCoreApplication::translate(
      "ScrollingCaptureController", "Scrolling capture is not available in this version.")));
}

}  // namespace tovi
