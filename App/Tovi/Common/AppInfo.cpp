/*
 * Collects the name, version and build macros into a map and reads single entries back through one
 * helper that applies the fallback.
 */
#include "Tovi/Common/AppInfo.h"

namespace tovi::AppInfo {

namespace {

QString entry(const QVariantMap& info, QLatin1String key, const char* fallback) {
  // A missing key yields an invalid QVariant, whose type is not QString, so it takes the same
  // fallback path as a number would.
  const QVariant value = info.value(key);
  return value.typeId() == QMetaType::QString ? value.toString() : QString::fromLatin1(fallback);
}

}  // namespace

QVariantMap information() {
  return {{displayNameKey, QStringLiteral(PICTAVO_NAME)},
          {shortVersionKey, QStringLiteral(PICTAVO_VERSION)},
          {buildKey, QStringLiteral(PICTAVO_BUILD)}};
}

QString name(const QVariantMap& info) { return entry(info, displayNameKey, "Pictavo"); }
QString version(const QVariantMap& info) { return entry(info, shortVersionKey, "1.0"); }
QString build(const QVariantMap& info) { return entry(info, buildKey, "1"); }

}  // namespace tovi::AppInfo
