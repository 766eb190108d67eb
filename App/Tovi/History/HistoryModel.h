#pragma once

#include "ToviKit/History/HistoryItem.h"
#include "ToviKit/History/HistoryStore.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QWidget;

namespace tovi {

class CaptureActions;
class CaptureItem;
class HistoryController;
class Notifier;
class RecordingResults;

// The state of the history window: the search text and filter, the rows they find (newest
// first, at most rowLimit), the size of the whole history, and what the window does with a
// row. Typing reloads once per pause of debounce on the current clock; a change of the
// history does too. The observed fields say when they change, and only then. Main thread
// only.
//
//   HistoryModel model(history, services, actions, notifier);
//   model.reload();
//   model.setQuery("invoice");   // the rows follow 90 ms after the last keystroke
class HistoryModel : public QObject {
  Q_OBJECT

 public:
  using Item = std::shared_ptr<CaptureItem>;

  // What the row actions use beyond the history, the capture actions and the recording
  // results; the composition root binds the application's own.
  struct Services {
    // Replaces the clipboard with plain text; false when the clipboard did not take it.
    std::function<bool(const QString& text)> setClipboardText;
    // Shows a file selected in the file manager.
    std::function<void(const QString& path)> reveal;
  };

  // Over `history` (its store and its rows' captures), following its changes while it
  // lives. No reload runs until one is asked for. The rows are copied, edited, pinned and
  // saved through Save As with `actions`, recordings opened through `recordings`; the row
  // actions tell `notifier` how they went.
  HistoryModel(HistoryController* history, Services services, CaptureActions& actions,
               RecordingResults& recordings, Notifier& notifier, QObject* parent = nullptr);
  ~HistoryModel() override;

  const QString& query() const { return query_; }
  // Every assignment, the same text too, reloads after a pause of debounce.
  void setQuery(const QString& query);
  HistoryStore::Filter filter() const { return filter_; }
  // Every assignment, the same filter too, reloads at once.
  void setFilter(HistoryStore::Filter filter);
  const std::vector<HistoryItem>& items() const { return items_; }
  // The file size of the whole history, not only of the rows shown.
  qint64 totalBytes() const { return totalBytes_; }
  // Whether a reload has applied its rows; never false again after that. A history
  // without a store never loads.
  bool loaded() const { return loaded_; }

  // Asks the store for the rows of the current query and filter, and the total; applies
  // them when they come back. Reloads are not serialised: the last to come back wins.
  void reload();

  // The row's thumbnail, read from its file once and kept until a change of the history
  // writes the file again; a null image (nothing kept) when the file cannot be read or
  // there is no store.
  QImage thumbnail(const HistoryItem& row);

  // The row actions. Each returns at once; those that need the row's capture read it off
  // the GUI thread first (their tasks end once it is handed on), and say so in a toast when
  // its file is missing or damaged.
  // Deletes the row and its files once undoTime has passed with no undo (or when the model
  // goes, with its window): the row leaves items() at once and waits in deleted(); the
  // total follows with the reload the deletion brings.
  void deleteItem(const HistoryItem& row);
  // The rows deleted within undoTime of the last deletion, still on disk, oldest first.
  const std::vector<HistoryItem>& deleted() const { return deleted_; }
  // Brings every row of deleted() back, nothing of them lost.
  void undoDelete();
  // Deletes the rows of deleted() from the history now, as the undo time's end does.
  void finishDeletions();
  QCoro::Task<> copy(HistoryItem row);
  // Copies the row's text, or says there is none.
  void copyText(const HistoryItem& row);
  // Shows the row's file in the file manager.
  void reveal(const HistoryItem& row);
  // The result window for a recording, the editor for a still.
  QCoro::Task<> open(HistoryItem row);
  // Save As as a sheet on `window`.
  QCoro::Task<> saveAs(HistoryItem row, QWidget* window);
  // Pins a still; a recording does nothing.
  QCoro::Task<> pin(HistoryItem row);

  static constexpr int rowLimit = 500;
  static constexpr std::chrono::milliseconds debounce{90};
  // How long a deletion can be undone, from the last one, on the current clock.
  static constexpr std::chrono::seconds undoTime{8};

 signals:
  void queryChanged();
  void filterChanged();
  void itemsChanged();
  void totalBytesChanged();
  void loadedChanged();
  void deletedChanged();
  // A reload has asked the store for the rows of `query` and `filter`.
  void searched(const QString& query, HistoryStore::Filter filter);

 private:
  struct Thumbnail {
    QImage image;
    QString path;
    // The file's modification time when it was read.
    std::filesystem::file_time_type modified;
  };

  static QCoro::Task<> fetch(QPointer<HistoryModel> self, HistoryStore* store, QString query,
                             HistoryStore::Filter filter, bool recheckThumbnails);
  void scheduleReload();
  void historyChanged();
  // Rows and total as a reload brought them.
  void apply(std::vector<HistoryItem> rows, qint64 total, bool recheckThumbnails);
  // Forgets the thumbnails whose files were written again (or are gone) since they were read;
  // whether it forgot any.
  bool dropRewrittenThumbnails();
  HistoryStore* store() const;
  // The row's capture, reopened with its picture decoded off the GUI thread; none
  // without a store, when its file cannot be read (which a toast says), when its picture is
  // over the readers' bound (which a toast says), or when the model went meanwhile.
  QCoro::Task<Item> captureItem(HistoryItem row);

  QPointer<HistoryController> history_;
  Services services_;
  CaptureActions& actions_;
  RecordingResults& recordings_;
  Notifier& notifier_;
  QString query_;
  HistoryStore::Filter filter_ = HistoryStore::Filter::all;
  std::vector<HistoryItem> items_;
  qint64 totalBytes_ = 0;
  bool loaded_ = false;
  // Stops the waiting debounced reload.
  std::optional<std::stop_source> pending_;
  std::vector<HistoryItem> deleted_;
  // Stops the wait for the undo time to pass.
  std::optional<std::stop_source> undoWait_;
  // The history changed since the last reload began: the next one to apply its rows looks
  // at the kept thumbnails' files again.
  bool changedSinceReload_ = false;
  QHash<QString, Thumbnail> thumbnails_;
};

}  // namespace tovi
