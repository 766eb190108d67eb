#include "Tovi/Common/Preferences.h"

#include "Tovi/Common/WindowRegistry.h"
#include "ToviKit/Naming/SmartTitle.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <type_traits>
#include <utility>

namespace tovi {

namespace {

using Setting = Preferences::Setting;

std::shared_ptr<DefaultsStore>& overrideSlot() {
  static std::shared_ptr<DefaultsStore> store;
  return store;
}

// Takes the stored value only when it is exactly of the setting's kind.
template <typename T>
void readExact(const DefaultsStore& store, Setting setting, T& field) {
  if (std::optional<T> v = store.get<T>(Preferences::key(setting))) field = std::move(*v);
}

template <typename T>
void readExact(const DefaultsStore& store, Setting setting, std::optional<T>& field) {
  field = store.get<T>(Preferences::key(setting));
}

// Takes the stored text when it is exactly the raw value of a case.
template <typename E>
void readChoice(const DefaultsStore& store, Setting setting, E& field) {
  if (const std::optional<QString> text = store.get<QString>(Preferences::key(setting))) {
    if (const std::optional<E> choice = fromRawValue<E>(*text)) field = *choice;
  }
}

std::optional<QJsonDocument> jsonData(const DefaultsStore& store, Setting setting) {
  const std::optional<QByteArray> data = store.get<QByteArray>(Preferences::key(setting));
  if (!data) return std::nullopt;
  QJsonParseError error{};
  QJsonDocument document = QJsonDocument::fromJson(*data, &error);
  if (error.error != QJsonParseError::NoError) return std::nullopt;
  return document;
}

std::optional<TextStyle> decodeTextStyle(const DefaultsStore& store) {
  const std::optional<QJsonDocument> document = jsonData(store, Setting::textStyle);
  if (!document || !document->isObject()) return std::nullopt;
  return TextStyle::fromJson(document->object());
}

// Decodes as a whole: one member that is neither null nor a combination spoils the map;
// members that name no command are dropped one by one.
std::optional<Preferences::HotkeyOverrides> decodeOverrides(const DefaultsStore& store) {
  const std::optional<QJsonDocument> document = jsonData(store, Setting::hotkeyOverrides);
  if (!document || !document->isObject()) return std::nullopt;
  Preferences::HotkeyOverrides overrides;
  const QJsonObject object = document->object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    std::optional<KeyCombo> combo;
    if (!it.value().isNull()) {
      const std::variant<KeyCombo, KeyCombo::DecodeError> decoded = KeyCombo::fromJson(it.value());
      if (!std::holds_alternative<KeyCombo>(decoded)) return std::nullopt;
      combo = std::get<KeyCombo>(decoded);
    }
    if (const std::optional<HotkeyAction> action = fromRawValue<HotkeyAction>(it.key())) {
      overrides[*action] = combo;
    }
  }
  return overrides;
}

// The stored form of a value; none removes the key.
template <typename T>
std::optional<PlistValue> storedForm(const T& value) {
  if constexpr (std::is_enum_v<T>) {
    return PlistValue(rawValue(value));
  } else {
    return PlistValue(value);
  }
}

template <typename T>
std::optional<PlistValue> storedForm(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return PlistValue(*value);
}

std::optional<PlistValue> storedForm(const TextStyle& style) {
  return PlistValue(QJsonDocument(style.toJson()).toJson(QJsonDocument::Compact));
}

std::optional<PlistValue> storedForm(const Preferences::HotkeyOverrides& overrides) {
  QJsonObject object;
  for (const auto& [action, combo] : overrides) {
    object.insert(rawValue(action), combo ? QJsonValue(combo->toJson()) : QJsonValue(QJsonValue::Null));
  }
  return PlistValue(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

Preferences::Preferences(std::shared_ptr<DefaultsStore> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)) {
  Q_ASSERT(defaults_);
  const DefaultsStore& store = *defaults_;
  Values& v = values_;
  readExact(store, Setting::afterCopy, v.afterCopy);
  readExact(store, Setting::afterSave, v.afterSave);
  readExact(store, Setting::afterQuickAccess, v.afterQuickAccess);
  readExact(store, Setting::afterEditor, v.afterEditor);
  readExact(store, Setting::saveFolderChosen, v.saveFolderChosen);
  readExact(store, Setting::fileNameTemplate, v.fileNameTemplate);
  readChoice(store, Setting::imageFormat, v.imageFormat);
  readExact(store, Setting::downscaleRetina, v.downscaleRetina);
  readExact(store, Setting::freezeScreen, v.freezeScreen);
  readExact(store, Setting::hideDesktopIcons, v.hideDesktopIcons);
  readExact(store, Setting::hideNotifications, v.hideNotifications);
  readExact(store, Setting::windowShadow, v.windowShadow);
  readExact(store, Setting::windowBackground, v.windowBackground);
  readChoice(store, Setting::windowBackgroundPreset, v.windowBackgroundPreset);
  readExact(store, Setting::autoRedact, v.autoRedact);
  readExact(store, Setting::playSound, v.playSound);
  readExact(store, Setting::showMagnifier, v.showMagnifier);
  readExact(store, Setting::quickAccessOnRight, v.quickAccessOnRight);
  readExact(store, Setting::quickAccessAutoClose, v.quickAccessAutoClose);
  readChoice(store, Setting::recordFormat, v.recordFormat);
  readExact(store, Setting::recordFPS, v.recordFPS);
  readExact(store, Setting::recordShowCursor, v.recordShowCursor);
  readExact(store, Setting::recordShowClicks, v.recordShowClicks);
  readExact(store, Setting::recordShowKeys, v.recordShowKeys);
  readExact(store, Setting::recordSystemAudio, v.recordSystemAudio);
  readExact(store, Setting::recordMicrophone, v.recordMicrophone);
  readExact(store, Setting::recordMicrophoneID, v.recordMicrophoneID);
  readExact(store, Setting::recordCountdown, v.recordCountdown);
  readExact(store, Setting::historyDays, v.historyDays);
  v.onboardingDone = store.boolValue(key(Setting::onboardingDone));
  readExact(store, Setting::useStandardKeysStored, v.useStandardKeysStored);
  readExact(store, Setting::smartPen, v.smartPen);
  if (std::optional<TextStyle> style = decodeTextStyle(store)) v.textStyle = *style;
  // Any number will do for the size, whole or not.
  if (const std::optional<qint64> whole = store.get<qint64>(key(Setting::textSize))) {
    v.textSize = double(*whole);
  } else {
    readExact(store, Setting::textSize, v.textSize);
  }
  readExact(store, Setting::smartNames, v.smartNames);
  readExact(store, Setting::showInDock, v.showInDock);
  v.fileCounter = store.integerValue(key(Setting::fileCounter));
  if (std::optional<HotkeyOverrides> overrides = decodeOverrides(store)) v.hotkeyOverrides = *overrides;
}

Preferences& Preferences::shared() {
  // Never destroyed: it serves until the process ends.
  static Preferences* const instance =
      new Preferences(overrideSlot() ? overrideSlot() : DefaultsStore::standard());
  return *instance;
}

std::shared_ptr<DefaultsStore> Preferences::defaultsOverride() { return overrideSlot(); }

void Preferences::setDefaultsOverride(std::shared_ptr<DefaultsStore> defaults) {
  overrideSlot() = std::move(defaults);
}

QString Preferences::key(Setting setting) { return rawValue(setting); }

QMetaObject::Connection Preferences::observe(Setting setting, const QObject* context,
                                             std::function<void()> action) {
  return connect(this, &Preferences::changed, context, [setting, action = std::move(action)](Setting s) {
    if (s == setting) action();
  });
}

template <typename T>
void Preferences::write(Setting setting, const T& value) {
  if (const std::optional<PlistValue> form = storedForm(value)) {
    defaults_->set(key(setting), *form);
  } else {
    defaults_->remove(key(setting));
  }
}

template <typename T>
void Preferences::assign(Setting setting, T Values::*field, T value) {
  const bool differs = !(values_.*field == value);
  values_.*field = std::move(value);
  // Written even when unchanged, so a missing key becomes present.
  write(setting, values_.*field);
  if (differs) emit changed(setting);
}

void Preferences::setAfterCopy(bool value) { assign(Setting::afterCopy, &Values::afterCopy, value); }
void Preferences::setAfterSave(bool value) { assign(Setting::afterSave, &Values::afterSave, value); }
void Preferences::setAfterQuickAccess(bool value) {
  assign(Setting::afterQuickAccess, &Values::afterQuickAccess, value);
}
void Preferences::setAfterEditor(bool value) { assign(Setting::afterEditor, &Values::afterEditor, value); }
void Preferences::setSaveFolderChosen(std::optional<QString> value) {
  assign(Setting::saveFolderChosen, &Values::saveFolderChosen, std::move(value));
}
void Preferences::setFileNameTemplate(QString value) {
  assign(Setting::fileNameTemplate, &Values::fileNameTemplate, std::move(value));
}
void Preferences::setImageFormat(ImageFormat value) {
  assign(Setting::imageFormat, &Values::imageFormat, value);
}
void Preferences::setDownscaleRetina(bool value) {
  assign(Setting::downscaleRetina, &Values::downscaleRetina, value);
}
void Preferences::setFreezeScreen(bool value) { assign(Setting::freezeScreen, &Values::freezeScreen, value); }
void Preferences::setHideDesktopIcons(bool value) {
  assign(Setting::hideDesktopIcons, &Values::hideDesktopIcons, value);
}
void Preferences::setHideNotifications(bool value) {
  assign(Setting::hideNotifications, &Values::hideNotifications, value);
}
void Preferences::setWindowShadow(bool value) { assign(Setting::windowShadow, &Values::windowShadow, value); }
void Preferences::setWindowBackground(bool value) {
  assign(Setting::windowBackground, &Values::windowBackground, value);
}
void Preferences::setWindowBackgroundPreset(BackgroundStyle::Preset value) {
  assign(Setting::windowBackgroundPreset, &Values::windowBackgroundPreset, value);
}
void Preferences::setAutoRedact(bool value) { assign(Setting::autoRedact, &Values::autoRedact, value); }
void Preferences::setPlaySound(bool value) { assign(Setting::playSound, &Values::playSound, value); }
void Preferences::setShowMagnifier(bool value) {
  assign(Setting::showMagnifier, &Values::showMagnifier, value);
}
void Preferences::setQuickAccessOnRight(bool value) {
  assign(Setting::quickAccessOnRight, &Values::quickAccessOnRight, value);
}
void Preferences::setQuickAccessAutoClose(qint64 value) {
  assign(Setting::quickAccessAutoClose, &Values::quickAccessAutoClose, value);
}
void Preferences::setRecordFormat(VideoFormat value) {
  assign(Setting::recordFormat, &Values::recordFormat, value);
}
void Preferences::setRecordFPS(qint64 value) { assign(Setting::recordFPS, &Values::recordFPS, value); }
void Preferences::setRecordShowCursor(bool value) {
  assign(Setting::recordShowCursor, &Values::recordShowCursor, value);
}
void Preferences::setRecordShowClicks(bool value) {
  assign(Setting::recordShowClicks, &Values::recordShowClicks, value);
}
void Preferences::setRecordShowKeys(bool value) {
  assign(Setting::recordShowKeys, &Values::recordShowKeys, value);
}
void Preferences::setRecordSystemAudio(bool value) {
  assign(Setting::recordSystemAudio, &Values::recordSystemAudio, value);
}
void Preferences::setRecordMicrophone(bool value) {
  assign(Setting::recordMicrophone, &Values::recordMicrophone, value);
}
void Preferences::setRecordMicrophoneID(std::optional<QString> value) {
  assign(Setting::recordMicrophoneID, &Values::recordMicrophoneID, std::move(value));
}
void Preferences::setRecordCountdown(bool value) {
  assign(Setting::recordCountdown, &Values::recordCountdown, value);
}
void Preferences::setHistoryDays(qint64 value) { assign(Setting::historyDays, &Values::historyDays, value); }
void Preferences::setOnboardingDone(bool value) {
  assign(Setting::onboardingDone, &Values::onboardingDone, value);
}
void Preferences::setUseStandardKeysStored(std::optional<bool> value) {
  assign(Setting::useStandardKeysStored, &Values::useStandardKeysStored, value);
}
void Preferences::setSmartPen(bool value) { assign(Setting::smartPen, &Values::smartPen, value); }
void Preferences::setTextStyle(TextStyle value) {
  assign(Setting::textStyle, &Values::textStyle, std::move(value));
}
void Preferences::setTextSize(double value) { assign(Setting::textSize, &Values::textSize, value); }

void Preferences::setSmartNames(bool value) {
  const bool wasOn = values_.smartNames;
  assign(Setting::smartNames, &Values::smartNames, value);
  if (!wasOn && value) SmartTitle::prewarm();
}

void Preferences::setShowInDock(bool value) {
  assign(Setting::showInDock, &Values::showInDock, value);
  WindowRegistry::update();
}

void Preferences::setFileCounter(qint64 value) { assign(Setting::fileCounter, &Values::fileCounter, value); }
void Preferences::setHotkeyOverrides(HotkeyOverrides value) {
  assign(Setting::hotkeyOverrides, &Values::hotkeyOverrides, std::move(value));
}

std::optional<KeyCombo> Preferences::combo(HotkeyAction action) const {
  const auto it = values_.hotkeyOverrides.find(action);
  if (it != values_.hotkeyOverrides.end()) return it->second;
  return useStandardKeys() ? standardCombo(action) : defaultCombo(action);
}

void Preferences::setCombo(std::optional<KeyCombo> combo, HotkeyAction action) {
  const std::optional<KeyCombo> base = useStandardKeys() ? standardCombo(action) : defaultCombo(action);
  if (combo == base) {
    values_.hotkeyOverrides.erase(action);
  } else {
    values_.hotkeyOverrides[action] = combo;
  }
  write(Setting::hotkeyOverrides, values_.hotkeyOverrides);
  emit changed(Setting::hotkeyOverrides);
}

}  // namespace tovi
