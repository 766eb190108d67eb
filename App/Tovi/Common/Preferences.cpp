/*
 * Keeps the settings in memory and in a defaults store side by side. The constructor fills values_
 * by running each row of the settings table through its codec; from then on getters read memory,
 * and each setter goes through assign(), which updates the value, writes it in the codec's stored
 * form and then emits the signals. Reading, writing, setters and copying are expanded from the
 * same table, so a new row gets all four. The last captured area bypasses this and goes to the
 * store on every call, and the save folder, file namer and shortcuts in force are worked out from
 * the values when asked for.
 */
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

// Returned by reference, so the getter and the setter work on the same slot; as a function's
// static it exists from its first use, whatever the order of start-up.
std::shared_ptr<DefaultsStore>& overrideSlot() {
  static std::shared_ptr<DefaultsStore> store;
  return store;
}

// The codecs of the settings' table. `read` leaves the field as it is when the stored
// value is unusable; `stored` gives the form to write, none removing the key.
struct Exact {
  template <typename T>
  static void read(const DefaultsStore& store, const QString& key, T& field) {
    if (std::optional<T> v = store.get<T>(key)) field = std::move(*v);
  }
  template <typename T>
  static std::optional<PlistValue> stored(const T& value) {
    return PlistValue(value);
  }
};

// These overloads hide Exact's read but keep its stored form. The field takes whatever the store's
// reader returns, also for a missing key, so the default in the table is no fallback for a row
// with this codec.
struct Lenient : Exact {
  static void read(const DefaultsStore& store, const QString& key, bool& field) {
    field = store.boolValue(key);
  }
  static void read(const DefaultsStore& store, const QString& key, qint64& field) {
    field = store.integerValue(key);
  }
};

// A size stored as the whole number 20 is read as 20.0. Whole numbers are tried first, and
// anything else must be a double or the field keeps its default.
struct AnyNumber : Exact {
  static void read(const DefaultsStore& store, const QString& key, double& field) {
    if (const std::optional<qint64> whole = store.get<qint64>(key)) {
      field = double(*whole);
    } else {
      Exact::read(store, key, field);
    }
  }
};

struct RawText {
  template <typename E>
  static void read(const DefaultsStore& store, const QString& key, E& field) {
    if (const std::optional<QString> text = store.get<QString>(key)) {
      // Text that matches no case, such as a value this program does not know, leaves the default
      // in place.
      if (const std::optional<E> choice = fromRawValue<E>(*text)) field = *choice;
    }
  }
  template <typename E>
  static std::optional<PlistValue> stored(E value) {
    return PlistValue(rawValue(value));
  }
};

// Assigns without a check, because none is itself a meaningful value here: a missing key or one of
// another kind reads as none.
struct Optional {
  template <typename T>
  static void read(const DefaultsStore& store, const QString& key, std::optional<T>& field) {
    field = store.get<T>(key);
  }
  template <typename T>
  static std::optional<PlistValue> stored(const std::optional<T>& value) {
    if (!value) return std::nullopt;
    return PlistValue(*value);
  }
};

// Overloads cannot differ by return type alone, so the empty type_identity argument tells
// JsonData::read which decoder to pick.
std::optional<TextStyle> fromJson(const QJsonObject& object, std::type_identity<TextStyle>) {
  return TextStyle::fromJson(object);
}

// Decodes as a whole: one member that is neither null nor a combination spoils the map;
// members that name no command are dropped one by one.
std::optional<Preferences::HotkeyOverrides> fromJson(const QJsonObject& object,
                                                     std::type_identity<Preferences::HotkeyOverrides>) {
  Preferences::HotkeyOverrides overrides;
  for (auto it = object.begin(); it != object.end(); ++it) {
    std::optional<KeyCombo> combo;
    // A null member leaves `combo` empty, which records the shortcut as switched off; a command
    // with no member at all gets no entry and follows the scheme.
    if (!it.value().isNull()) {
      const Result<KeyCombo, KeyCombo::DecodeError> decoded = KeyCombo::fromJson(it.value());
      if (!decoded) return std::nullopt;
      combo = decoded.value();
    }
    // Looked up only after the combination has decoded, so a malformed combination spoils the map
    // even under a name that is no command.
    if (const std::optional<HotkeyAction> action = fromRawValue<HotkeyAction>(it.key())) {
      overrides[*action] = combo;
    }
  }
  return overrides;
}

QJsonObject toJson(const TextStyle& style) { return style.toJson(); }

QJsonObject toJson(const Preferences::HotkeyOverrides& overrides) {
  QJsonObject object;
  for (const auto& [action, combo] : overrides) {
    // An empty combination is written as an explicit null, since leaving the member out would
    // bring the scheme's shortcut back at the next start.
    object.insert(rawValue(action), combo ? QJsonValue(combo->toJson()) : QJsonValue(QJsonValue::Null));
  }
  return object;
}

struct JsonData {
  template <typename T>
  static void read(const DefaultsStore& store, const QString& key, T& field) {
    const std::optional<QByteArray> data = store.get<QByteArray>(key);
    if (!data) return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    // Broken JSON, or JSON whose top level is not an object, leaves the field at its default.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return;
    if (std::optional<T> value = fromJson(document.object(), std::type_identity<T>())) {
      field = std::move(*value);
    }
  }
  template <typename T>
  static std::optional<PlistValue> stored(const T& value) {
    return PlistValue(QJsonDocument(toJson(value)).toJson(QJsonDocument::Compact));
  }
};

// "~" and "~/..." name the user's home folder; every other path stays as it is.
QString expandingTilde(const QString& path) {
  // Dropping one character keeps the slash: with the home folder /home/me, "~/shots" becomes
  // "/home/me/shots". "~other/shots" is not expanded.
  if (path == u"~" || path.startsWith(u"~/")) return QDir::homePath() + path.mid(1);
  return path;
}

// Empty, or only spaces and tabs.
bool blank(const QString& text) {
  // True for empty text too, as all_of holds for an empty range.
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
  // A missing or non-integer id becomes -1, which the range check below turns away along with real
  // negatives.
  const qint64 id = object.value(QLatin1String("displayID")).toInteger(-1);
  const QJsonArray rect = object.value(QLatin1String("rect")).toArray();
  // The upper bound guards the narrowing to quint32 at the end: 4294967296 would otherwise wrap
  // round to display 0.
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
  // The id is widened to qint64 because QJsonValue has no constructor for a 32-bit unsigned
  // number. The nested arrays are the shape decodeLastArea() expects: the origin first, then the
  // size.
  const QJsonObject object{
      {QLatin1String("displayID"), qint64(area.displayID)},
      {QLatin1String("rect"),
       QJsonArray{QJsonArray{numbers[0], numbers[1]}, QJsonArray{numbers[2], numbers[3]}}},
  };
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

// The fields already hold the table's defaults when the codecs run, which is why a codec can
// signal an unusable value by doing nothing. Values go straight into the fields, so no signal is
// emitted. The store must not be null.
Preferences::Preferences(std::shared_ptr<DefaultsStore> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)) {
  Q_ASSERT(defaults_);
#define PICTAVO_SETTING_READ(name, Name, Type, initial, storeKey, Codec) \
  Codec::read(*defaults_, key(Setting::name), values_.name);
  PICTAVO_SETTINGS(PICTAVO_SETTING_READ)
#undef PICTAVO_SETTING_READ
}

std::shared_ptr<DefaultsStore> Preferences::defaultsOverride() { return overrideSlot(); }

void Preferences::setDefaultsOverride(std::shared_ptr<DefaultsStore> defaults) {
  overrideSlot() = std::move(defaults);
}

// The same string is used for reading and writing, so changing a key in the table leaves values
// saved under the old key unread.
QString Preferences::key(Setting setting) { return rawValue(setting); }

// By the time `action` runs, the new value is in memory and its write has been tried, so the
// getters already return it. Setting an equal value does not run it, except through setCombo(),
// which announces every time.
QMetaObject::Connection Preferences::observe(Setting setting, const QObject* context,
                                             std::function<void()> action) {
  return connect(this, &Preferences::changed, context, [setting, action = std::move(action)](Setting s) {
    if (s == setting) action();
  });
}

void Preferences::write(Setting setting) {
  std::optional<PlistValue> form;
  switch (setting) {
#define PICTAVO_SETTING_WRITE(name, Name, Type, initial, storeKey, Codec) \
  case Setting::name:                                                     \
    form = Codec::stored(values_.name);                                   \
    break;
    PICTAVO_SETTINGS(PICTAVO_SETTING_WRITE)
#undef PICTAVO_SETTING_WRITE
  }
  // A codec that yields no form has its key removed, so the next start reads the setting as
  // missing. When the store refuses, the value in memory stays and notWritten is emitted.
  const bool written = form ? defaults_->set(key(setting), *form) : defaults_->remove(key(setting));
  if (!written) emit notWritten(setting);
}

template <typename T>
void Preferences::assign(Setting setting, T Values::*field, T value) {
  // Compared before the value is moved in. Memory and store are both brought up to date before
  // either signal, so a slot that reads the setting sees the new value.
  const bool differs = !(values_.*field == value);
  values_.*field = std::move(value);
  // Written even when unchanged, so a missing key becomes present.
  write(setting);
  if (differs) emit changed(setting);
  emit assigned(setting);
}

// One setter per row, each passing the setting's case and the matching member of Values. T is
// deduced from both the member and the value, so the two must have the same type.
#define PICTAVO_SETTING_SETTER(name, Name, Type, ...) \
  void Preferences::set##Name(Type value) { assign(Setting::name, &Values::name, std::move(value)); }
PICTAVO_SETTINGS(PICTAVO_SETTING_SETTER)
#undef PICTAVO_SETTING_SETTER

void Preferences::copy(Setting setting, const Values& from) {
  // Going through the setter gives the copied value the same write and signals as one set by the
  // user.
  switch (setting) {
#define PICTAVO_SETTING_COPY(name, Name, ...) \
  case Setting::name:                         \
    return set##Name(from.name);
    PICTAVO_SETTINGS(PICTAVO_SETTING_COPY)
#undef PICTAVO_SETTING_COPY
  }
}

std::optional<KeyCombo> Preferences::combo(HotkeyAction action) const {
  const auto it = values_.hotkeyOverrides.find(action);
  // An entry holding none is returned as none, so a shortcut the user switched off does not fall
  // back to the scheme's combination.
  if (it != values_.hotkeyOverrides.end()) return it->second;
  return useStandardKeys() ? standardCombo(action) : defaultCombo(action);
}

void Preferences::setCombo(std::optional<KeyCombo> combo, HotkeyAction action) {
  const std::optional<KeyCombo> base = useStandardKeys() ? standardCombo(action) : defaultCombo(action);
  // Two empty combinations also compare equal: switching off a command the scheme gives no
  // shortcut stores nothing. A command without an override changes along with the scheme, while
  // one with an override keeps its combination.
  if (combo == base) {
    values_.hotkeyOverrides.erase(action);
  } else {
    values_.hotkeyOverrides[action] = combo;
  }
  // The map was edited in place, so there is no old value to compare as assign() does, and
  // `changed` is emitted even when the entry is as before.
  write(Setting::hotkeyOverrides);
  emit changed(Setting::hotkeyOverrides);
  emit assigned(Setting::hotkeyOverrides);
}

std::optional<Preferences::LastArea> Preferences::lastArea() const {
  const std::optional<QByteArray> data = defaults_->get<QByteArray>(lastAreaKey);
  return data ? decodeLastArea(*data) : std::nullopt;
}

void Preferences::setLastArea(const std::optional<LastArea>& area) {
  // An area that cannot be encoded is treated like none, so the key is removed rather than left
  // describing an earlier area.
  const std::optional<QByteArray> data = area ? encodeLastArea(*area) : std::nullopt;
  if (data) {
    defaults_->set(lastAreaKey, *data);
  } else {
    defaults_->remove(lastAreaKey);
  }
}

qint64 Preferences::nextFileCounter() const {
  const qint64 last = values_.fileCounter;
  // A counter of 41 gives 42. At the largest qint64 adding one would overflow, which is undefined
  // for signed numbers, so that number is repeated.
  return last < std::numeric_limits<qint64>::max() ? last + 1 : last;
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
    // A location that is missing, or names a file instead of a folder, falls through to the
    // Desktop.
    if (!blank(*location) && QFileInfo(path).isDir()) return path;
  }
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  return desktop.isEmpty() ? QDir::homePath() + QStringLiteral("/Desktop") : desktop;
}

// Built from the values of the moment; a namer kept by a caller does not follow later changes to
// the template or smart names.
FileNamer Preferences::fileNamer() const {
  return FileNamer{values_.fileNameTemplate}.withSmartNames(values_.smartNames);
}

void Preferences::resetToDefaults() {
  // Defaults as a fresh instance reads them from an empty store; it never writes there,
  // so the scratch suite never reaches the disk.
  const QString scratch = QString(DefaultsStore::bundleIdentifier) + QStringLiteral(".defaults-") +
                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  // The random part of the name keeps the suite from matching one that already holds values, which
  // would be read here in place of the defaults.
  const Preferences d(DefaultsStore::suite(scratch));
  // The table's order, but for the three settings a reset keeps and the four set last.
  // The history's retention is kept with the history: a shorter one would delete captures.
  constexpr Setting keptOrLast[] = {Setting::onboardingDone,       Setting::fileCounter, Setting::historyDays,
                                    Setting::hotkeyOverrides,      Setting::smartNames,  Setting::showInDock,
                                    Setting::useStandardKeysStored};
  for (const Setting setting : allCases<Setting>()) {
    // A new row in the table is reset without further work unless it is listed above. The
    // take-over switch has to be listed: its table default is none, and copying that would remove
    // its key and announce none before the final line sets it to true.
    if (std::ranges::find(keptOrLast, setting) == std::end(keptOrLast)) copy(setting, d.values_);
  }
  // These four are listed in keptOrLast, so each is written and announced once, after the rest.
  // onboardingDone, fileCounter and historyDays are in the list but not set here, which is what
  // keeps them.
  setHotkeyOverrides({});
  setSmartNames(false);
  setShowInDock(true);
  // Not none: after a reset the take-over counts as answered yes.
  setUseStandardKeysStored(true);
}

}  // namespace tovi
