#pragma once

#include "Tovi/Capture/HistorySink.h"

#include <QStringList>

// A history that only notes, in order, what it is asked: "history add", "history update",
// "history replaces the video" and "history delete <id>"; its folder is a plain field.
namespace tovi::test {

class FakeHistorySink : public HistorySink {
 public:
  // Notes into `log` when given one, else into its own.
  explicit FakeHistorySink(QStringList* log = nullptr) : log_(log ? log : &own_) {}

  QString folderPath;

  const QStringList& calls() const { return *log_; }

  QCoro::Task<> add(Item) override {
    *log_ << QStringLiteral("history add");
    co_return;
  }
  void update(const Item&) override { *log_ << QStringLiteral("history update"); }
  void replaceVideo(const Item&) override { *log_ << QStringLiteral("history replaces the video"); }
  void deleteItem(const QString& id) override { *log_ << QStringLiteral("history delete ") + id; }
  const QString& folder() const override { return folderPath; }

 private:
  QStringList own_;
  QStringList* log_;
};

}  // namespace tovi::test
