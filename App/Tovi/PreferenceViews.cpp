#include "Tovi/PreferenceViews.h"

#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/ShortcutSettings.h"
#include "Tovi/Onboarding/OnboardingSettings.h"

namespace tovi::PreferenceViews {

namespace {

using Setting = Preferences::Setting;

class Shortcuts final : public ShortcutSettings {
 public:
  explicit Shortcuts(const Preferences& preferences) : preferences_(preferences) {
    connect(&preferences, &Preferences::changed, this, [this](Setting setting) {
      // The combination in force is the override's, else the scheme's.
      if (setting == Setting::hotkeyOverrides || setting == Setting::useStandardKeysStored) emit changed();
    });
  }

  std::optional<KeyCombo> combo(HotkeyAction action) const override { return preferences_.combo(action); }

 private:
  const Preferences& preferences_;
};

class Onboarding final : public OnboardingSettings {
 public:
  explicit Onboarding(Preferences& preferences) : preferences_(preferences), shortcuts_(preferences) {}

  bool useStandardKeys() const override { return preferences_.useStandardKeys(); }
  void storeFinished(bool useStandardKeys) override {
    preferences_.setOnboardingDone(true);
    preferences_.setUseStandardKeysStored(useStandardKeys);
  }
  const ShortcutSettings& shortcuts() const override { return shortcuts_; }

 private:
  Preferences& preferences_;
  Shortcuts shortcuts_;
};

}  // namespace

std::unique_ptr<ShortcutSettings> shortcuts(const Preferences& preferences) {
  return std::make_unique<Shortcuts>(preferences);
}

std::unique_ptr<OnboardingSettings> onboarding(Preferences& preferences) {
  return std::make_unique<Onboarding>(preferences);
}

}  // namespace tovi::PreferenceViews
