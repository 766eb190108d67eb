#include "ToviKit/History/SQLiteDatabase.h"

#include <QFile>

#include <sqlite3.h>

namespace tovi {

namespace {

// Finalizes a prepared statement however its run ends.
struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

void bind(sqlite3_stmt* statement, int position, const SQLiteDatabase::Value& value) {
  // Binding results are not checked: a failed bind shows up as the step's error.
  if (const auto* text = std::get_if<QString>(&value)) {
    const QByteArray utf8 = text->toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes now, since utf8 is gone before the statement is
    // stepped.
    sqlite3_bind_text(statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
  } else if (const auto* integer = std::get_if<qint64>(&value)) {
    sqlite3_bind_int64(statement, position, *integer);
  } else if (const auto* real = std::get_if<double>(&value)) {
    sqlite3_bind_double(statement, position, *real);
  } else {
    sqlite3_bind_null(statement, position);
  }
}

// The codes of a file that is no database or is damaged (extended codes included).
bool isDamage(int code) {
  // An extended code keeps its primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xff gives 11, SQLITE_CORRUPT.
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

QString SQLiteDatabase::Row::text(int column) const {
  // The text must be asked for before its length: this call may convert the column to UTF-8, and
  // sqlite3_column_bytes then counts the converted bytes.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (!bytes) return {};
  return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
}

qint64 SQLiteDatabase::Row::integer(int column) const { return sqlite3_column_int64(statement_, column); }

double SQLiteDatabase::Row::real(int column) const { return sqlite3_column_double(statement_, column); }

SQLiteResult<std::unique_ptr<SQLiteDatabase>> SQLiteDatabase::open(const QString& path) {
  sqlite3* handle = nullptr;
  const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK || !handle) {
    const QString message = handle && code != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(handle))
                                                        : QStringLiteral("cannot open");
    // SQLite usually hands out a handle even when opening fails, so it must be closed here, after
    // its message was copied; closing null does nothing.
    sqlite3_close(handle);
    return SQLiteError{SQLiteError::Kind::open, {}, message, isDamage(code)};
  }
  std::unique_ptr<SQLiteDatabase> database(new SQLiteDatabase(handle));
  for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
    if (auto done = database->execute(QString::fromLatin1(pragma), {}); !done) return done.error();
  }
  return database;
}

SQLiteDatabase::~SQLiteDatabase() { sqlite3_close(handle_); }

SQLiteResult<void> SQLiteDatabase::execute(const QString& sql, const std::vector<Value>& values) {
  return run(sql, values, {});
}

SQLiteResult<void> SQLiteDatabase::run(const QString& sql, const std::vector<Value>& values,
                                       const std::function<void(const Row&)>& onRow) {
  sqlite3_stmt* prepared = nullptr;
  const QByteArray text = sql.toUtf8();
  const int code = sqlite3_prepare_v2(handle_, text.constData(), int(text.size()), &prepared, nullptr);
  Statement statement(prepared);
  if (code != SQLITE_OK || !statement)
    return SQLiteError{SQLiteError::Kind::prepare, sql, lastMessage(), isDamage(code)};

  // SQLite counts positions from 1, the vector from 0.
  for (std::size_t i = 0; i < values.size(); ++i) bind(statement.get(), int(i + 1), values[i]);

  const Row row(statement.get());
  int step = sqlite3_step(statement.get());
  for (; step == SQLITE_ROW; step = sqlite3_step(statement.get())) {
    if (onRow) onRow(row);
  }
  if (step != SQLITE_DONE) return SQLiteError{SQLiteError::Kind::step, {}, lastMessage(), isDamage(step)};
  return {};
}

QString SQLiteDatabase::lastMessage() const { return QString::fromUtf8(sqlite3_errmsg(handle_)); }

}  // namespace tovi
