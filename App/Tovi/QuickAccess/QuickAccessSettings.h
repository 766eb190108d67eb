#pragma once

#include <QtGlobal>

namespace tovi {

// The settings the thumbnails read, each at its use, so that a change in the settings
// window counts from the next thumbnail on. The application has one over its settings.
// Main thread only.
class QuickAccessSettings {
 public:
  virtual ~QuickAccessSettings() = default;

  // Whether thumbnails stack at the right edge of the screen rather than the left.
  virtual bool onRight() const = 0;
  // Seconds a thumbnail stays before it closes by itself; 0 = never.
  virtual qint64 autoCloseSeconds() const = 0;
  // Whether a capture goes to the clipboard, so that a redacted one goes there again.
  virtual bool copyAfterCapture() const = 0;
};

}  // namespace tovi
