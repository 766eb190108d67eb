#pragma once

#include "Tovi/Common/ApplicationWindows.h"

#include <QStringList>

// The application's windows that only note, in order, what was asked of them: "settings",
// "about", "whatsNew", "history '<query>'" and "quit".
namespace tovi::test {

class FakeApplicationWindows : public ApplicationWindows {
 public:
  // Notes into `log` when given one, else into its own.
  explicit FakeApplicationWindows(QStringList* log = nullptr) : log_(log ? log : &own_) {}

  const QStringList& calls() const { return *log_; }

  void showSettings() override { *log_ << QStringLiteral("settings"); }
  void showAbout() override { *log_ << QStringLiteral("about"); }
  void showWhatsNew() override { *log_ << QStringLiteral("whatsNew"); }
  void showHistory(const QString& query) override { *log_ << QStringLiteral("history '%1'").arg(query); }
  void quit() override { *log_ << QStringLiteral("quit"); }

 private:
  QStringList own_;
  QStringList* log_;
};

}  // namespace tovi::test
