#pragma once

namespace tovi {

// What follows a capture, as the settings say when the step that needs it runs. The
// application has one over its settings. Main thread only.
class DeliverySettings {
 public:
  virtual ~DeliverySettings() = default;

  virtual bool playSound() const = 0;
  // Sensitive text is hidden before anything else happens to a still.
  virtual bool autoRedact() const = 0;
  virtual bool afterCopy() const = 0;
  virtual bool afterSave() const = 0;
  // A thumbnail, or the editor, is shown.
  virtual bool afterQuickAccess() const = 0;
  virtual bool afterEditor() const = 0;
};

}  // namespace tovi
