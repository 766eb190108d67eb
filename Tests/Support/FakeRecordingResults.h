#pragma once

#include "Tovi/Capture/RecordingResults.h"

#include <QStringList>

// Recording results that only note, in order, what they are asked: "result window", "make
// GIF" and "compact".
namespace tovi::test {

class FakeRecordingResults : public RecordingResults {
 public:
  // Notes into `log` when given one, else into its own.
  explicit FakeRecordingResults(QStringList* log = nullptr) : log_(log ? log : &own_) {}

  const QStringList& calls() const { return *log_; }

  void open(const Item&) override { *log_ << QStringLiteral("result window"); }
  void makeGIF(const Item&) override { *log_ << QStringLiteral("make GIF"); }
  void compact(const Item&) override { *log_ << QStringLiteral("compact"); }

 private:
  QStringList own_;
  QStringList* log_;
};

}  // namespace tovi::test
