/*
 * These tests drive a HistoryStore on a temporary folder and then check it from three sides:
 * through its own queries, through a second database connection, and through the files on disk.
 * The fixture opens a new store for each of its tests, while tests of opening, permissions and
 * crashes make their own folders. Store operations return futures, which the helpers block on, so
 * a change is complete before the next check reads it. The ordering and coroutine tests leave
 * futures unawaited on purpose, relying on the store to run requests in the order they were made.
 * Statement building, term splitting and snippets are static functions and are tested without a
 * database.
 */
#include "ToviKit/History/HistoryStore.h"

#include "Support/ChildRun.h"
#include "Support/EventBound.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tovi {
namespace {

using Filter = HistoryStore::Filter;
using Row = SQLiteDatabase::Row;

// Blocks the calling thread until the result is there. No event loop turns meanwhile, so an
// operation that needed this thread's loop to finish would hang here.
template <typename T>
T wait(QFuture<T> future) {
  return future.result();
}

// A fixed instant, so that ages and cutoffs come out exact to the millisecond. It falls in the
// month that makeItem's folder is named after.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1'765'000'000'000, Qt::UTC);

// Builds the values of a row only; no file is written. A test that needs the picture or thumbnail
// on disk has to touch it. The month folder is the same whatever `created` says.
HistoryItem makeItem(const QString& id, QDateTime created, CaptureKind kind = CaptureKind::area,
                     const QString& text = {}, const QString& app = {}) {
  // The extension matters to deletion: a GIF "G" is G.gif, and its source video is looked for as
  // G.mp4 beside it.
  const QString extension = kind == CaptureKind::gif         ? QStringLiteral(".gif")
                            : kind == CaptureKind::recording ? QStringLiteral(".mp4")
                                                             : QStringLiteral(".png");
  // The values are positional, in the order of HistoryItem's fields. The application comes before
  // the text here although the parameters take the text first; both are QString, so a swap would
  // still compile.
  return {id,
          created,
          kind,
          QStringLiteral("2025-12/") + id + extension,
          QStringLiteral("2025-12/") + id + QStringLiteral("-thumb.jpg"),
          1440,
          900,
          2.0,
          app,
          text,
          4096,
          isVideo(kind) ? 3.5 : 0.0};
}

// Makes the parent folders too, with modes that follow the current umask, which the permission
// tests depend on. A failed ASSERT leaves this helper alone, not the test that called it.
void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write("data");
}

class HistoryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Neither of the two levels exists yet, so opening has to create both. Their parent also gives
    // the tests a place just outside the history for files that must survive.
    folder_ = dir_.filePath(QStringLiteral("Pictavo/History"));
    auto opened = HistoryStore::open(folder_);
    ASSERT_TRUE(opened) << opened.error().description().toStdString();
    store_ = std::move(opened).value();
  }

  // A second connection to the same file, for looking behind the store.
  std::unique_ptr<SQLiteDatabase> peek() {
    auto db = SQLiteDatabase::open(store_->url(QStringLiteral("history.sqlite")));
    EXPECT_TRUE(db);
    return db ? std::move(db).value() : nullptr;
  }

  // Returns the first column of each row as text, in query order. A failed query is recorded as a
  // test failure and gives an empty list.
  QStringList column(const QString& sql, const std::vector<SQLiteDatabase::Value>& values = {}) {
    // The temporary connection lives to the end of this statement, so it is closed again before
    // the test goes on with the store.
    const auto rows = peek()->query(sql, values, [](const Row& r) { return r.text(0); });
    EXPECT_TRUE(rows) << rows.error().description().toStdString();
    return rows ? QStringList(rows.value().begin(), rows.value().end()) : QStringList();
  }

  // Waits for the row to be stored, so a check that follows sees it.
  void add(const HistoryItem& item) {
    const auto added = wait(store_->add(item));
    ASSERT_TRUE(added) << added.error().description().toStdString();
  }

  // Keeps the order in which the store returned the rows, so comparing with a list checks the
  // sorting as well as the matches. The default limit is far above the number of rows the callers
  // add.
  QStringList ids(const QString& text, Filter filter = Filter::all, int limit = 500) {
    const auto rows = wait(store_->items(text, filter, limit));
    EXPECT_TRUE(rows) << rows.error().description().toStdString();
    QStringList found;
    if (rows) {
      for (const HistoryItem& item : rows.value()) found << item.id;
    }
    return found;
  }

  // Empty both for an unknown id and for a failed read, but only the failed read is recorded as a
  // test failure.
  std::optional<HistoryItem> item(const QString& id) {
    const auto found = wait(store_->item(id));
    EXPECT_TRUE(found) << found.error().description().toStdString();
    return found ? found.value() : std::nullopt;
  }

  // Members are destroyed in reverse order: the store closes its database before the directory
  // beneath it is removed. Keep the directory declared first.
  QTemporaryDir dir_;
  QString folder_;
  std::unique_ptr<HistoryStore> store_;
};

TEST_F(HistoryStoreTest, CreatesTheFolderAndTheExactSchema) {
  EXPECT_TRUE(QFileInfo(folder_ + QStringLiteral("/history.sqlite")).isFile());
  EXPECT_EQ(store_->folder(), folder_);
  EXPECT_EQ(store_->url(QStringLiteral("2025-12/A.png")), folder_ + QStringLiteral("/2025-12/A.png"));

  // Flattens each column to "name type notnull default key". COALESCE is needed because joining a
  // NULL default would make the whole string NULL; `notnull` is quoted because it is also an
  // SQLite keyword. So "scale REAL 1 2 0" is a required REAL with default 2 that is not part of
  // the key.
  const QStringList columns = column(QStringLiteral(
      "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || COALESCE(dflt_value, '-') || ' ' || pk "
      "FROM pragma_table_info('captures') ORDER BY cid"));
  EXPECT_EQ(columns, (QStringList{"id TEXT 0 - 1", "created REAL 1 - 0", "kind TEXT 1 - 0", "file TEXT 1 - 0",
                                  "thumb TEXT 1 - 0", "width INTEGER 1 - 0", "height INTEGER 1 - 0",
                                  "scale REAL 1 2 0", "app TEXT 1 '' 0", "text TEXT 1 '' 0",
                                  "bytes INTEGER 1 0 0", "duration REAL 1 0 0"}));
  // SQLite keeps the text of the statements that made the objects, so even a changed space or line
  // break in the schema fails here. Ordering by name puts the table first, then its index, then
  // the full-text table.
  EXPECT_EQ(
      column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name IN ('captures', 'captures_created', "
                            "'captures_text') ORDER BY name")),
      (QStringList{"CREATE TABLE captures(\n"
                   "  id TEXT PRIMARY KEY, created REAL NOT NULL, kind TEXT NOT NULL, file TEXT NOT NULL, "
                   "thumb TEXT NOT NULL,\n"
                   "  width INTEGER NOT NULL, height INTEGER NOT NULL, scale REAL NOT NULL DEFAULT 2, app "
                   "TEXT NOT NULL DEFAULT '',\n"
                   "  text TEXT NOT NULL DEFAULT '', bytes INTEGER NOT NULL DEFAULT 0, duration REAL NOT "
                   "NULL DEFAULT 0)",
                   "CREATE INDEX captures_created ON captures(created)",
                   "CREATE VIRTUAL TABLE captures_text USING fts5(id UNINDEXED, body, tokenize='trigram')"}));

  // Opening an existing history keeps its rows.
  add(makeItem(QStringLiteral("A"), kNow));
  // The first store is closed before the second opens, so the row counted below has to come from
  // the file.
  store_.reset();
  auto again = HistoryStore::open(folder_);
  ASSERT_TRUE(again);
  EXPECT_EQ(wait(again.value()->count()).value(), 1);
}

// The permission bits of `path` itself.
mode_t modeOf(const QString& path) {
  // lstat does not follow a link, and the mask drops the file type bits. A path that does not
  // exist gives 0, which matches none of the modes expected below.
  struct stat info;
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The text read off every capture is in the database: only its owner can read the history,
// whatever the umask, the database's log files included.
TEST(HistoryStoreOpen, TheHistoryIsItsOwnersAlone) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("Pictavo/History"));
  // With a umask of 0 the system removes no bits, so a file made with default permissions would
  // show up as open to everyone. The umask belongs to the whole process and is put back before the
  // first assertion can leave the test.
  const mode_t umask = ::umask(0);
  auto opened = HistoryStore::open(folder);
  ::umask(umask);
  ASSERT_TRUE(opened) << opened.error().description().toStdString();
  // Writing a row while the store stays open keeps the -wal and -shm files on disk; closing the
  // last connection would remove them before their modes are read.
  ASSERT_TRUE(wait(opened.value()->add(makeItem(QStringLiteral("A"), kNow))));
  // The row above brought no picture file with it, so the month folder is made explicitly to have
  // its mode checked.
  ASSERT_TRUE(HistoryStore::makeFolder(opened.value()->url(QStringLiteral("2025-12"))));
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(folder + QStringLiteral("/2025-12")), 0700u);
  for (const char* file : {"history.sqlite", "history.sqlite-wal", "history.sqlite-shm"})
    EXPECT_EQ(modeOf(folder + QLatin1Char('/') + QLatin1String(file)), 0600u) << file;
}

// A history an earlier version left open to others is closed when it is opened: the
// database, its log files, the month folders and what is filed in them. A folder of the
// user's kept inside it (a save folder) and what a link leads to stay as they were.
TEST(HistoryStoreOpen, AHistoryFoundOpenToOthersIsClosedAndNothingElse) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("History"));
  const QString outside = dir.filePath(QStringLiteral("Elsewhere"));
  // Masking with 022 turns the usual 0777 for folders into 0755 and 0666 for files into 0644.
  const mode_t umask = ::umask(022);
  {
    // As earlier versions made it: the folders 0755, the files 0644.
    QDir().mkpath(folder);
    // SQLite takes an empty file for a new database, so the open below can succeed on these while
    // their modes start out too wide.
    for (const char* name : {"history.sqlite", "history.sqlite-wal"}) {
      QFile empty(folder + QLatin1Char('/') + QLatin1String(name));
      ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    // Two files in a month folder, which must be closed, and one in a folder with another kind of
    // name, which must not be touched.
    for (const char* name : {"2025-12/A.png", "2025-12/A-thumb.jpg", "Screenshots/Shot.png"})
      touch(folder + QLatin1Char('/') + QLatin1String(name));
    touch(outside + QStringLiteral("/Mine.png"));
    // A link inside the history leading out of it. Changing modes through it would alter the
    // folder outside, which the table below expects still at 0755.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/Link")));
  }
  auto opened = HistoryStore::open(folder);
  ::umask(umask);
  ASSERT_TRUE(opened) << opened.error().description().toStdString();

  // Names are appended to the history folder: the empty one is the folder itself, and
  // "/../Elsewhere" reaches its sibling directly instead of through the link. The store is still
  // open while these are read, so its log file is there to check.
  const struct {
    const char* name;
    mode_t mode;
  } expected[] = {
      {"", 0700},
      {"/history.sqlite", 0600},
      {"/history.sqlite-wal", 0600},
      {"/2025-12", 0700},
      {"/2025-12/A.png", 0600},
      {"/2025-12/A-thumb.jpg", 0600},
      {"/Screenshots", 0755},
      {"/Screenshots/Shot.png", 0644},
      {"/../Elsewhere", 0755},
      {"/../Elsewhere/Mine.png", 0644},
  };
  for (const auto& e : expected)
    EXPECT_EQ(modeOf(folder + QLatin1String(e.name)), e.mode) << std::oct << e.name;
}

// The two failures carry different causes: a system error code when the folder cannot be made, and
// the database library's message when the file cannot be read.
TEST(HistoryStoreOpen, FailsWhenTheFolderCannotBeMadeOrTheFileIsNoDatabase) {
  QTemporaryDir dir;
  // A regular file used as a parent folder makes creating anything below it fail with "not a
  // directory".
  const QString blocker = dir.filePath(QStringLiteral("file"));
  touch(blocker);
  const auto inFile = HistoryStore::open(blocker + QStringLiteral("/History"));
  ASSERT_FALSE(inFile);
  ASSERT_TRUE(std::holds_alternative<std::error_code>(inFile.error().cause));
  EXPECT_EQ(std::get<std::error_code>(inFile.error().cause), std::errc::not_a_directory);

  const QString folder = dir.filePath(QStringLiteral("History"));
  QDir().mkpath(folder);
  QFile file(folder + QStringLiteral("/history.sqlite"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Unlike an empty file, which would be accepted as a new database, these bytes lack the header
  // SQLite requires.
  file.write(QByteArray(8192, '\x5a'));
  // Closing flushes the bytes to disk before the store opens the file.
  file.close();
  const auto notDatabase = HistoryStore::open(folder);
  ASSERT_FALSE(notDatabase);
  // The description names the step, the statement and then the library's message. It also pins
  // that switching to the write-ahead log is where opening meets the unreadable file.
  EXPECT_EQ(notDatabase.error().description(), "prepare PRAGMA journal_mode=WAL: file is not a database");
}

TEST(HistoryStoreOpen, ATruncatedDatabaseFailsWithTheLibrarysMessageAndNeverCrashes) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("History"));
  {
    auto store = HistoryStore::open(folder);
    ASSERT_TRUE(store);
    // 18 characters repeated 30 times make 540 per row, or 162,000 over 300 rows, besides the
    // index. The database thus spans many pages and each cut removes something real.
    const QString text = QString(QStringLiteral("words on a screen ")).repeated(30);
    for (int i = 0; i < 300; ++i) {
      ASSERT_TRUE(
          wait(store.value()->add(makeItem(QString::number(i), kNow.addSecs(i), CaptureKind::area, text))));
    }
  }  // Closing the last connection folds the log into the file.
  const QString path = folder + QStringLiteral("/history.sqlite");
  // With the log gone, everything is in the main file. A log left behind could supply pages that
  // the cuts are meant to take away.
  ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
  // Measured once, before the cuts. Each kept length is smaller than the one before, so resizing
  // only ever shortens the file; SQLite's header is 100 bytes, which is why 60 cuts into it.
  const qint64 size = QFileInfo(path).size();
  // Without its last page, cut in half, or shorter than its header.
  for (const qint64 kept : {size - 4096, size / 2, qint64{60}}) {
    SCOPED_TRACE(kept);
    ASSERT_TRUE(QFile::resize(path, kept));
    // Collects the error from whichever step meets the damage, opening or reading. The store goes
    // out of scope at the end of each round, so the file is closed before the next cut.
    std::optional<SQLiteError> error;
    auto store = HistoryStore::open(folder);
    if (!store) {
      ASSERT_TRUE(std::holds_alternative<SQLiteError>(store.error().cause));
      error = std::get<SQLiteError>(store.error().cause);
    } else {
      // Opening may succeed on what is left; reading what is missing fails.
      for (const QString& text : {QString(), QStringLiteral("screen")}) {
        // Empty text reads the captures table alone, while "screen" is long enough to go through
        // the full-text index, so damage in either is reached. The limit is above the 300 rows, so
        // it does not end the reading early.
        const auto rows = wait(store.value()->items(text, Filter::all, 500));
        if (!rows) error = rows.error();
      }
    }
    ASSERT_TRUE(error);
    EXPECT_THAT(error->message.toStdString(),
                ::testing::AnyOf("database disk image is malformed", "file is not a database"));
  }
}

TEST_F(HistoryStoreTest, AddStoresEveryFieldAndReplacesARowWhole) {
  // The values differ from the column defaults and from one another, so a dropped or swapped field
  // shows. The 123 milliseconds must survive storage as a REAL, and the quotes, line feed and
  // percent sign must come back unchanged.
  HistoryItem first{QStringLiteral("6F1C2A"),
                    kNow.addMSecs(123),
                    CaptureKind::gif,
                    QStringLiteral("2025-12/6F1C2A.gif"),
                    QStringLiteral("2025-12/6F1C2A-thumb.jpg"),
                    800,
                    600,
                    1.5,
                    QStringLiteral("Browser"),
                    QStringLiteral("Title\nline \"two\" 100%"),
                    123456789,
                    7.25};
  add(first);
  EXPECT_EQ(item(first.id), first);
  EXPECT_EQ(item(QStringLiteral("nobody")), std::nullopt);

  // The same id with other values and an empty application: anything left of the first row would
  // make the comparison fail.
  HistoryItem second = makeItem(first.id, kNow, CaptureKind::window, QStringLiteral("replaced"), QString());
  add(second);
  EXPECT_EQ(item(first.id), second);
  EXPECT_EQ(wait(store_->count()).value(), 1);
  // One full-text row, rewritten: text, a line feed, the application (also when empty).
  EXPECT_EQ(column(QStringLiteral("SELECT body FROM captures_text")), QStringList{"replaced\n"});
}

TEST_F(HistoryStoreTest, AKindThatNamesNoKindReadsAsArea) {
  // Starts as a recording, so reading area afterwards can only come from the fallback for an
  // unknown kind.
  add(makeItem(QStringLiteral("A"), kNow, CaptureKind::recording));
  ASSERT_TRUE(peek()->execute(QStringLiteral("UPDATE captures SET kind = 'hologram'"), {}));
  EXPECT_EQ(item(QStringLiteral("A"))->kind, CaptureKind::area);
}

TEST_F(HistoryStoreTest, TotalsOfAnEmptyHistoryAreZero) {
  EXPECT_EQ(wait(store_->count()).value(), 0);
  // A SUM over no rows is NULL in SQL; callers must still get the number 0.
  EXPECT_EQ(wait(store_->totalBytes()).value(), 0);
  add(makeItem(QStringLiteral("A"), kNow));
  add(makeItem(QStringLiteral("B"), kNow));
  EXPECT_EQ(wait(store_->count()).value(), 2);
  // Two rows of 4096 bytes each. The total comes from the rows, since neither item has a file on
  // disk.
  EXPECT_EQ(wait(store_->totalBytes()).value(), 8192);
}

TEST(HistoryStoreSearch, SplitsTermsAtAnyWhiteSpace) {
  // Covers a tab, a line feed, the ideographic space and the no-break space. Runs of spaces and
  // those at either end must not yield empty terms.
  EXPECT_EQ(HistoryStore::searchTerms(QStringLiteral("  one\ttwo\nthree\u3000four\u00a0five  ")),
            (QStringList{"one", "two", "three", "four", "five"}));
  // No terms means no condition at all, so a search for blanks lists everything.
  EXPECT_TRUE(HistoryStore::searchTerms(QStringLiteral(" \t\r\n")).isEmpty());
}

// The trigram index cannot match fewer than three characters, so shorter terms use LIKE on two
// columns and bind their pattern twice, while longer ones use MATCH and bind once. Lengths count
// visible characters: two letters with combining accents are four code units but two characters,
// so LIKE; a family emoji followed by "ab" is three, so MATCH.
TEST(HistoryStoreSearch, BuildsLikeForShortTermsAndFullTextForLongOnes) {
  const QString select = QStringLiteral(
      "SELECT id, created, kind, file, thumb, width, height, scale, app, text, bytes, duration FROM "
      "captures");
  // LIKE has no escape character by default; this clause is what lets the backslashes in the bound
  // patterns make percent and underscore literal.
  const QString like = QStringLiteral("(text LIKE ? ESCAPE '\\' OR app LIKE ? ESCAPE '\\')");
  const QString match = QStringLiteral("id IN (SELECT id FROM captures_text WHERE captures_text MATCH ?)");
  struct Case {
    const char* name;
    QString text;
    Filter filter;
    int limit;
    HistoryStore::SearchStatement expected;
  };
  // Conditions and values follow the order of the terms, after the filter, so each placeholder
  // meets its own value. Backslashes must be escaped before the wildcards: \% becomes \\% and then
  // \\\%. The other way round it would end as \\\\%, leaving the percent sign a wildcard. Quotes
  // are doubled because the term is sent as a quoted full-text phrase.
  const std::vector<Case> cases{
      {"nothing", " ", Filter::all, 500, {select + " ORDER BY created DESC LIMIT 500", {}}},
      {"two short terms",
       "a b",
       Filter::all,
       500,
       {select + " WHERE " + like + " AND " + like + " ORDER BY created DESC LIMIT 500",
        {QString("%a%"), QString("%a%"), QString("%b%"), QString("%b%")}}},
      {"short then long after the filter",
       "ab cde",
       Filter::screenshots,
       500,
       {select + " WHERE kind NOT IN ('recording', 'gif') AND " + like + " AND " + match +
            " ORDER BY created DESC LIMIT 500",
        {QString("%ab%"), QString("%ab%"), QString("\"cde\"")}}},
      {"recordings only",
       "",
       Filter::recordings,
       20,
       {select + " WHERE kind IN ('recording', 'gif') ORDER BY created DESC LIMIT 20", {}}},
      {"percent escaped",
       "%",
       Filter::all,
       1,
       {select + " WHERE " + like + " ORDER BY created DESC LIMIT 1", {QString("%\\%%"), QString("%\\%%")}}},
      {"underscore escaped",
       "a_",
       Filter::all,
       1,
       {select + " WHERE " + like + " ORDER BY created DESC LIMIT 1",
        {QString("%a\\_%"), QString("%a\\_%")}}},
      {"backslash escaped first",
       "\\%",
       Filter::all,
       1,
       {select + " WHERE " + like + " ORDER BY created DESC LIMIT 1",
        {QString("%\\\\\\%%"), QString("%\\\\\\%%")}}},
      {"quote doubled in a phrase",
       "say\"hi",
       Filter::all,
       1,
       {select + " WHERE " + match + " ORDER BY created DESC LIMIT 1", {QString("\"say\"\"hi\"")}}},
      {"limit 0 counts as 1", "", Filter::all, 0, {select + " ORDER BY created DESC LIMIT 1", {}}},
      {"limit -5 counts as 1", "", Filter::all, -5, {select + " ORDER BY created DESC LIMIT 1", {}}},
      // Characters are counted as the reader sees them, not in code units.
      {"two decomposed characters are short",
       "e\u0301e\u0301",
       Filter::all,
       1,
       {select + " WHERE " + like + " ORDER BY created DESC LIMIT 1",
        {QString("%e\u0301e\u0301%"), QString("%e\u0301e\u0301%")}}},
      {"emoji and two letters are three",
       "👩‍👩‍👧ab",
       Filter::all,
       1,
       {select + " WHERE " + match + " ORDER BY created DESC LIMIT 1",
        {QString("\"👩‍👩‍👧ab\"")}}},
  };
  for (const Case& c : cases) {
    const auto statement = HistoryStore::searchStatement(c.text, c.filter, c.limit);
    EXPECT_EQ(statement.sql, c.expected.sql) << c.name;
    EXPECT_TRUE(statement.values == c.expected.values) << c.name;
  }
}

TEST_F(HistoryStoreTest, FindsRowsByEveryWordInTextOrApplicationNewestFirst) {
  // Each row is younger than the one before, so newest first reads quote, new, mid, old, the
  // reverse of the order of insertion.
  add(makeItem(QStringLiteral("old"), kNow.addSecs(-300), CaptureKind::area,
               QStringLiteral("Invoice 2025 total"), QStringLiteral("Mail")));
  add(makeItem(QStringLiteral("mid"), kNow.addSecs(-200), CaptureKind::recording,
               QStringLiteral("invoice draft"), QStringLiteral("Editor")));
  add(makeItem(QStringLiteral("new"), kNow.addSecs(-100), CaptureKind::gif, QStringLiteral("100% done_now"),
               QStringLiteral("Terminal")));
  add(makeItem(QStringLiteral("quote"), kNow.addSecs(-50), CaptureKind::text,
               QStringLiteral("he said \"hi there\""), QString()));
  struct Case {
    const char* name;
    QString text;
    Filter filter;
    int limit;
    QStringList expected;
  };
  // In "20 invoice" the short term finds "2025" by LIKE and the long one uses the index; "mid" has
  // the word but not the digits, so only "old" is left. As wildcards, "%" would match every row,
  // and "e_" would also match "invoice draft"; taken literally, both find just "100% done_now".
  const std::vector<Case> cases{
      {"everything newest first", "", Filter::all, 500, {"quote", "new", "mid", "old"}},
      {"limit 0 gives one row", "", Filter::all, 0, {"quote"}},
      {"long term in any case", "INVOICE", Filter::all, 500, {"mid", "old"}},
      {"long term in the application name", "mail", Filter::all, 500, {"old"}},
      {"short term in the application name", "Ed", Filter::all, 500, {"mid"}},
      {"every term must match", "invoice total", Filter::all, 500, {"old"}},
      {"short and long together", "20 invoice", Filter::all, 500, {"old"}},
      {"screenshots only", "invoice", Filter::screenshots, 500, {"old"}},
      {"recordings only", "", Filter::recordings, 500, {"new", "mid"}},
      {"percent is literal", "%", Filter::all, 500, {"new"}},
      {"underscore is literal", "e_", Filter::all, 500, {"new"}},
      {"a quote inside a long term", "\"hi", Filter::all, 500, {"quote"}},
      {"no match", "nowhere", Filter::all, 500, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(c.text, c.filter, c.limit), c.expected) << c.name;
}

TEST_F(HistoryStoreTest, PurgeCutsStrictlyBeforeTheGivenNumberOfDays) {
  // The exact boundary. The row created at this instant stays, while the one a single millisecond
  // earlier goes, so both the strict comparison and the stored precision are tested.
  const QDateTime cutoff = kNow.addSecs(-30 * 86400);
  add(makeItem(QStringLiteral("exact"), cutoff));
  add(makeItem(QStringLiteral("older"), cutoff.addMSecs(-1), CaptureKind::area));
  add(makeItem(QStringLiteral("oldest"), cutoff.addDays(-400), CaptureKind::gif));
  add(makeItem(QStringLiteral("recent"), kNow));
  // Read before the purge, because the file names are needed afterwards, when the row is gone.
  const HistoryItem older = *item(QStringLiteral("older"));
  touch(store_->url(older.fileName));
  touch(store_->url(older.thumbnailName));

  const auto purged = wait(store_->purge(30, kNow));
  ASSERT_TRUE(purged);
  // Counts rows, not files: "oldest" never had any files on disk and is still counted.
  EXPECT_EQ(purged.value(), 2);
  EXPECT_EQ(ids(QString()), (QStringList{"recent", "exact"}));
  EXPECT_FALSE(QFile::exists(store_->url(older.fileName)));
  EXPECT_FALSE(QFile::exists(store_->url(older.thumbnailName)));
  // Purged rows must leave the full-text table as well, or their text would stay in the database.
  EXPECT_EQ(column(QStringLiteral("SELECT id FROM captures_text ORDER BY id")),
            (QStringList{"exact", "recent"}));
  EXPECT_EQ(wait(store_->purge(30, kNow)).value(), 0);
}

TEST_F(HistoryStoreTest, AppendTextPutsATitleFirstUnlessTheTextHasIt) {
  add(makeItem(QStringLiteral("empty"), kNow, CaptureKind::area, QString(), QStringLiteral("Notes")));
  add(makeItem(QStringLiteral("full"), kNow, CaptureKind::area, QStringLiteral("line one\nline two")));
  add(makeItem(QStringLiteral("has"), kNow, CaptureKind::area, QStringLiteral("Quarterly report 2025")));
  // An empty text becomes the title alone, without a line feed. "report" already occurs inside
  // "Quarterly report 2025", so nothing is added there. An unknown id succeeds without creating a
  // row.
  for (const auto& [title, id] : {std::pair{"Shopping list", "empty"}, std::pair{"Meeting notes", "full"},
                                  std::pair{"report", "has"}, std::pair{"Title", "nobody"}}) {
    const auto done = wait(store_->appendText(QString::fromUtf8(title), QString::fromUtf8(id)));
    EXPECT_TRUE(done) << id;
  }
  EXPECT_EQ(item(QStringLiteral("empty"))->text, "Shopping list");
  EXPECT_EQ(item(QStringLiteral("full"))->text, "Meeting notes\nline one\nline two");
  EXPECT_EQ(item(QStringLiteral("has"))->text, "Quarterly report 2025");
  EXPECT_EQ(item(QStringLiteral("nobody")), std::nullopt);
  // The index follows, with the application name kept.
  EXPECT_EQ(column(QStringLiteral("SELECT body FROM captures_text WHERE id = 'empty'")),
            QStringList{"Shopping list\nNotes"});
  EXPECT_EQ(ids(QStringLiteral("meeting")), QStringList{"full"});
}

TEST_F(HistoryStoreTest, SetTextReplacesTheTextAndItsIndexEntry) {
  add(makeItem(QStringLiteral("A"), kNow, CaptureKind::area, QStringLiteral("before"),
               QStringLiteral("Viewer")));
  // The text comes first and the id second; both are QString, so the compiler would not notice a
  // swap.
  ASSERT_TRUE(wait(store_->setText(QStringLiteral("after"), QStringLiteral("A"))));
  EXPECT_EQ(item(QStringLiteral("A"))->text, "after");
  EXPECT_EQ(ids(QStringLiteral("before")), QStringList{});
  EXPECT_EQ(ids(QStringLiteral("after")), QStringList{"A"});
  // Rewriting the index entry must carry the application name along, though only the text was
  // given.
  EXPECT_EQ(ids(QStringLiteral("viewer")), QStringList{"A"});

  // Text that arrives after its row was deleted is not kept anywhere.
  ASSERT_TRUE(wait(store_->deleteItem(QStringLiteral("A"))));
  ASSERT_TRUE(wait(store_->setText(QStringLiteral("secret"), QStringLiteral("A"))));
  // The index is counted directly because a search could not reveal an orphan: it selects from
  // captures, where the row no longer exists.
  EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM captures_text")), QStringList{"0"});
}

TEST_F(HistoryStoreTest, DeleteRemovesTheFilesAndAGifsSourceVideo) {
  const HistoryItem gif = makeItem(QStringLiteral("G"), kNow, CaptureKind::gif, QStringLiteral("animated"));
  const HistoryItem recording = makeItem(QStringLiteral("R"), kNow, CaptureKind::recording);
  const HistoryItem still = makeItem(QStringLiteral("S"), kNow);
  // Shares the GIF's base name and folder, which is what ties the source video to it. No row
  // mentions this file.
  const QString twin = store_->url(QStringLiteral("2025-12/G.mp4"));
  for (const HistoryItem& row : {gif, recording, still}) {
    add(row);
    touch(store_->url(row.fileName));
    touch(store_->url(row.thumbnailName));
  }
  touch(twin);
  // Somebody else's file beside a still stays.
  const QString unrelated = store_->url(QStringLiteral("2025-12/S.mp4"));
  touch(unrelated);

  ASSERT_TRUE(wait(store_->deleteItem(gif.id)));
  EXPECT_FALSE(QFile::exists(store_->url(gif.fileName)));
  EXPECT_FALSE(QFile::exists(store_->url(gif.thumbnailName)));
  EXPECT_FALSE(QFile::exists(twin));
  EXPECT_EQ(item(gif.id), std::nullopt);
  EXPECT_EQ(ids(QStringLiteral("animated")), QStringList{});
  // Looks in the index itself, since a search would hide an entry whose row is gone.
  EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM captures_text WHERE id = 'G'")), QStringList{"0"});

  // Files already gone are no failure; an unknown id succeeds.
  QFile::remove(store_->url(recording.fileName));
  EXPECT_TRUE(wait(store_->deleteItem(recording.id)));
  EXPECT_TRUE(wait(store_->deleteItem(QStringLiteral("nobody"))));
  EXPECT_EQ(ids(QString()), QStringList{"S"});
  EXPECT_TRUE(QFile::exists(store_->url(still.fileName)));
  EXPECT_TRUE(QFile::exists(unrelated));
}

TEST_F(HistoryStoreTest, DeleteNeverRemovesFilesOutsideTheHistory) {
  const QString outside = dir_.filePath(QStringLiteral("Pictavo/keep.png"));
  const QString absolute = dir_.filePath(QStringLiteral("keep-too.png"));
  touch(outside);
  touch(absolute);
  HistoryItem row = makeItem(QStringLiteral("X"), kNow);
  // From the history folder, "2025-12/.." leads back to the folder itself and the next ".." to its
  // parent, so this name reaches the file touched above.
  row.fileName = QStringLiteral("2025-12/../../keep.png");
  row.thumbnailName = absolute;
  add(row);
  // Deletion still succeeds and removes the row; only the files outside are left alone.
  EXPECT_TRUE(wait(store_->deleteItem(row.id)));
  EXPECT_EQ(item(row.id), std::nullopt);
  EXPECT_TRUE(QFile::exists(outside));
  EXPECT_TRUE(QFile::exists(absolute));
}

// The database may have been written by another program: a row naming a file that is not
// inside the history folder is never handed out, so nothing outside is opened or written
// for it, and deleting it removes its rows alone.
TEST_F(HistoryStoreTest, RowsNamingFilesOutsideTheHistoryAreRefused) {
  const QString outside = dir_.filePath(QStringLiteral("Pictavo/keep.png"));
  const QString absolute = dir_.filePath(QStringLiteral("keep-too.png"));
  touch(outside);
  touch(absolute);
  struct Case {
    const char* id;
    QString file;
    QString thumbnail;
  };
  const QString inside = QStringLiteral("2025-12/in.png");
  // Each case has one bad name and one good one, so either is enough to refuse the row. An empty
  // name and "." both resolve to the history folder itself, which is inside by path but is no file
  // of its own.
  const Case cases[] = {
      {"up", QStringLiteral("../keep.png"), inside},
      {"up-in-the-middle", QStringLiteral("2025-12/../../keep.png"), inside},
      {"absolute-thumbnail", inside, absolute},
      {"the-folder-itself", QString(), inside},
      {"dot", inside, QStringLiteral(".")},
  };
  for (const Case& c : cases) {
    HistoryItem row = makeItem(QString::fromLatin1(c.id), kNow, CaptureKind::area, QStringLiteral("hostile"));
    row.fileName = c.file;
    row.thumbnailName = c.thumbnail;
    // Adding accepts the row; the refusal comes on reading. That is what lets the test stand in
    // for rows written by another program.
    add(row);
    EXPECT_EQ(item(row.id), std::nullopt) << c.id;
  }
  // Shares its text with the refused rows, so the search below matches them all and only the
  // refusal can narrow the result to this one.
  add(makeItem(QStringLiteral("fine"), kNow, CaptureKind::area, QStringLiteral("hostile")));
  EXPECT_EQ(ids(QString()), QStringList{"fine"});
  EXPECT_EQ(ids(QStringLiteral("hostile")), QStringList{"fine"});

  // Must also clear the rows that are never handed out, without touching the files they name.
  ASSERT_TRUE(wait(store_->deleteAll()));
  EXPECT_EQ(wait(store_->count()).value(), 0);
  EXPECT_TRUE(QFile::exists(outside));
  EXPECT_TRUE(QFile::exists(absolute));
}

TEST_F(HistoryStoreTest, DeleteAllEmptiesTheHistoryButKeepsItsFolders) {
  // GIF rows with a video beside each, so clearing the history has to find those videos too. No
  // thumbnails are made, and their absence must not fail the deletion.
  for (const char* id : {"A", "B", "C"}) {
    const HistoryItem row = makeItem(QString::fromUtf8(id), kNow, CaptureKind::gif);
    add(row);
    touch(store_->url(row.fileName));
    touch(store_->url(QStringLiteral("2025-12/") + row.id + QStringLiteral(".mp4")));
  }
  ASSERT_TRUE(wait(store_->deleteAll()));
  EXPECT_EQ(wait(store_->count()).value(), 0);
  EXPECT_EQ(QDir(store_->url(QStringLiteral("2025-12"))).entryList(QDir::Files), QStringList{});
  EXPECT_TRUE(QFileInfo(store_->url(QStringLiteral("2025-12"))).isDir());
  EXPECT_TRUE(QFile::exists(store_->url(QStringLiteral("history.sqlite"))));
}

TEST_F(HistoryStoreTest, RunsOperationsInTheOrderTheyWereAskedFor) {
  // The futures are kept and not waited for, so the requests can pile up: 50 pairs of add and
  // count, then a deletion and a last count, 102 in all.
  std::vector<QFuture<SQLiteResult<qint64>>> counts;
  for (int i = 0; i < 50; ++i) {
    store_->add(makeItem(QString::number(i), kNow.addSecs(i)));
    counts.push_back(store_->count());
  }
  store_->deleteItem(QStringLiteral("0"));
  const auto last = store_->count();
  // The count asked for right after add number i must see exactly i + 1 rows: fewer means it
  // overtook an add, more means a later add overtook it.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(wait(counts[std::size_t(i)]).value(), i + 1);
  // The 50 rows less the one deleted just before this count was requested.
  EXPECT_EQ(wait(last).value(), 49);
}

// Takes the store by reference and uses it across a suspension, so the store must outlive the
// task. A failed read and an empty history both give an empty string.
QCoro::Task<QString> firstTextOf(HistoryStore& store) {
  const auto rows = co_await store.items(QString(), HistoryStore::Filter::all, 1);
  co_return rows && !rows.value().empty() ? rows.value().front().text : QString();
}

TEST_F(HistoryStoreTest, TheGuiThreadCanAwaitResults) {
  // Not waited for: the store's request order is what guarantees that the query in the coroutine
  // finds this row.
  store_->add(makeItem(QStringLiteral("A"), kNow, CaptureKind::area, QStringLiteral("awaited")));
  // Runs an event loop until the coroutine ends, so it can be resumed on this thread. Blocking
  // here as wait does would give it no chance to.
  EXPECT_EQ(QCoro::waitFor(firstTextOf(*store_)), "awaited");
}

// `before` and `after` limit how many characters are kept on each side of the match. `expected` is
// empty when there is no match to cut around.
struct SnippetCase {
  const char* name;
  QString text;
  QString query;
  int before;
  int after;
  std::optional<QString> expected;
};

TEST(HistoryStoreSnippet, CutsAroundTheFirstWordIgnoringCaseAndDiacritics) {
  // An ellipsis appears only on a side where text was cut. "WORLD" with 3 before keeps "lo " and
  // reaches the end, giving "…lo world". "second" with 3 on each side keeps "st" and " th" plus
  // the line feeds turned into spaces. In the last case the 2 before are a toned thumb and a
  // space, each one character however many code units it takes.
  const std::vector<SnippetCase> cases{
      {"example", "Hello world", "WORLD", 3, 70, QString("…lo world")},
      {"white space only", "Hello world", " \t", 3, 70, std::nullopt},
      {"at the very start", "Hello world", "hello", 18, 3, QString("Hello wo…")},
      {"not found", "Hello world", "planet", 18, 70, std::nullopt},
      {"only the first word counts", "Hello world", "planet world", 18, 70, std::nullopt},
      {"diacritics ignored", "Prix: crème brûlée", "BRULEE", 6, 70, QString("…crème brûlée")},
      {"line feeds become spaces", "first\nsecond\nthird", "second", 3, 3, QString("…st second th…")},
      {"characters, not code units", "👩‍👩‍👧👍🏽 key 👍🏽👩‍👩‍👧", "key", 2, 1,
       QString("…👍🏽 key …")},
  };
  for (const SnippetCase& c : cases) {
    EXPECT_EQ(HistoryStore::snippet(c.text, c.query, c.before, c.after), c.expected) << c.name;
  }
}

// A child process of this test adds rows until it is killed, telling each committed id.
constexpr char kWriterFolder[] = "PICTAVO_HISTORY_WRITER";

// Runs in the child process. Any failure ends it early, and the parent then sees too few ids and
// fails with the child's error output.
void writeUntilKilled(const QString& folder) {
  auto store = HistoryStore::open(folder);
  if (!store) return;
  const QString text = QString(QStringLiteral("recognised words of a busy screen ")).repeated(12);
  for (int i = 0; i < 200000; ++i) {
    const QString id = QStringLiteral("ROW-%1").arg(i);
    // The id is printed only after the add has finished, so each id the parent reads belongs to a
    // committed row.
    if (!wait(store.value()->add(makeItem(id, kNow.addSecs(i), CaptureKind::area, text)))) return;
    std::printf("%s\n", qPrintable(id));
    // Output to a pipe is buffered in blocks. Without the flush many committed ids could be lost
    // with the process, breaking the limit of one untold row checked later.
    std::fflush(stdout);
  }
}

TEST(HistoryStoreCrash, AWriterKilledMidWriteLeavesEveryCommittedRow) {
  // The child runs this same test and leaves it here; everything below belongs to the parent.
  if (test::inChild()) return writeUntilKilled(qEnvironmentVariable(kWriterFolder));
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("History"));
  QProcess writer;
  test::startInChild(writer, {}, {QString::fromLatin1(kWriterFolder) + QLatin1Char('=') + folder});
  QStringList committed;
  // Holds the tail of a read that ended in the middle of a line until the rest arrives.
  QByteArray pending;
  // Ends at 300 ids, or when no output comes within the bound, for instance because the child has
  // stopped.
  while (committed.size() < 300 && writer.waitForReadyRead(test::eventBound)) {
    pending += writer.readAllStandardOutput();
    while (pending.contains('\n')) {
      const qsizetype end = pending.indexOf('\n');
      const QString line = QString::fromUtf8(pending.left(end));
      pending.remove(0, end + 1);
      // The child is a test program too, so its output also holds lines from the test framework.
      if (line.startsWith(QStringLiteral("ROW-"))) committed << line;
    }
  }
  ASSERT_GE(committed.size(), 300) << writer.readAllStandardError().toStdString();
  // The process ends without closing its database, so recent rows may still be only in the
  // write-ahead log.
  writer.kill();
  ASSERT_TRUE(writer.waitForFinished(test::eventBound));
  // Ids printed between the last read and the kill are still in the pipe. Leaving them out would
  // make the upper bound on the count fail. The empty piece after the final line feed is dropped
  // by the prefix test.
  for (const QByteArray& line : (pending + writer.readAllStandardOutput()).split('\n')) {
    if (line.startsWith("ROW-")) committed << QString::fromUtf8(line);
  }

  // Opening has to recover what the killed writer left in the log.
  auto store = HistoryStore::open(folder);
  ASSERT_TRUE(store) << store.error().description().toStdString();
  const auto count = wait(store.value()->count());
  ASSERT_TRUE(count);
  // The row being written when the kill came may have been committed without being told.
  EXPECT_GE(count.value(), committed.size());
  // The writer waits for each add before starting the next, so at most one row can be committed
  // without its id having been printed.
  EXPECT_LE(count.value(), committed.size() + 1);
  for (const QString& id : committed) {
    const auto found = wait(store.value()->item(id));
    ASSERT_TRUE(found && found.value()) << id.toStdString();
  }
  // Both words go through the full-text index, in another case than the stored text. The limit is
  // above the 200,000 rows the writer could ever add, so it cannot hide any.
  const auto matched = wait(store.value()->items(QStringLiteral("BUSY SCREEN"), Filter::all, 1000000));
  ASSERT_TRUE(matched);
  EXPECT_GE(qsizetype(matched.value().size()), committed.size());
  auto db = SQLiteDatabase::open(folder + QStringLiteral("/history.sqlite"));
  ASSERT_TRUE(db);
  // SQLite answers with a single row "ok" when the file is consistent, and with one row per
  // problem otherwise.
  const auto check =
      db.value()->query(QStringLiteral("PRAGMA integrity_check"), {}, [](const Row& r) { return r.text(0); });
  ASSERT_TRUE(check);
  EXPECT_EQ(check.value(), std::vector<QString>{QStringLiteral("ok")});
  // An FTS5 command written as an insert into the column named after the table. It adds no row,
  // and fails if the index does not agree with the text it covers, which the check above need not
  // notice.
  EXPECT_TRUE(db.value()->execute(
      QStringLiteral("INSERT INTO captures_text(captures_text) VALUES('integrity-check')"), {}));
}

}  // namespace
}  // namespace tovi
