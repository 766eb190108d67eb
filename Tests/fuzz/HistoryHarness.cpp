#include "Harnesses.h"

#include "ToviKit/History/HistoryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace tovi::fuzz {

namespace {

// Files beside the history folder that rows may name ("../outside.png"): never opened
// for writing, never deleted.
const QStringList kOutside = {QStringLiteral("outside.png"), QStringLiteral("outside.mp4")};

// The other program may change the database in any way but reach beyond it.
int onlyThisDatabase(void*, int action, const char*, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    // A trigger runs the other program's SQL inside the history's own statements.
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
      return SQLITE_DENY;
    default:
      return SQLITE_OK;
  }
}

// Stops the other program's SQL after a bounded amount of work (a recursive query).
int tooLong(void* steps) { return ++*static_cast<int*>(steps) > 10000; }

// Runs `sql` on the database as another program would; its errors are its own.
void runAsAnotherProgram(const QString& database, const QByteArray& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    sqlite3_set_authorizer(db, &onlyThisDatabase, nullptr);
    int steps = 0;
    sqlite3_progress_handler(db, 100, &tooLong, &steps);
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}

bool inside(const HistoryStore& store, const QString& name) {
  return QDir::cleanPath(store.url(name)).startsWith(QDir::cleanPath(store.folder()) + QLatin1Char('/'));
}

template <typename T>
T awaited(QFuture<T> future) {
  future.waitForFinished();
  return future.result();
}

}  // namespace

void history(QByteArrayView bytes) {
  static const QTemporaryDir scratch;
  const QDir root(scratch.path());
  const QString folder = root.filePath(QStringLiteral("History"));
  QDir(folder).removeRecursively();
  for (const QString& name : kOutside) {
    QFile file(root.filePath(name));
    if (!file.exists() && !file.open(QIODevice::WriteOnly)) qFatal("the history scratch cannot be written");
  }
  // The history's own tables first, as the program left them.
  if (!HistoryStore::open(folder)) return;
  runAsAnotherProgram(QDir(folder).filePath(QStringLiteral("history.sqlite")), bytes.toByteArray());

  auto opened = HistoryStore::open(folder);
  if (!opened) return;
  HistoryStore& store = *opened.value();
  (void)awaited(store.count());
  (void)awaited(store.totalBytes());
  for (const HistoryStore::Filter filter :
       {HistoryStore::Filter::all, HistoryStore::Filter::screenshots, HistoryStore::Filter::recordings}) {
    for (const QString& search : {QString(), QStringLiteral("a"), QStringLiteral("text")}) {
      const auto rows = awaited(store.items(search, filter, 50));
      if (!rows) continue;
      for (const HistoryItem& row : rows.value()) {
        require(inside(store, row.fileName) && inside(store, row.thumbnailName),
                "a row the history hands out names files inside the history");
        (void)HistoryStore::snippet(row.text, search, 20, 40);
        (void)awaited(store.item(row.id));
      }
    }
  }
  (void)awaited(store.purge(30, QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)));
  (void)awaited(store.deleteAll());
  for (const QString& name : kOutside) {
    require(QFile::exists(root.filePath(name)), "nothing outside the history is deleted");
  }
}

}  // namespace tovi::fuzz
