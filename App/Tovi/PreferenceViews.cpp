/*
 * Puts small adapters, one per feature, over a single Preferences object. Each class keeps a
 * reference to it and forwards calls as they are made, storing no setting itself, so two views
 * over the same preferences agree. Shortcuts and Selection also listen to Preferences::changed and
 * turn it into a narrower signal; readers of the other views see a new value at their next call.
 * The factories at the end hand out the classes behind their interfaces, while save and
 * captureItems read the values once into a plain struct.
 */
#include "Tovi/PreferenceViews.h"

#include "Tovi/Capture/CaptureSettings.h"
#include "Tovi/Capture/DeliverySettings.h"
#include "Tovi/Capture/SelectionSettings.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/ShortcutSettings.h"
#include "Tovi/Editor/EditorSettings.h"
#include "Tovi/Onboarding/OnboardingSettings.h"
#include "Tovi/QuickAccess/QuickAccessSettings.h"
#include "Tovi/Recording/RecordingSettings.h"
#include "Tovi/SelfCheck/SaveCheckSettings.h"
#include "Tovi/Snapshot/SnapshotSettings.h"

namespace tovi::PreferenceViews {

namespace {

using Setting = Preferences::Setting;

// Filters the general change signal down to the two settings that can alter a combination.
// changed() names no action, so a listener has to ask combo() again for each action it shows.
class Shortcuts final : public ShortcutSettings {
 public:
  explicit Shortcuts(const Preferences& preferences) : preferences_(preferences) {
    // With this as the context, the connection ends when the view is destroyed, so the lambda
    // cannot run on a dead view while the preferences live on.
    connect(&preferences, &Preferences::changed, this, [this](Setting setting) {
      // The combination in force is the override's, else the scheme's.
      if (setting == Setting::hotkeyOverrides || setting == Setting::useStandardKeysStored) emit changed();
    });
  }

  std::optional<KeyCombo> combo(HotkeyAction action) const override { return preferences_.combo(action); }

 private:
  const Preferences& preferences_;
};

// Holds a Shortcuts of its own over the same preferences, so the reference from shortcuts() is
// good for as long as this view is.
class Onboarding final : public OnboardingSettings {
 public:
  explicit Onboarding(Preferences& preferences) : preferences_(preferences), shortcuts_(preferences) {}

  bool useStandardKeys() const override { return preferences_.useStandardKeys(); }
  // Two separate writes, in this order: whoever reacts to the key choice finds that onboardingDone
  // has been set already.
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

  // One choice of folder fixes five settings, whatever they were before: save, quick access and
  // smart names on, copy off. afterEditor stays as it was. The setters run one by one, so a
  // listener to an early one can still read the old values of the later ones.
  void chooseFolder(const QString& folder) override {
    preferences_.setSaveFolderChosen(folder);
    preferences_.setAfterSave(true);
    preferences_.setAfterCopy(false);
    preferences_.setAfterQuickAccess(true);
    preferences_.setSmartNames(true);
  }
  // Only an absent choice falls back to the system's folder; an empty string that was stored would
  // be returned as it is. value_or evaluates its argument first, so systemScreenshotFolder() runs
  // even when a folder was chosen.
  QString chosenFolder() const override {
    return preferences_.saveFolderChosen().value_or(Preferences::systemScreenshotFolder());
  }
  QString saveFolder() const override { return preferences_.saveFolder(); }

 private:
  Preferences& preferences_;
};

// Read only and without a signal: QuickAccessController asks for onRight() at each layout, so a
// changed side shows when the stack is next laid out.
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
  // The same afterCopy that Delivery and QuickAccess read. The editor can see it but has no setter
  // for it here.
  bool copyAfterCapture() const override { return preferences_.afterCopy(); }

 private:
  Preferences& preferences_;
};

// Serves the recording switches and format to the selection. recordingChanged() does not say which
// of them changed, so a listener reads them all again. Changes of downscaleRetina and
// showMagnifier are not announced.
class Selection final : public SelectionSettings {
 public:
  explicit Selection(Preferences& preferences) : preferences_(preferences) {
    connect(&preferences, &Preferences::changed, this, [this](Setting setting) {
      // A recording setting added to this view needs its case here too, or listeners keep showing
      // its old value.
      switch (setting) {
        case Setting::recordShowClicks:
        case Setting::recordShowKeys:
        case Setting::recordSystemAudio:
        case Setting::recordMicrophone:
        case Setting::recordFormat:
          emit recordingChanged();
          break;
        default:
          break;
      }
    });
  }

  // Has no default case, so a compiler that checks enum switches can point out a Switch value left
  // out. Keep the cases paired with those in setOn.
  bool isOn(Switch which) const override {
    switch (which) {
      case Switch::showClicks:
        return preferences_.recordShowClicks();
      case Switch::showKeys:
        return preferences_.recordShowKeys();
      case Switch::systemAudio:
        return preferences_.recordSystemAudio();
      case Switch::microphone:
        return preferences_.recordMicrophone();
    }
    // Reached only by a value without a case above, which reads as off; setOn ignores such a
    // value.
    return false;
  }
  void setOn(Switch which, bool on) override {
    switch (which) {
      case Switch::showClicks:
        preferences_.setRecordShowClicks(on);
        break;
      case Switch::showKeys:
        preferences_.setRecordShowKeys(on);
        break;
      case Switch::systemAudio:
        preferences_.setRecordSystemAudio(on);
        break;
      case Switch::microphone:
        preferences_.setRecordMicrophone(on);
        break;
    }
  }
  VideoFormat recordFormat() const override { return preferences_.recordFormat(); }
  void setRecordFormat(VideoFormat format) override { preferences_.setRecordFormat(format); }
  bool downscaleRetina() const override { return preferences_.downscaleRetina(); }
  bool showMagnifier() const override { return preferences_.showMagnifier(); }

 private:
  Preferences& preferences_;
};

// The two settings of its own are write-only here. The Selection is a member, so callers of
// selection() borrow it and must let go before this view is destroyed.
class Snapshot final : public SnapshotSettings {
 public:
  explicit Snapshot(Preferences& preferences) : preferences_(preferences), selection_(preferences) {}

  void setAfterCopy(bool on) override { preferences_.setAfterCopy(on); }
  void setHistoryDays(qint64 days) override { preferences_.setHistoryDays(days); }
  SelectionSettings& selection() override { return selection_; }

 private:
  Preferences& preferences_;
  Selection selection_;
};

// The after flags are independent, not a choice of one: after SaveCheck::chooseFolder, afterSave
// and afterQuickAccess are both on while afterCopy is off.
class Delivery final : public DeliverySettings {
 public:
  explicit Delivery(const Preferences& preferences) : preferences_(preferences) {}

  bool playSound() const override { return preferences_.playSound(); }
  bool autoRedact() const override { return preferences_.autoRedact(); }
  bool afterCopy() const override { return preferences_.afterCopy(); }
  bool afterSave() const override { return preferences_.afterSave(); }
  bool afterQuickAccess() const override { return preferences_.afterQuickAccess(); }
  bool afterEditor() const override { return preferences_.afterEditor(); }

 private:
  const Preferences& preferences_;
};

class Capture final : public CaptureSettings {
 public:
  explicit Capture(Preferences& preferences) : preferences_(preferences) {}

  bool freezeScreen() const override { return preferences_.freezeScreen(); }
  bool hideDesktopIcons() const override { return preferences_.hideDesktopIcons(); }
  bool hideNotifications() const override { return preferences_.hideNotifications(); }
  // Writes the same setting as Selection::setRecordFormat, so a Selection listening to these
  // preferences treats a change made here like one of its own.
  void setRecordFormat(VideoFormat format) override { preferences_.setRecordFormat(format); }
  // Converts between two separate types, field by field. No stored area stays nullopt and is not
  // turned into an empty rectangle.
  std::optional<Area> lastArea() const override {
    const std::optional<Preferences::LastArea> last = preferences_.lastArea();
    if (!last) return std::nullopt;
    // Filled by position, display first and rectangle second; setLastArea relies on the same order
    // on the way back.
    return Area{last->displayID, last->rect};
  }
  void setLastArea(const Area& area) override {
    preferences_.setLastArea(Preferences::LastArea{area.displayID, area.rect});
  }

 private:
  Preferences& preferences_;
};

// Each getter reads the preferences afresh, so a caller that needs the same values from start to
// end of a recording has to keep its own copies. recordMicrophone and recordMicrophoneID are
// passed on separately; an ID being present does not mean that the microphone is on.
class Recording final : public RecordingSettings {
 public:
  explicit Recording(const Preferences& preferences) : preferences_(preferences) {}

  bool recordCountdown() const override { return preferences_.recordCountdown(); }
  qint64 recordFPS() const override { return preferences_.recordFPS(); }
  bool recordShowCursor() const override { return preferences_.recordShowCursor(); }
  bool recordShowClicks() const override { return preferences_.recordShowClicks(); }
  bool recordShowKeys() const override { return preferences_.recordShowKeys(); }
  bool recordSystemAudio() const override { return preferences_.recordSystemAudio(); }
  bool recordMicrophone() const override { return preferences_.recordMicrophone(); }
  std::optional<QString> recordMicrophoneID() const override { return preferences_.recordMicrophoneID(); }
  bool hideNotifications() const override { return preferences_.hideNotifications(); }
  bool playSound() const override { return preferences_.playSound(); }

 private:
  const Preferences& preferences_;
};

}  // namespace

// Reads the values once, at the call; later changes to the preferences do not update the struct's
// plain fields.
SaveSettings save(Preferences& preferences) {
  SaveSettings settings;
  settings.saveFolder = preferences.saveFolder();
  settings.imageFormat = preferences.imageFormat();
  settings.fileNamer = preferences.fileNamer();
  settings.nextCounter = preferences.nextFileCounter();
  settings.smartNames = preferences.smartNames();
  // Writes through to the preferences, so neither the struct nor a copy of it may use this after
  // they are gone. It leaves nextCounter alone: with nextCounter at 7, recordCounter(7) stores 7
  // but the struct still says 7, so call save() again before the next numbered file.
  settings.recordCounter = [&preferences](qint64 counter) { preferences.setFileCounter(counter); };
  return settings;
}

CaptureItems::Settings captureItems(const Preferences& preferences) {
  // Filled by position, so the order has to follow the fields of CaptureItems::Settings; swapping
  // two values of convertible types would compile unnoticed.
  return {preferences.downscaleRetina(), preferences.windowBackground(), preferences.windowBackgroundPreset(),
          preferences.windowShadow()};
}

// Each call makes a new view that the caller owns; destroying it also drops its connection to the
// preferences.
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

std::unique_ptr<SelectionSettings> selection(Preferences& preferences) {
  return std::make_unique<Selection>(preferences);
}

// The selection inside is made anew, separate from one returned by selection(), but both work on
// the same preferences.
std::unique_ptr<SnapshotSettings> snapshot(Preferences& preferences) {
  return std::make_unique<Snapshot>(preferences);
}

std::unique_ptr<DeliverySettings> delivery(const Preferences& preferences) {
  return std::make_unique<Delivery>(preferences);
}

std::unique_ptr<CaptureSettings> capture(Preferences& preferences) {
  return std::make_unique<Capture>(preferences);
}

// Const preferences are enough, as Recording writes nothing; the switches it reads are set through
// Selection::setOn.
std::unique_ptr<RecordingSettings> recording(const Preferences& preferences) {
  return std::make_unique<Recording>(preferences);
}

}  // namespace tovi::PreferenceViews
