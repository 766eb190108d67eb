#pragma once

#include "ToviKit/History/SQLiteError.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tovi {

// One open SQLite database file in write-ahead-log mode. Statements are run one at a time
// with positional values and are finalized before each call returns; rows are handed to
// the caller's mapping. The connection has no mutex of its own: one thread at a time.
//
//   auto db = SQLiteDatabase::open(path);
//   if (!db) return db.error();
//   (*db)->execute("INSERT INTO t(a, b) VALUES(?, ?)", {QStringLiteral("x"), qint64{2}});
//   auto names = (*db)->query("SELECT a FROM t", {}, [](const SQLiteDatabase::Row& row) {
//     return row.text(0);
//   });
class SQLiteDatabase {
 public:
  // One value for one "?" of a statement: text (bound as its UTF-8 bytes, with their
  // length, so any text goes in whole), integer, real or NULL.
  using Value = std::variant<QString, qint64, double, std::nullptr_t>;

  // The current result row of a statement, read by zero-based column; valid only during
  // the mapping call that receives it.
  class Row {
   public:
    // A NULL column reads as "".
    QString text(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;

   private:
    friend class SQLiteDatabase;
    explicit Row(sqlite3_stmt* statement) : statement_(statement) {}
    sqlite3_stmt* statement_;
  };

  // Opens or creates the file at `path` and switches it to write-ahead logging with
  // normal synchronisation (committed rows survive a crash of the program).
  static SQLiteResult<std::unique_ptr<SQLiteDatabase>> open(const QString& path);
  ~SQLiteDatabase();
  SQLiteDatabase(const SQLiteDatabase&) = delete;
  SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

  // Runs one statement to its end; the rows it yields are dropped.
  SQLiteResult<void> execute(const QString& sql, const std::vector<Value>& values);

  // Runs one statement and maps each of its rows, in order.
  template <typename Map>
  auto query(const QString& sql, const std::vector<Value>& values, Map map)
      -> SQLiteResult<std::vector<std::invoke_result_t<Map&, const Row&>>> {
    std::vector<std::invoke_result_t<Map&, const Row&>> results;
    SQLiteResult<void> done = run(sql, values, [&](const Row& row) { results.push_back(map(row)); });
    if (!done) return done.error();
    return results;
  }

 private:
  explicit SQLiteDatabase(sqlite3* handle) : handle_(handle) {}
  SQLiteResult<void> run(const QString& sql, const std::vector<Value>& values,
                         const std::function<void(const Row&)>& onRow);
  QString lastMessage() const;

  sqlite3* handle_;
};

}  // namespace tovi
