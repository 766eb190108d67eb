/*
 * Formats a byte count by walking the units upwards and stopping at the first whose rounded value
 * stays below 1000.
 */
#include "ToviKit/Files/ByteCountFormatter.h"

#include <array>
#include <cmath>

namespace tovi::ByteCountFormatter {

namespace {

struct Unit {
  double size;
  const char* name;
  int decimals;
};

// Must stay in ascending order for that walk to work.
constexpr std::array units{Unit{1e3, "KB", 0}, Unit{1e6, "MB", 1}, Unit{1e9, "GB", 2}, Unit{1e12, "TB", 2},
                           Unit{1e15, "PB", 2}};

}  // namespace

QString file(qint64 bytes) {
  if (bytes <= 0) return QStringLiteral("Zero KB");
  if (bytes == 1) return QStringLiteral("1 byte");
  if (bytes < 1000) return QStringLiteral("%1 bytes").arg(bytes);
  for (const Unit& unit : units) {
    const double scale = std::pow(10.0, unit.decimals);
    // std::round rounds halves away from zero.
    const double value = std::round(double(bytes) / unit.size * scale) / scale;
    // Tested after rounding: 999,500 bytes round to 1000 KB, so MB is tried and gives 1. The last
    // unit takes any value, so the loop always returns.
    if (value < 1000 || &unit == &units.back()) {
      QString number = QString::number(value, 'f', unit.decimals);
      // Without this check, trimming zeros would turn "100" into "1".
      if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0'))) number.chop(1);
        if (number.endsWith(QLatin1Char('.'))) number.chop(1);
      }
      return number + QLatin1Char(' ') + QLatin1String(unit.name);
    }
  }
  Q_UNREACHABLE();
}

}  // namespace tovi::ByteCountFormatter
