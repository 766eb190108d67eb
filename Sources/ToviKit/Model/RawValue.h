#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Enumerations whose cases have string raw values (stored in preferences, JSON and
// the history database). An enumeration opts in by specialising RawValues with its
// table of cases in declaration order:
//
//   template <> struct RawValues<CaptureKind> {
//     static constexpr std::array<std::pair<CaptureKind, std::string_view>, 2> table{{
//         {CaptureKind::area, "area"}, {CaptureKind::window, "window"}}};
//   };
namespace tovi {

template <typename E>
struct RawValues;

// The raw string of a case.
template <typename E>
QString rawValue(E value) {
  for (const auto& [c, raw] : RawValues<E>::table) {
    if (c == value) return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
  }
  return {};
}

// The case whose raw string is exactly `raw` (case-sensitive), or nothing.
template <typename E>
std::optional<E> fromRawValue(QStringView raw) {
  for (const auto& [c, text] : RawValues<E>::table) {
    if (raw == QLatin1String(text.data(), qsizetype(text.size()))) return c;
  }
  return std::nullopt;
}

// Every case, in declaration order.
template <typename E>
std::vector<E> allCases() {
  std::vector<E> cases;
  cases.reserve(RawValues<E>::table.size());
  for (const auto& entry : RawValues<E>::table) cases.push_back(entry.first);
  return cases;
}

}  // namespace tovi
