#pragma once

#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureItem.h"

#include <QStringList>

// What a capture can become, only noted in order ("copy", "save", "save announced", "save
// as", "resave", "export", "pin", "edit"), each followed by " other" when the item is not
// `mine`; answering from plain fields.
namespace tovi::test {

class FakeCaptureActions : public CaptureActions {
 public:
  // Notes into `log` when given one, else into its own.
  explicit FakeCaptureActions(QStringList* log = nullptr) : log_(log ? log : &own_) {}

  // The item the notes are about; others are noted as " other".
  const CaptureItem* mine = nullptr;
  // Whether the clipboard takes a copy, and what a save, a resave and an export give.
  bool copies = true;
  Result<QString, Exporter::SaveError> saved = QString();
  Result<std::optional<QString>, ExportError> resaved = std::optional<QString>();
  Result<QString, ExportError> exported = QString();

  const QStringList& calls() const { return *log_; }

  bool copy(const CaptureItem& item) override {
    note(QStringLiteral("copy"), &item);
    return copies;
  }
  Result<QString, Exporter::SaveError> save(const Item& item, bool announce) override {
    note(announce ? QStringLiteral("save announced") : QStringLiteral("save"), item.get());
    return saved;
  }
  QCoro::Task<Result<QString, Exporter::SaveError>> saveOffThread(Item item, bool announce) override {
    co_return save(item, announce);
  }
  // The dialog is never shown: nothing is written and `saved` is not called.
  void saveAs(const Item& item, QWidget*, std::function<void(const QString&)>) override {
    note(QStringLiteral("save as"), item.get());
  }
  Result<std::optional<QString>, ExportError> resave(const CaptureItem& item) override {
    note(QStringLiteral("resave"), &item);
    return resaved;
  }
  Result<QString, ExportError> exportFile(const CaptureItem& item) override {
    note(QStringLiteral("export"), &item);
    return exported;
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
