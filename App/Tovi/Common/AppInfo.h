#pragma once

#include <QLatin1String>
#include <QString>
#include <QVariantMap>

// Facts about the application itself: its name, version and build. Linux has no bundle
// to read them from, so the build records them in an information map; each value is read
// afresh from the map it is given, with fixed fallbacks so callers never see a missing one.
namespace tovi::AppInfo {

// The information map's keys.
inline constexpr QLatin1String displayNameKey{"DisplayName"};
inline constexpr QLatin1String shortVersionKey{"ShortVersion"};
inline constexpr QLatin1String buildKey{"Build"};

// The values this build recorded (the project's name and version, the build number).
QVariantMap information();

// An entry that is present and a string is returned as it is, an empty one included;
// a missing entry or one of another kind gives "Pictavo", "1.0" and "1".
QString name(const QVariantMap& info = information());
QString version(const QVariantMap& info = information());
QString build(const QVariantMap& info = information());

}  // namespace tovi::AppInfo
