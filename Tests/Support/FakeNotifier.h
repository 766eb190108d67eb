#pragma once

#include "Tovi/Common/Notifier.h"

#include <QStringList>

// A notifier that only notes, in order, what it was told: "toast <title> | <detail or -> |
// <symbol> | <seconds>", "dismiss <title>" and "report <reason>".
namespace tovi::test {

class FakeNotifier : public Notifier {
 public:
  // Notes into `log` when given one, else into its own.
  explicit FakeNotifier(QStringList* log = nullptr) : log_(log ? log : &own_) {}

  const QStringList& calls() const { return *log_; }

  void toast(const QString& title, const std::optional<QString>& detail, const QString& symbol,
             double seconds) override {
    *log_ << QStringLiteral("toast %1 | %2 | %3 | %4")
                 .arg(title, detail.value_or(QStringLiteral("-")), symbol)
                 .arg(seconds);
  }
  void dismiss(const QString& title) override { *log_ << QStringLiteral("dismiss ") + title; }
  void report(const CaptureError& error) override { *log_ << QStringLiteral("report ") + error.reason; }

 private:
  QStringList own_;
  QStringList* log_;
};

}  // namespace tovi::test
