#pragma once

#include "ToviKit/History/HistoryItem.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace tovi {

class HistoryModel;

// The history window: a header with the search field, the filter and a summary over a
// grid of the model's rows, or a word on why there are none. It keeps no state of its own:
// the field and the filter write the model's query and filter, and show what the model
// holds. Main thread only.
class HistoryView : public QWidget {
  Q_OBJECT

 public:
  explicit HistoryView(HistoryModel& model, QWidget* parent = nullptr);

  // Runs when the window has closed (not when a close was refused).
  std::function<void()> onClose;

  QLineEdit* searchField() const { return search_; }
  // Empties the search; shown only while there is one.
  QAction* clearAction() const { return clear_; }
  QListView* grid() const { return grid_; }
  // The filter's segments: all, screenshots, recordings.
  QAbstractButton* filterSegment(int index) const;
  QLabel* summary() const { return summary_; }
  // Below the grid while deleted rows can still come back: what was deleted, and Undo.
  QWidget* undoBar() const { return undoBar_; }
  QLabel* undoText() const { return undoText_; }
  QPushButton* undoButton() const { return undoButton_; }

  // What the window says when a loaded history shows no rows.
  struct EmptyState {
    QString symbol;
    QString title;
    QString message;

    friend bool operator==(const EmptyState&, const EmptyState&) = default;
  };
  // The empty state the window shows now; nothing while it shows the grid (also before
  // the first load, when the grid is simply empty).
  std::optional<EmptyState> emptyState() const;

  // The row actions by the row's kind, for the grid's context menu; deleted when closed.
  QMenu* contextMenu(const HistoryItem& row);

  // "<rows> items · <size of the whole history>".
  static QString summaryText(qsizetype rows, qint64 totalBytes);

  static constexpr int headerPadding = 12;
  static constexpr int searchMaxWidth = 420;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* header();
  QWidget* emptyStateView();
  QWidget* undoRow();
  void showFilter();
  void showSummary();
  void showContent();
  void showUndo();

  HistoryModel& model_;
  QLineEdit* search_ = nullptr;
  QAction* clear_ = nullptr;
  QButtonGroup* filters_ = nullptr;
  QLabel* summary_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QListView* grid_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* emptySymbol_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyMessage_ = nullptr;
  QWidget* undoBar_ = nullptr;
  QLabel* undoText_ = nullptr;
  QPushButton* undoButton_ = nullptr;
};

}  // namespace tovi
