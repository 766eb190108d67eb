#pragma once

#include "ToviKit/History/HistoryItem.h"

#include <QAbstractListModel>

namespace tovi {

class HistoryModel;

// The history window's rows as a list for the grid: one entry per row of the model's
// items, its thumbnail as the decoration (read only when the grid asks for a row it
// shows) and how to open it as the tooltip. Follows the model's items. Main thread only.
class HistoryListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit HistoryListModel(HistoryModel& model, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The row at `index`, which must be valid.
  const HistoryItem& item(const QModelIndex& index) const;

 private:
  HistoryModel& model_;
};

}  // namespace tovi
