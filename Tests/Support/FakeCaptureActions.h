#pragma once

#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureItem.h"

#include <QStringList>

// What a capture can become, only noted in order ("copy", "save", "save announced", "pin",
// "edit"), each followed by " other" when the item is not `mine`; answering from plain
// fields.
namespace tovi::test {

class FakeCaptureActions : public CaptureActions {
 public:
  // Notes into `log` when given one, else into its own.
  explicit FakeCaptureActions(QStringList* log = nullptr) : log_(log ? log : &own_) {}

  // The item the notes are about; others are noted as " other".
  const CaptureItem* mine = nullptr;
  // Whether the clipboard takes a copy, and what a save gives.
  bool copies = true;
  Result<QString, Exporter::SaveError> saved = QString();

  const QStringList& calls() const { return *log_; }

  bool copy(const CaptureItem& item) override {
    note(QStringLiteral("copy"), &item);
    return copies;
  }
  Result<QString, Exporter::SaveError> save(const Item& item, bool announce) override {
    note(announce ? QStringLiteral("save announced") : QStringLiteral("save"), item.get());
    return saved;
  }
  void pin(const Item& item) override { note(QStringLiteral("pin"), item.get()); }
  void openEditor(const Item& item) override { note(QStringLiteral("edit"), item.get()); }

 private:
  // Tests whose items are only noted may hand no item at all.
  void note(const QString& what, const CaptureItem* item) {
    *log_ << (mine && item != mine ? what + QStringLiteral(" other") : what);
  }

  QStringList own_;
  QStringList* log_;
};

}  // namespace tovi::test
