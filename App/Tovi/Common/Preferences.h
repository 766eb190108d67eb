#pragma once

#include "Platform/DefaultsStore.h"
#include "ToviKit/Hotkeys/HotkeyAction.h"
#include "ToviKit/Hotkeys/KeyCombo.h"
#include "ToviKit/Model/BackgroundStyle.h"
#include "ToviKit/Model/RawValue.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/TextStyle.h"
#include "ToviKit/Settings/FileNamer.h"
#include "ToviKit/Settings/ImageFormat.h"
#include "ToviKit/Settings/VideoFormat.h"

#include <QLatin1String>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tovi {

// The settings of Preferences, in declaration order, one row each:
//   X(name, Name, Type, default, "store key", codec)
// A row gives the case Setting::name, the getter name(), the setter setName(value) and
// how the value is read from the store at construction and written there on every set.
// The codecs, reading (an unusable stored value leaves the default) and writing:
//   Exact      only a value of the setting's own kind; written as it is.
//   Lenient    the store's lenient flag or counter reader; written as it is.
//   AnyNumber  a whole number or a double, as a double; written as a double.
//   RawText    text that is exactly a case's raw value; written as that text.
//   Optional   a value of its own kind, anything else is none; none removes the key.
//   JsonData   data holding the value's JSON object; written as compact JSON data.
#define PICTAVO_SETTINGS(X)                                                                                 \
  X(afterCopy, AfterCopy, bool, true, "afterCopy", Exact)                                                   \
  X(afterSave, AfterSave, bool, true, "afterSave", Exact)                                                   \
  X(afterQuickAccess, AfterQuickAccess, bool, true, "afterQuickAccess", Exact)                              \
  X(afterEditor, AfterEditor, bool, false, "afterEditor", Exact)                                            \
  /* The folder the user chose; none follows the system's screenshot folder. */                             \
  X(saveFolderChosen, SaveFolderChosen, std::optional<QString>, std::nullopt, "saveFolder", Optional)       \
  X(fileNameTemplate, FileNameTemplate, QString, FileNamer::defaultTemplate(), "fileNameTemplate", Exact)   \
  X(imageFormat, ImageFormat, ImageFormat, ImageFormat::png, "imageFormat", RawText)                        \
  X(downscaleRetina, DownscaleRetina, bool, false, "downscaleRetina", Exact)                                \
  X(freezeScreen, FreezeScreen, bool, true, "freezeScreen", Exact)                                          \
  X(hideDesktopIcons, HideDesktopIcons, bool, false, "hideDesktopIcons", Exact)                             \
  X(hideNotifications, HideNotifications, bool, true, "hideNotifications", Exact)                           \
  X(windowShadow, WindowShadow, bool, true, "windowShadow", Exact)                                          \
  X(windowBackground, WindowBackground, bool, false, "windowBackground", Exact)                             \
  X(windowBackgroundPreset, WindowBackgroundPreset, BackgroundStyle::Preset, BackgroundStyle::Preset::dusk, \
    "windowBackgroundPreset", RawText)                                                                      \
  X(autoRedact, AutoRedact, bool, false, "autoRedact", Exact)                                               \
  X(playSound, PlaySound, bool, true, "playSound", Exact)                                                   \
  X(showMagnifier, ShowMagnifier, bool, true, "showMagnifier", Exact)                                       \
  X(quickAccessOnRight, QuickAccessOnRight, bool, false, "quickAccessOnRight", Exact)                       \
  /* Seconds; 0 = never. */                                                                                 \
  X(quickAccessAutoClose, QuickAccessAutoClose, qint64, 7, "quickAccessAutoClose", Exact)                   \
  X(recordFormat, RecordFormat, VideoFormat, VideoFormat::mp4, "recordFormat", RawText)                     \
  X(recordFPS, RecordFPS, qint64, 60, "recordFPS", Exact)                                                   \
  X(recordShowCursor, RecordShowCursor, bool, true, "recordShowCursor", Exact)                              \
  X(recordShowClicks, RecordShowClicks, bool, true, "recordShowClicks", Exact)                              \
  X(recordShowKeys, RecordShowKeys, bool, false, "recordShowKeys", Exact)                                   \
  X(recordSystemAudio, RecordSystemAudio, bool, false, "recordSystemAudio", Exact)                          \
  X(recordMicrophone, RecordMicrophone, bool, false, "recordMicrophone", Exact)                             \
  /* The chosen microphone's unique id; none = the system default. */                                       \
  X(recordMicrophoneID, RecordMicrophoneID, std::optional<QString>, std::nullopt, "recordMicrophoneID",     \
    Optional)                                                                                               \
  X(recordCountdown, RecordCountdown, bool, true, "recordCountdown", Exact)                                 \
  /* Days; 0 = forever, negative = no history. */                                                           \
  X(historyDays, HistoryDays, qint64, 30, "historyDays", Exact)                                             \
  X(onboardingDone, OnboardingDone, bool, false, "onboardingDone", Lenient)                                 \
  /* Whether the standard screenshot shortcuts are taken over; none = never decided. */                     \
  X(useStandardKeysStored, UseStandardKeysStored, std::optional<bool>, std::nullopt, "useStandardKeys",     \
    Optional)                                                                                               \
  X(smartPen, SmartPen, bool, true, "smartPen", Exact)                                                      \
  X(textStyle, TextStyle, TextStyle, TextStyle{}, "textStyle", JsonData)                                    \
  X(textSize, TextSize, double, 20.0, "textSize", AnyNumber)                                                \
  X(smartNames, SmartNames, bool, false, "smartNames", Exact)                                               \
  X(showInDock, ShowInDock, bool, true, "showInDock", Exact)                                                \
  X(fileCounter, FileCounter, qint64, 0, "fileCounter", Lenient)                                            \
  X(hotkeyOverrides, HotkeyOverrides, HotkeyOverrides, HotkeyOverrides{}, "hotkeys", JsonData)

// The application's settings: read once from a defaults store when made, written through
// to it on every set. `changed` names the setting whose value changed (and only when it did);
// `assigned` names every setting set. What else follows a setting is wired by the
// composition root.
// Main thread only.
class Preferences : public QObject {
  Q_OBJECT

  // Getters hand scalars, and optional scalars, out by value and the rest by reference.
  template <typename T>
  struct Small : std::is_scalar<T> {};
  template <typename T>
  struct Small<std::optional<T>> : std::is_scalar<T> {};
  template <typename T>
  using Get = std::conditional_t<Small<T>::value, T, const T&>;

 public:
  // Every setting, in the order of the table. Its raw value is its key in the store.
  enum class Setting {
#define PICTAVO_SETTING_CASE(name, ...) name,
    PICTAVO_SETTINGS(PICTAVO_SETTING_CASE)
#undef PICTAVO_SETTING_CASE
  };
  Q_ENUM(Setting)

  // Per-command shortcut overrides; an entry without a combination switches that
  // command's shortcut off.
  using HotkeyOverrides = std::map<HotkeyAction, std::optional<KeyCombo>>;

  // Reads every setting from `defaults` once; writes nothing.
  explicit Preferences(std::shared_ptr<DefaultsStore> defaults, QObject* parent = nullptr);

  // A store for the application's preferences instead of the standard one (the
  // self-checks' and the demonstration's scratch suites). Only counts when set before the
  // application first asks for its preferences.
  static std::shared_ptr<DefaultsStore> defaultsOverride();
  static void setDefaultsOverride(std::shared_ptr<DefaultsStore> defaults);

  // The store's key of a setting.
  static QString key(Setting setting);

  // The store, for the keys that are no settings of this object.
  DefaultsStore& defaults() const { return *defaults_; }

  // Runs `action` after every change of `setting`, for as long as `context` exists.
  QMetaObject::Connection observe(Setting setting, const QObject* context, std::function<void()> action);

  // name() and setName(value) for every setting of the table.
#define PICTAVO_SETTING_ACCESSORS(name, Name, Type, ...) \
  Get<Type> name() const { return values_.name; }        \
  void set##Name(Type value);
  PICTAVO_SETTINGS(PICTAVO_SETTING_ACCESSORS)
#undef PICTAVO_SETTING_ACCESSORS

  // The effective take-over switch: useStandardKeysStored, never decided counting as yes.
  bool useStandardKeys() const { return values_.useStandardKeysStored.value_or(true); }
  // The shortcut in force for a command: its override, else the combination of the
  // scheme in force; none when the command has no shortcut.
  std::optional<KeyCombo> combo(HotkeyAction action) const;
  // Records the user's shortcut for a command (none switches it off). A choice equal to
  // the scheme's own combination removes the override. Always announces hotkeyOverrides.
  void setCombo(std::optional<KeyCombo> combo, HotkeyAction action);

  // The last area captured, kept for capturing it again. Stored as JSON data under
  // "lastArea" ({"displayID":1,"rect":[[x,y],[width,height]]}); no setting: never
  // announced, not read at construction, not touched by the reset.
  struct LastArea {
    quint32 displayID = 0;
    Rect rect;
    friend bool operator==(const LastArea&, const LastArea&) = default;
  };
  static constexpr QLatin1String lastAreaKey{"lastArea"};
  // None when the key is missing or its data does not decode.
  std::optional<LastArea> lastArea() const;
  // None, or a rectangle JSON cannot hold (not finite), removes the key.
  void setLastArea(const std::optional<LastArea>& area);

  // The folder captures are saved in: saveFolder(saveFolderChosen()). Follows
  // saveFolderChosen.
  QString saveFolder() const;
  // The folder captures are saved in under the choice `chosen`: the chosen folder as
  // stored, else the system's screenshot folder, a leading "~" expanded either way. Not
  // checked or created here.
  static QString saveFolder(const std::optional<QString>& chosen);
  // The folder the system's screenshot tool saves into: its "location" setting when that
  // names an existing folder, else the Desktop. Read afresh at every call.
  static QString systemScreenshotFolder();
  // The suite standing in for the system screenshot tool's settings.
  static constexpr QLatin1String screenshotToolSuite{"com.apple.screencapture"};
  // The number the next saved file gets: one more than fileCounter, staying at the largest
  // number once the counter has reached it (never past it into the negative).
  qint64 nextFileCounter() const;
  // The namer of saved captures: the template, with smart names when they are on.
  // Follows fileNameTemplate and smartNames.
  FileNamer fileNamer() const;

  // Puts every setting back to its default through the setters (so each is written and
  // announced), forgetting the chosen save folder and microphone and every shortcut
  // override; the take-over of the standard keys counts as answered yes. Keeps
  // onboardingDone, fileCounter, historyDays (the history stays as it is) and the keys
  // that are no settings.
  void resetToDefaults();

 signals:
  void changed(tovi::Preferences::Setting setting);
  // A setting's change could not be written to the store: it lasts only while this runs.
  void notWritten(tovi::Preferences::Setting setting);
  // Every set of a setting, changed or not, after `changed`.
  void assigned(tovi::Preferences::Setting setting);

 private:
  struct Values {
#define PICTAVO_SETTING_FIELD(name, Name, Type, initial, ...) Type name = initial;
    PICTAVO_SETTINGS(PICTAVO_SETTING_FIELD)
#undef PICTAVO_SETTING_FIELD
  };

  // Replaces the value (announcing it when it differs) and writes it to the store.
  template <typename T>
  void assign(Setting setting, T Values::*field, T value);
  // Writes the value held to the store in the setting's stored form.
  void write(Setting setting);
  // Sets the setting to its value in `from`, through its setter.
  void copy(Setting setting, const Values& from);

  std::shared_ptr<DefaultsStore> defaults_;
  Values values_;
};

template <>
struct RawValues<Preferences::Setting> {
  using S = Preferences::Setting;
#define PICTAVO_SETTING_KEY(name, Name, Type, initial, key, ...) {S::name, key},
  static constexpr auto table =
      std::to_array<std::pair<S, std::string_view>>({PICTAVO_SETTINGS(PICTAVO_SETTING_KEY)});
#undef PICTAVO_SETTING_KEY
};

}  // namespace tovi
