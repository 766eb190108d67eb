/*
 * Turns the kind of a capture failure into text, translating the two fixed messages at the moment
 * of the call.
 */
#include "Platform/CaptureError.h"

#include <QCoreApplication>

namespace tovi {

QString CaptureError::errorDescription() const {
  switch (kind) {
    case Kind::failed:
      return reason;
    case Kind::noPermission:
      return QCoreApplication::translate(
          "CaptureError", "Pictavo needs the Screen Recording permission to capture the screen.");
    case Kind::noDisplay:
      return QCoreApplication::translate("CaptureError", "The screen is not available.");
  }
  // Reached only by a value outside the enumerators.
  return reason;
}

}  // namespace tovi
