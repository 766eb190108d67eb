#include "Tovi/Recording/RecordingController.h"

#include <QCoreApplication>

namespace tovi {

RecordingController::RecordingController(Services services) : services_(std::move(services)) {}

void RecordingController::start(const RecordTarget&, bool) {
  if (isActive()) return;
  services_.report(CaptureError::failed(QCoreApplication::translate(
      "RecordingController", "Screen recording is not available in this version.")));
}

void RecordingController::stop() {}

}  // namespace tovi
