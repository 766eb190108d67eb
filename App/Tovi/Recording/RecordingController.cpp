#include "Tovi/Recording/RecordingController.h"

#include "Platform/CaptureError.h"
#include "Tovi/Capture/CaptureCoordinator.h"

#include <QCoreApplication>

namespace tovi {

RecordingController& RecordingController::shared() {
  static RecordingController controller;
  return controller;
}

void RecordingController::start(const RecordTarget&, bool) {
  if (isActive()) return;
  CaptureCoordinator::shared().report(CaptureError::failed(QCoreApplication::translate(
      "RecordingController", "Screen recording is not available in this version.")));
}

void RecordingController::stop() {}

}  // namespace tovi
