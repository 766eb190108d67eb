#include "Tovi/History/HistoryListModel.h"

#include "Tovi/History/HistoryModel.h"

namespace tovi {

HistoryListModel::HistoryListModel(HistoryModel& model, QObject* parent) : QAbstractListModel(parent), model_(model) {
  // The model says so only when its rows differ.
  connect(&model_, &HistoryModel::itemsChanged, this, [this] {
    beginResetModel();
    endResetModel();
  });
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(model_.items().size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  if (role == Qt::ToolTipRole) return tr("Double-click to open");
  if (role != Qt::DecorationRole) return {};
  // A row without a readable thumbnail has none: the cell shows its placeholder.
  const QImage thumbnail = model_.thumbnail(item(index));
  return thumbnail.isNull() ? QVariant() : QVariant(thumbnail);
}

const HistoryItem& HistoryListModel::item(const QModelIndex& index) const {
  return model_.items()[std::size_t(index.row())];
}

}  // namespace tovi
