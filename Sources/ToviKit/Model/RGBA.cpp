/*
 * Converts colours between stored components and hex values, QColor and JSON, and computes their
 * luminance. Clamping happens only on the way out, in qColor() and hexString(); JSON keeps the
 * components as stored.
 */
#include "ToviKit/Model/RGBA.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace tovi {

// 0xFF9500 splits into 255, 149 and 0, giving 1, about 0.584 and 0.
RGBA::RGBA(std::uint32_t hex, double a)
    : red(((hex >> 16) & 0xFF) / 255.0),
      green(((hex >> 8) & 0xFF) / 255.0),
      blue((hex & 0xFF) / 255.0),
      alpha(a) {}

// Each named colour is built on its first call, so it is ready even when another file's static
// initialiser asks for it.
const RGBA& RGBA::Red() { static const RGBA c(0xFF3B30, 1); return c; }
const RGBA& RGBA::Orange() { static const RGBA c(0xFF9500, 1); return c; }
const RGBA& RGBA::Yellow() { static const RGBA c(0xFFCC00, 1); return c; }
const RGBA& RGBA::Green() { static const RGBA c(0x34C759, 1); return c; }
const RGBA& RGBA::Blue() { static const RGBA c(0x0A84FF, 1); return c; }
const RGBA& RGBA::Purple() { static const RGBA c(0xAF52DE, 1); return c; }
const RGBA& RGBA::Black() { static const RGBA c(0x1C1C1E, 1); return c; }
const RGBA& RGBA::White() { static const RGBA c(0xFFFFFF, 1); return c; }

const std::vector<RGBA>& RGBA::palette() {
  static const std::vector<RGBA> colours{Red(),  Orange(), Yellow(), Green(),
                                         Blue(), Purple(), Black(),  White()};
  return colours;
}

QColor RGBA::qColor() const {
  // QColor clamps its float components; the stored values stay as they are.
  return QColor::fromRgbF(float(std::clamp(red, 0.0, 1.0)), float(std::clamp(green, 0.0, 1.0)),
                          float(std::clamp(blue, 0.0, 1.0)), float(std::clamp(alpha, 0.0, 1.0)));
}

double RGBA::luminance() const {
  // Undoes the sRGB transfer curve, with its straight segment near black: 0.5 becomes about 0.214.
  // The weights below sum to 1, so pure white gives 1.
  const auto linear = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

QString RGBA::hexString() const {
  // Rounds instead of truncating: 0.5 gives 127.5, then 128, written as 80.
  const auto byte = [](double c) { return int(std::round(std::clamp(c, 0.0, 1.0) * 255)); };
  return QString::asprintf("#%02X%02X%02X", byte(red), byte(green), byte(blue));
}

QJsonObject RGBA::toJson() const {
  return {{QStringLiteral("red"), red},
          {QStringLiteral("green"), green},
          {QStringLiteral("blue"), blue},
          {QStringLiteral("alpha"), alpha}};
}

std::optional<RGBA> RGBA::fromJson(const QJsonObject& json) {
  const QJsonValue r = json.value(QStringLiteral("red"));
  const QJsonValue g = json.value(QStringLiteral("green"));
  const QJsonValue b = json.value(QStringLiteral("blue"));
  const QJsonValue a = json.value(QStringLiteral("alpha"));
  // Only the kind is tested; numbers outside 0...1 are accepted and kept.
  if (!r.isDouble() || !g.isDouble() || !b.isDouble() || !a.isDouble()) return std::nullopt;
  return RGBA(r.toDouble(), g.toDouble(), b.toDouble(), a.toDouble());
}

}  // namespace tovi
