#pragma once

#include "ToviKit/Model/Result.h"

#include <QString>

#include <utility>

namespace tovi {

// Why a capture failed, with the text the user is shown. Every capture path (stills,
// recordings, scrolling) reports its failures as one of these, in a Result<T, CaptureError>.
struct CaptureError {
  enum class Kind { failed, noPermission, noDisplay };

  Kind kind = Kind::failed;
  // For `failed`: a human-readable reason, shown as it is.
  QString reason;

  static CaptureError failed(QString reason) { return {Kind::failed, std::move(reason)}; }
  static CaptureError noPermission() { return {Kind::noPermission, {}}; }
  static CaptureError noDisplay() { return {Kind::noDisplay, {}}; }

  // The text for the user.
  QString errorDescription() const;

  friend bool operator==(const CaptureError&, const CaptureError&) = default;
};

}  // namespace tovi
