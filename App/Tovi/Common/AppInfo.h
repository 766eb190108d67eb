#pragma once

#include <QString>

// Facts about the application itself.
namespace tovi::AppInfo {

// The name the application shows for itself; also the "{product}" of file names.
inline QString name() { return QStringLiteral("Pictavo"); }

}  // namespace tovi::AppInfo
