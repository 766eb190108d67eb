#include "Harnesses.h"
#include "SettingsScratch.h"

#include "Tovi/Common/Preferences.h"
#include "ToviKit/Model/BackgroundStyle.h"
#include "ToviKit/Model/RGBA.h"
#include "ToviKit/Model/TextStyle.h"

#include <QJsonDocument>

namespace tovi::fuzz {

namespace {

// A value its decoder accepts is written so that it reads back as the same value.
template <typename T>
void readsBack(const QJsonObject& object, const char* promise) {
  const std::optional<T> value = T::fromJson(object);
  if (!value) return;
  require(T::fromJson(value->toJson()) == value, promise);
}

}  // namespace

void settingJson(QByteArrayView bytes) {
  const QByteArray data = bytes.toByteArray();
  const QJsonObject object = QJsonDocument::fromJson(data).object();
  readsBack<TextStyle>(object, "a text style reads back");
  readsBack<BackgroundStyle>(object, "a background reads back");
  readsBack<RGBA>(object, "a colour reads back");
  // The same bytes as the store keeps every structured setting: JSON in a data value.
  PlistValue::Dictionary settings;
  for (const Preferences::Setting s : {Preferences::Setting::textStyle, Preferences::Setting::hotkeyOverrides}) {
    settings.insert_or_assign(Preferences::key(s), data);
  }
  settings.insert_or_assign(QString(Preferences::lastAreaKey), data);
  const std::optional<QByteArray> file = PlistValue(settings).binaryData();
  require(file.has_value(), "settings holding data can be written");
  SettingsScratch::readAll(SettingsScratch::suite(*file));
}

}  // namespace tovi::fuzz
