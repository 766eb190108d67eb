#pragma once

#include "Platform/CaptureError.h"

#include <QString>

#include <optional>

namespace tovi {

// Tells the user how something went: a passing message, or a capture that failed. The
// application has one; features are handed it. Main thread only.
//
//   notifier.toast(tr("Copied to the clipboard"), std::nullopt,
//   QStringLiteral("doc.on.clipboard.fill"), 1.8); notifier.report(CaptureError::failed(reason));
class Notifier {
 public:
  virtual ~Notifier() = default;

  // A toast: its title, an optional detail line and a symbol, on the screen for `seconds`.
  virtual void toast(const QString& title, const std::optional<QString>& detail, const QString& symbol,
                     double seconds) = 0;
  // Takes the toast showing `title` away at once, for work that ended before the toast
  // saying it runs was due to go; another toast showing is left alone.
  virtual void dismiss(const QString& title) = 0;
  // A failure: "Couldn't capture" with what went wrong, or the permission page when the
  // screen may not be captured.
  virtual void report(const CaptureError& error) = 0;
};

}  // namespace tovi
