#pragma once

namespace tovi {

class ShortcutSettings;

// The settings onboarding reads and the ones its finish stores. The application has one
// over its settings. Main thread only.
class OnboardingSettings {
 public:
  virtual ~OnboardingSettings() = default;

  // Whether the desktop's screenshot keys are taken over; yes while it was never decided.
  virtual bool useStandardKeys() const = 0;
  // Stores that onboarding is done, then the standard-keys choice, which from now on
  // counts as made (a no included).
  virtual void storeFinished(bool useStandardKeys) = 0;
  // The shortcuts in force, which the shortcuts page shows.
  virtual const ShortcutSettings& shortcuts() const = 0;
};

}  // namespace tovi
