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

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tovi {

// The application's settings: read once from a defaults store when made, written through
// to it on every set. `changed` names the setting whose value changed (and only when it did);
// `assigned` names every setting set. What else follows a setting is wired by the
// composition root.
// Main thread only.
class Preferences : public QObject {
  Q_OBJECT

 public:
  // Every setting, in declaration order. Its raw value is its key in the store.
  enum class Setting {
    afterCopy,
    afterSave,
    afterQuickAccess,
    afterEditor,
    saveFolderChosen,
    fileNameTemplate,
    imageFormat,
    downscaleRetina,
    freezeScreen,
    hideDesktopIcons,
    hideNotifications,
    windowShadow,
    windowBackground,
    windowBackgroundPreset,
    autoRedact,
    playSound,
    showMagnifier,
    quickAccessOnRight,
    quickAccessAutoClose,
    recordFormat,
    recordFPS,
    recordShowCursor,
    recordShowClicks,
    recordShowKeys,
    recordSystemAudio,
    recordMicrophone,
    recordMicrophoneID,
    recordCountdown,
    historyDays,
    onboardingDone,
    useStandardKeysStored,
    smartPen,
    textStyle,
    textSize,
    smartNames,
    showInDock,
    fileCounter,
    hotkeyOverrides,
  };
  Q_ENUM(Setting)

  // Per-command shortcut overrides; an entry without a combination switches that
  // command's shortcut off.
  using HotkeyOverrides = std::map<HotkeyAction, std::optional<KeyCombo>>;

  // Reads every setting from `defaults` once; writes nothing.
  explicit Preferences(std::shared_ptr<DefaultsStore> defaults, QObject* parent = nullptr);

  // The one instance of the process, made at first use by the composition root over
  // defaultsOverride() when one is set, else over the standard store.
  static Preferences& shared();
  // A store for shared() to use instead of the standard one (the self-checks' and the
  // demonstration's scratch suites). Only counts when set before the first use of shared().
  static std::shared_ptr<DefaultsStore> defaultsOverride();
  static void setDefaultsOverride(std::shared_ptr<DefaultsStore> defaults);

  // The store's key of a setting.
  static QString key(Setting setting);

  // The store, for the keys that are no settings of this object.
  DefaultsStore& defaults() const { return *defaults_; }

  // Runs `action` after every change of `setting`, for as long as `context` exists.
  QMetaObject::Connection observe(Setting setting, const QObject* context, std::function<void()> action);

  bool afterCopy() const { return values_.afterCopy; }
  void setAfterCopy(bool value);
  bool afterSave() const { return values_.afterSave; }
  void setAfterSave(bool value);
  bool afterQuickAccess() const { return values_.afterQuickAccess; }
  void setAfterQuickAccess(bool value);
  bool afterEditor() const { return values_.afterEditor; }
  void setAfterEditor(bool value);
  // The folder the user chose; none follows the system's screenshot folder.
  const std::optional<QString>& saveFolderChosen() const { return values_.saveFolderChosen; }
  void setSaveFolderChosen(std::optional<QString> value);
  const QString& fileNameTemplate() const { return values_.fileNameTemplate; }
  void setFileNameTemplate(QString value);
  ImageFormat imageFormat() const { return values_.imageFormat; }
  void setImageFormat(ImageFormat value);
  bool downscaleRetina() const { return values_.downscaleRetina; }
  void setDownscaleRetina(bool value);
  bool freezeScreen() const { return values_.freezeScreen; }
  void setFreezeScreen(bool value);
  bool hideDesktopIcons() const { return values_.hideDesktopIcons; }
  void setHideDesktopIcons(bool value);
  bool hideNotifications() const { return values_.hideNotifications; }
  void setHideNotifications(bool value);
  bool windowShadow() const { return values_.windowShadow; }
  void setWindowShadow(bool value);
  bool windowBackground() const { return values_.windowBackground; }
  void setWindowBackground(bool value);
  BackgroundStyle::Preset windowBackgroundPreset() const { return values_.windowBackgroundPreset; }
  void setWindowBackgroundPreset(BackgroundStyle::Preset value);
  bool autoRedact() const { return values_.autoRedact; }
  void setAutoRedact(bool value);
  bool playSound() const { return values_.playSound; }
  void setPlaySound(bool value);
  bool showMagnifier() const { return values_.showMagnifier; }
  void setShowMagnifier(bool value);
  bool quickAccessOnRight() const { return values_.quickAccessOnRight; }
  void setQuickAccessOnRight(bool value);
  // Seconds; 0 = never.
  qint64 quickAccessAutoClose() const { return values_.quickAccessAutoClose; }
  void setQuickAccessAutoClose(qint64 value);
  VideoFormat recordFormat() const { return values_.recordFormat; }
  void setRecordFormat(VideoFormat value);
  qint64 recordFPS() const { return values_.recordFPS; }
  void setRecordFPS(qint64 value);
  bool recordShowCursor() const { return values_.recordShowCursor; }
  void setRecordShowCursor(bool value);
  bool recordShowClicks() const { return values_.recordShowClicks; }
  void setRecordShowClicks(bool value);
  bool recordShowKeys() const { return values_.recordShowKeys; }
  void setRecordShowKeys(bool value);
  bool recordSystemAudio() const { return values_.recordSystemAudio; }
  void setRecordSystemAudio(bool value);
  bool recordMicrophone() const { return values_.recordMicrophone; }
  void setRecordMicrophone(bool value);
  // The chosen microphone's unique id; none = the system default.
  const std::optional<QString>& recordMicrophoneID() const { return values_.recordMicrophoneID; }
  void setRecordMicrophoneID(std::optional<QString> value);
  bool recordCountdown() const { return values_.recordCountdown; }
  void setRecordCountdown(bool value);
  // Days; 0 = forever, negative = no history.
  qint64 historyDays() const { return values_.historyDays; }
  void setHistoryDays(qint64 value);
  bool onboardingDone() const { return values_.onboardingDone; }
  void setOnboardingDone(bool value);
  // Whether the standard screenshot shortcuts are taken over; none = never decided.
  std::optional<bool> useStandardKeysStored() const { return values_.useStandardKeysStored; }
  void setUseStandardKeysStored(std::optional<bool> value);
  bool smartPen() const { return values_.smartPen; }
  void setSmartPen(bool value);
  const TextStyle& textStyle() const { return values_.textStyle; }
  void setTextStyle(TextStyle value);
  double textSize() const { return values_.textSize; }
  void setTextSize(double value);
  bool smartNames() const { return values_.smartNames; }
  void setSmartNames(bool value);
  bool showInDock() const { return values_.showInDock; }
  void setShowInDock(bool value);
  qint64 fileCounter() const { return values_.fileCounter; }
  void setFileCounter(qint64 value);
  const HotkeyOverrides& hotkeyOverrides() const { return values_.hotkeyOverrides; }
  void setHotkeyOverrides(HotkeyOverrides value);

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
  // The namer of saved captures: the template, with smart names when they are on.
  // Follows fileNameTemplate and smartNames.
  FileNamer fileNamer() const;

  // Puts every setting back to its default through the setters (so each is written and
  // announced), forgetting the chosen save folder and microphone and every shortcut
  // override; the take-over of the standard keys counts as answered yes. Keeps
  // onboardingDone, fileCounter and the keys that are no settings.
  void resetToDefaults();

 signals:
  void changed(tovi::Preferences::Setting setting);
  // Every set of a setting, changed or not, after `changed`.
  void assigned(tovi::Preferences::Setting setting);

 private:
  struct Values {
    bool afterCopy = true;
    bool afterSave = true;
    bool afterQuickAccess = true;
    bool afterEditor = false;
    std::optional<QString> saveFolderChosen;
    QString fileNameTemplate = FileNamer::defaultTemplate();
    ImageFormat imageFormat = ImageFormat::png;
    bool downscaleRetina = false;
    bool freezeScreen = true;
    bool hideDesktopIcons = false;
    bool hideNotifications = true;
    bool windowShadow = true;
    bool windowBackground = false;
    BackgroundStyle::Preset windowBackgroundPreset = BackgroundStyle::Preset::dusk;
    bool autoRedact = false;
    bool playSound = true;
    bool showMagnifier = true;
    bool quickAccessOnRight = false;
    qint64 quickAccessAutoClose = 7;
    VideoFormat recordFormat = VideoFormat::mp4;
    qint64 recordFPS = 60;
    bool recordShowCursor = true;
    bool recordShowClicks = true;
    bool recordShowKeys = false;
    bool recordSystemAudio = false;
    bool recordMicrophone = false;
    std::optional<QString> recordMicrophoneID;
    bool recordCountdown = true;
    qint64 historyDays = 30;
    bool onboardingDone = false;
    std::optional<bool> useStandardKeysStored;
    bool smartPen = true;
    TextStyle textStyle;
    double textSize = 20.0;
    bool smartNames = false;
    bool showInDock = true;
    qint64 fileCounter = 0;
    HotkeyOverrides hotkeyOverrides;
  };

  // Replaces the value (announcing it when it differs) and writes it to the store.
  template <typename T>
  void assign(Setting setting, T Values::*field, T value);
  template <typename T>
  void write(Setting setting, const T& value);

  std::shared_ptr<DefaultsStore> defaults_;
  Values values_;
};

template <>
struct RawValues<Preferences::Setting> {
  using S = Preferences::Setting;
  static constexpr std::array<std::pair<S, std::string_view>, 38> table{{
      {S::afterCopy, "afterCopy"},
      {S::afterSave, "afterSave"},
      {S::afterQuickAccess, "afterQuickAccess"},
      {S::afterEditor, "afterEditor"},
      {S::saveFolderChosen, "saveFolder"},
      {S::fileNameTemplate, "fileNameTemplate"},
      {S::imageFormat, "imageFormat"},
      {S::downscaleRetina, "downscaleRetina"},
      {S::freezeScreen, "freezeScreen"},
      {S::hideDesktopIcons, "hideDesktopIcons"},
      {S::hideNotifications, "hideNotifications"},
      {S::windowShadow, "windowShadow"},
      {S::windowBackground, "windowBackground"},
      {S::windowBackgroundPreset, "windowBackgroundPreset"},
      {S::autoRedact, "autoRedact"},
      {S::playSound, "playSound"},
      {S::showMagnifier, "showMagnifier"},
      {S::quickAccessOnRight, "quickAccessOnRight"},
      {S::quickAccessAutoClose, "quickAccessAutoClose"},
      {S::recordFormat, "recordFormat"},
      {S::recordFPS, "recordFPS"},
      {S::recordShowCursor, "recordShowCursor"},
      {S::recordShowClicks, "recordShowClicks"},
      {S::recordShowKeys, "recordShowKeys"},
      {S::recordSystemAudio, "recordSystemAudio"},
      {S::recordMicrophone, "recordMicrophone"},
      {S::recordMicrophoneID, "recordMicrophoneID"},
      {S::recordCountdown, "recordCountdown"},
      {S::historyDays, "historyDays"},
      {S::onboardingDone, "onboardingDone"},
      {S::useStandardKeysStored, "useStandardKeys"},
      {S::smartPen, "smartPen"},
      {S::textStyle, "textStyle"},
      {S::textSize, "textSize"},
      {S::smartNames, "smartNames"},
      {S::showInDock, "showInDock"},
      {S::fileCounter, "fileCounter"},
      {S::hotkeyOverrides, "hotkeys"},
  }};
};

}  // namespace tovi
