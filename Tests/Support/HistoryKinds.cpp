/*
 * Lists the kind of each captures row in whatever order SQLite returns them; a failed open or
 * prepare gives an empty list.
 */
#include "Support/HistoryKinds.h"

#include <QFile>

#include <sqlite3.h>

namespace tovi::test {

QStringList historyKinds(const QString& database) {
  QStringList kinds;
  if (!QFile::exists(database)) return kinds;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT kind FROM captures", -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW)
        kinds << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
  }
  // A failed open usually still hands back a handle, so this runs on both paths; closing null does
  // nothing.
  sqlite3_close(db);
  return kinds;
}

}  // namespace tovi::test
