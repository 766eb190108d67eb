#pragma once

#include "ToviKit/History/HistoryItem.h"
#include "ToviKit/History/SQLiteDatabase.h"
#include "ToviKit/Model/RawValue.h"

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

namespace tovi {

// The capture history on disk: the folder "history.sqlite" lives in, with a full-text
// index over each capture's text and application, and the month folders that hold each
// capture's file and thumbnail. Every database operation runs on the store's own worker
// thread, one after another in the order they were asked for; each hands its outcome back
// as a future that the GUI thread can co_await.
//
//   auto store = HistoryStore::open(folder);
//   if (!store) return log(store.error().description());   // go on without a history
//   const auto rows = co_await (*store)->items(query, HistoryStore::Filter::all, 500);
//   if (rows) model.setRows(rows.value());
class HistoryStore {
 public:
  // Which kinds a search lists.
  enum class Filter {
    all,
    // Every kind but recording and gif.
    screenshots,
    // Exactly recording and gif.
    recordings,
  };

  // Why a history could not be opened: the file system's error making its folder, or the
  // database's.
  struct OpenError {
    std::variant<std::error_code, SQLiteError> cause;

    QString description() const;
    // The database file is damaged or no database: it will not open again as it is.
    bool damaged() const;
  };

  // A search as it goes to the database.
  struct SearchStatement {
    QString sql;
    std::vector<SQLiteDatabase::Value> values;

    friend bool operator==(const SearchStatement&, const SearchStatement&) = default;
  };

  // Makes `folder` (with any missing parents), opens or creates "history.sqlite" in it and
  // its tables, and checks that every page of it reads, on the calling thread. The folder
  // is its owner's alone (0700), the database and the files filed in it too (0600): a
  // history found open to others, as earlier versions left it, is closed.
  static Result<std::unique_ptr<HistoryStore>, OpenError> open(const QString& folder);
  // As open(); but a damaged database, or a file that is no database, is first set aside,
  // renamed "history.sqlite.corrupt-<date>" (with "-2", "-3", … when that name is taken:
  // never over an earlier one), and a new one made. `setAside` then holds the path it was
  // given. A database that fails for another reason (a folder without write access) is left
  // as it is.
  static Result<std::unique_ptr<HistoryStore>, OpenError> openRenewing(const QString& folder,
                                                                       const QDateTime& now,
                                                                       std::optional<QString>& setAside);
  // Makes the folder `folder` (the history's, or a month folder in it) open to its owner
  // alone, or closes the one there to others together with the history's own entries in
  // it: the database's files, the month folders and their files. Nothing else in it is
  // touched, nor anything a link leads to.
  static Result<void, std::error_code> makeFolder(const QString& folder);
  // Waits for the operations still queued.
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // The history folder. Any thread.
  const QString& folder() const { return folder_; }
  // The path of `name` (relative to the history folder, such as "2026-12/<id>.png") inside
  // the history folder. Any thread.
  QString url(const QString& name) const;

  // Inserts the row, or replaces the row with its id whole, and indexes its text.
  QFuture<SQLiteResult<void>> add(const HistoryItem& item);
  // Inserts the row and indexes its text unless a row has its id; true when inserted.
  QFuture<SQLiteResult<bool>> addIfAbsent(const HistoryItem& item);
  // Replaces the row's text and its index entry; nothing when there is no such row.
  QFuture<SQLiteResult<void>> setText(const QString& text, const QString& id);
  // Puts `text` (a title) as a first line in front of the row's text, unless the text
  // already holds it; nothing when there is no such row.
  QFuture<SQLiteResult<void>> appendText(const QString& text, const QString& id);
  // Removes the row's files (a file already gone is no failure) and its rows. An unknown
  // id succeeds; a refused row (see item()) loses its rows and no file.
  QFuture<SQLiteResult<void>> deleteItem(const QString& id);
  // Deletes every row created more than `days` × 86400 seconds before `now`; gives how
  // many. The first failure stops it; rows deleted before it stay deleted.
  QFuture<SQLiteResult<qint64>> purge(int days, const QDateTime& now);
  // Deletes every row with its files; the month folders and the database stay.
  QFuture<SQLiteResult<void>> deleteAll();
  // Deletes the rows whose file is gone (their thumbnails too); gives how many.
  QFuture<SQLiteResult<qint64>> dropMissing();
  // The files the rows name, relative to the history folder.
  QFuture<SQLiteResult<QStringList>> fileNames();
  // Rows come from a file another program may have written: a row whose file or
  // thumbnail is not inside the history folder (an absolute path, "..", the folder
  // itself) is refused, by item() and items() as if it were not there, so that nothing
  // outside the folder is ever opened, written or deleted for it.
  QFuture<SQLiteResult<std::optional<HistoryItem>>> item(const QString& id);
  QFuture<SQLiteResult<qint64>> count();
  // The sum of the rows' file sizes; 0 for an empty history.
  QFuture<SQLiteResult<qint64>> totalBytes();
  // The rows that match every word of `text` and the filter, newest first, at most
  // `limit` (at least 1). Words shorter than 3 characters match anywhere in the text or
  // application name as typed (SQLite folds ASCII case only); longer words go through
  // the full-text index (any case).
  QFuture<SQLiteResult<std::vector<HistoryItem>>> items(const QString& text, Filter filter, int limit);

  // `text` with `title` put in front as its first line, as appendText() stores it: the
  // title alone for an empty text, the text as it is when it already holds the title.
  static QString withTitle(const QString& text, const QString& title);
  // The words of a search text: the pieces between white space.
  static QStringList searchTerms(const QString& text);
  // The statement items() runs.
  static SearchStatement searchStatement(const QString& text, Filter filter, int limit);
  // An excerpt of `text` around the first occurrence of the query's first word, found
  // ignoring case and diacritics: up to `before` characters in front of it and `after`
  // behind, line feeds as spaces, with "…" where the text goes on. Nothing when the
  // query has no word or the word does not occur.
  static std::optional<QString> snippet(const QString& text, const QString& query, int before, int after);

 private:
  HistoryStore(QString folder, std::unique_ptr<SQLiteDatabase> db);

  // Runs `work` on the worker thread after everything queued before it.
  template <typename T>
  QFuture<T> enqueue(std::function<T()> work);

  // On the worker thread.
  SQLiteResult<void> addNow(const HistoryItem& item);
  SQLiteResult<void> setTextNow(const QString& text, const QString& id);
  SQLiteResult<void> indexText(const QString& id, const QString& text, const QString& app);
  SQLiteResult<void> deleteNow(const QString& id);
  // Whether `name` leads to a file inside the history folder. Any thread.
  bool inside(const QString& name) const;
  bool owns(const HistoryItem& row) const;
  void removeFile(const QString& name) const;
  SQLiteResult<qint64> deleteEach(const QString& sql, const std::vector<SQLiteDatabase::Value>& values);
  SQLiteResult<std::optional<HistoryItem>> itemNow(const QString& id);
  SQLiteResult<qint64> scalar(const QString& sql);
  static HistoryItem itemFrom(const SQLiteDatabase::Row& row);

  const QString folder_;
  const std::unique_ptr<SQLiteDatabase> db_;
  // One thread that never expires: the connection is used by one thread at a time.
  QThreadPool worker_;
};

template <>
struct RawValues<HistoryStore::Filter> {
  static constexpr std::array<std::pair<HistoryStore::Filter, std::string_view>, 3> table{{
      {HistoryStore::Filter::all, "all"},
      {HistoryStore::Filter::screenshots, "screenshots"},
      {HistoryStore::Filter::recordings, "recordings"},
  }};
};

}  // namespace tovi
