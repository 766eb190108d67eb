#include "Tovi/Common/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>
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

// "~" and "~/..." name the user's home folder; every other path stays as it is.
QString expandingTilde(const QString& path) {
  if (path == u"~" || path.startsWith(u"~/")) return QDir::homePath() + path.mid(1);
  return path;
}

// Empty, or only spaces and tabs.
bool blank(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// A JSON array of exactly two numbers.
std::optional<std::pair<double, double>> numberPair(const QJsonValue& value) {
  const QJsonArray array = value.toArray();
  if (!value.isArray() || array.size() != 2 || !array[0].isDouble() || !array[1].isDouble()) {
    return std::nullopt;
  }
  return std::pair(array[0].toDouble(), array[1].toDouble());
}

std::optional<Preferences::LastArea> decodeLastArea(const QByteArray& data) {
  QJsonParseError error{};
  const QJsonObject object = QJsonDocument::fromJson(data, &error).object();
  if (error.error != QJsonParseError::NoError) return std::nullopt;
  const qint64 id = object.value(QLatin1String("displayID")).toInteger(-1);
  const QJsonArray rect = object.value(QLatin1String("rect")).toArray();
  if (id < 0 || id > std::numeric_limits<quint32>::max() || rect.size() != 2) return std::nullopt;
  const auto origin = numberPair(rect[0]);
  const auto size = numberPair(rect[1]);
  if (!origin || !size) return std::nullopt;
  return Preferences::LastArea{quint32(id), Rect(origin->first, origin->second, size->first, size->second)};
}

// JSON has no form for infinities and NaN: nothing for a rectangle holding one.
std::optional<QByteArray> encodeLastArea(const Preferences::LastArea& area) {
  const Rect& r = area.rect;
  const double numbers[] = {r.origin.x, r.origin.y, r.size.width, r.size.height};
  if (!std::all_of(std::begin(numbers), std::end(numbers), [](double d) { return std::isfinite(d); })) {
    return std::nullopt;
  }
  const QJsonObject object{
      {QLatin1String("displayID"), qint64(area.displayID)},
      {QLatin1String("rect"),
       QJsonArray{QJsonArray{numbers[0], numbers[1]}, QJsonArray{numbers[2], numbers[3]}}},
  };
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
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
  emit assigned(setting);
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

void Preferences::setSmartNames(bool value) { assign(Setting::smartNames, &Values::smartNames, value); }
void Preferences::setShowInDock(bool value) { assign(Setting::showInDock, &Values::showInDock, value); }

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
  emit assigned(Setting::hotkeyOverrides);
}

std::optional<Preferences::LastArea> Preferences::lastArea() const {
  const std::optional<QByteArray> data = defaults_->get<QByteArray>(lastAreaKey);
  return data ? decodeLastArea(*data) : std::nullopt;
}

void Preferences::setLastArea(const std::optional<LastArea>& area) {
  const std::optional<QByteArray> data = area ? encodeLastArea(*area) : std::nullopt;
  if (data) {
    defaults_->set(lastAreaKey, *data);
  } else {
    defaults_->remove(lastAreaKey);
  }
}

QString Preferences::saveFolder() const { return saveFolder(values_.saveFolderChosen); }

QString Preferences::saveFolder(const std::optional<QString>& chosen) {
  return chosen ? expandingTilde(*chosen) : systemScreenshotFolder();
}

QString Preferences::systemScreenshotFolder() {
  const std::shared_ptr<DefaultsStore> tool = DefaultsStore::suite(screenshotToolSuite);
  if (const std::optional<QString> location =
          tool ? tool->get<QString>(QStringLiteral("location")) : std::nullopt) {
    // Blank only when trimmed, but looked up as stored: "/shots " is not "/shots".
    const QString path = expandingTilde(*location);
    if (!blank(*location) && QFileInfo(path).isDir()) return path;
  }
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  return desktop.isEmpty() ? QDir::homePath() + QStringLiteral("/Desktop") : desktop;
}

FileNamer Preferences::fileNamer() const {
  return FileNamer{values_.fileNameTemplate}.withSmartNames(values_.smartNames);
}

void Preferences::resetToDefaults() {
  // Defaults as a fresh instance reads them from an empty store; it never writes there,
  // so the scratch suite never reaches the disk.
  const QString scratch = QString(DefaultsStore::bundleIdentifier) + QStringLiteral(".defaults-") +
                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  const Preferences d(DefaultsStore::suite(scratch));
  setAfterCopy(d.afterCopy());
  setAfterSave(d.afterSave());
  setAfterQuickAccess(d.afterQuickAccess());
  setAfterEditor(d.afterEditor());
  setSaveFolderChosen(std::nullopt);
  setFileNameTemplate(d.fileNameTemplate());
  setImageFormat(d.imageFormat());
  setDownscaleRetina(d.downscaleRetina());
  setFreezeScreen(d.freezeScreen());
  setHideDesktopIcons(d.hideDesktopIcons());
  setHideNotifications(d.hideNotifications());
  setWindowShadow(d.windowShadow());
  setWindowBackground(d.windowBackground());
  setWindowBackgroundPreset(d.windowBackgroundPreset());
  setAutoRedact(d.autoRedact());
  setPlaySound(d.playSound());
  setShowMagnifier(d.showMagnifier());
  setQuickAccessOnRight(d.quickAccessOnRight());
  setQuickAccessAutoClose(d.quickAccessAutoClose());
  setRecordFormat(d.recordFormat());
  setRecordFPS(d.recordFPS());
  setRecordShowCursor(d.recordShowCursor());
  setRecordShowClicks(d.recordShowClicks());
  setRecordShowKeys(d.recordShowKeys());
  setRecordSystemAudio(d.recordSystemAudio());
  setRecordMicrophone(d.recordMicrophone());
  setRecordMicrophoneID(std::nullopt);
  setRecordCountdown(d.recordCountdown());
  setHistoryDays(d.historyDays());
  setSmartPen(d.smartPen());
  setTextStyle(d.textStyle());
  setTextSize(d.textSize());
  setHotkeyOverrides({});
  setSmartNames(false);
  setShowInDock(true);
  setUseStandardKeysStored(true);
}

}  // namespace tovi
