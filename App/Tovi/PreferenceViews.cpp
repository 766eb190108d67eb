#include "Tovi/PreferenceViews.h"

#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/ShortcutSettings.h"
#include "Tovi/Editor/EditorSettings.h"
#include "Tovi/Onboarding/OnboardingSettings.h"
#include "Tovi/QuickAccess/QuickAccessSettings.h"
#include "Tovi/SelfCheck/SaveCheckSettings.h"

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

class SaveCheck final : public SaveCheckSettings {
 public:
  explicit SaveCheck(Preferences& preferences) : preferences_(preferences) {}

  void chooseFolder(const QString& folder) override {
    preferences_.setSaveFolderChosen(folder);
    preferences_.setAfterSave(true);
    preferences_.setAfterCopy(false);
    preferences_.setAfterQuickAccess(true);
    preferences_.setSmartNames(true);
  }
  QString chosenFolder() const override {
    return preferences_.saveFolderChosen().value_or(Preferences::systemScreenshotFolder());
  }
  QString saveFolder() const override { return preferences_.saveFolder(); }

 private:
  Preferences& preferences_;
};

class QuickAccess final : public QuickAccessSettings {
 public:
  explicit QuickAccess(const Preferences& preferences) : preferences_(preferences) {}

  bool onRight() const override { return preferences_.quickAccessOnRight(); }
  qint64 autoCloseSeconds() const override { return preferences_.quickAccessAutoClose(); }
  bool copyAfterCapture() const override { return preferences_.afterCopy(); }

 private:
  const Preferences& preferences_;
};

class Editor final : public EditorSettings {
 public:
  explicit Editor(Preferences& preferences) : preferences_(preferences) {}

  TextStyle textStyle() const override { return preferences_.textStyle(); }
  void setTextStyle(const TextStyle& style) override { preferences_.setTextStyle(style); }
  double textSize() const override { return preferences_.textSize(); }
  void setTextSize(double points) override { preferences_.setTextSize(points); }
  bool smartPen() const override { return preferences_.smartPen(); }
  void setSmartPen(bool on) override { preferences_.setSmartPen(on); }
  bool copyAfterCapture() const override { return preferences_.afterCopy(); }

 private:
  Preferences& preferences_;
};

}  // namespace

std::unique_ptr<ShortcutSettings> shortcuts(const Preferences& preferences) {
  return std::make_unique<Shortcuts>(preferences);
}

std::unique_ptr<OnboardingSettings> onboarding(Preferences& preferences) {
  return std::make_unique<Onboarding>(preferences);
}

std::unique_ptr<SaveCheckSettings> saveCheck(Preferences& preferences) {
  return std::make_unique<SaveCheck>(preferences);
}

std::unique_ptr<QuickAccessSettings> quickAccess(const Preferences& preferences) {
  return std::make_unique<QuickAccess>(preferences);
}

std::unique_ptr<EditorSettings> editor(Preferences& preferences) {
  return std::make_unique<Editor>(preferences);
}

}  // namespace tovi::PreferenceViews
