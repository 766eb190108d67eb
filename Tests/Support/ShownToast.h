#pragma once

#include "Tovi/Common/Toast.h"
#include "Tovi/Common/ToastView.h"

#include <QString>

#include <optional>
#include <ostream>

namespace tovi::test {

// What a toast shows, comparable and printable.
struct Shown {
  QString title;
  std::optional<QString> detail;
  QString symbol;
  friend bool operator==(const Shown&, const Shown&) = default;
  friend void PrintTo(const Shown& s, std::ostream* os) {
    *os << s.title.toStdString() << " | " << s.detail.value_or(QStringLiteral("-")).toStdString() << " | "
        << s.symbol.toStdString();
  }
};

// The toast on the screen now.
inline std::optional<Shown> shown() {
  const ToastView* panel = Toast::panel();
  if (!panel) return std::nullopt;
  return Shown{panel->title(), panel->detail(), panel->symbol()};
}

}  // namespace tovi::test
