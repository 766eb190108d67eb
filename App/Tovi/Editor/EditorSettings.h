#pragma once

#include "ToviKit/Model/TextStyle.h"

namespace tovi {

// The settings the editor starts its style controls from and writes them through to, and
// the one its Done reads. The application has one over its settings. Main thread only.
class EditorSettings {
 public:
  virtual ~EditorSettings() = default;

  virtual TextStyle textStyle() const = 0;
  virtual void setTextStyle(const TextStyle& style) = 0;
  // Points.
  virtual double textSize() const = 0;
  virtual void setTextSize(double points) = 0;
  virtual bool smartPen() const = 0;
  virtual void setSmartPen(bool on) = 0;
  // Whether a capture goes to the clipboard, so that Done copies the edited one.
  virtual bool copyAfterCapture() const = 0;
};

}  // namespace tovi
