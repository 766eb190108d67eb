/*
 * Opens real SQLite files in a temporary folder and checks what open, execute and query promise
 * their callers: the write-ahead log mode, exact values in both directions, and errors that carry
 * a kind and SQLite's own message. SetUp opens a new database for each test, so a test creates the
 * tables it needs and sees no rows from another. Statements without wanted rows go through
 * execute; query turns rows into values through a mapping function. Results are tested for success
 * before their value is read, since a failed one holds an error instead.
 */
#include "ToviKit/History/SQLiteDatabase.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

namespace tovi {
namespace {

using Row = SQLiteDatabase::Row;

class SQLiteDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    auto opened = SQLiteDatabase::open(dir_.filePath(QStringLiteral("test.sqlite")));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use db_ without
    // checking it.
    ASSERT_TRUE(opened) << opened.error().description().toStdString();
    db_ = std::move(opened).value();
  }

  // Gives an empty string when the query fails or does not yield one row, so a comparison with
  // "wal" fails instead of reading a missing value.
  QString journalMode() {
    const auto mode =
        db_->query(QStringLiteral("PRAGMA journal_mode"), {}, [](const Row& r) { return r.text(0); });
    return mode && mode.value().size() == 1 ? mode.value().front() : QString();
  }

  QTemporaryDir dir_;
  // Declared after dir_ and so destroyed first: the connection closes before the folder with its
  // files is removed.
  std::unique_ptr<SQLiteDatabase> db_;
};

TEST_F(SQLiteDatabaseTest, OpensInWriteAheadLogModeAndKeepsIt) {
  EXPECT_EQ(journalMode(), "wal");
  // The pragma yields a row, which execute drops.
  EXPECT_TRUE(db_->execute(QStringLiteral("PRAGMA journal_mode=WAL"), {}));
  db_.reset();
  auto again = SQLiteDatabase::open(dir_.filePath(QStringLiteral("test.sqlite")));
  ASSERT_TRUE(again);
  db_ = std::move(again).value();
  EXPECT_EQ(journalMode(), "wal");
}

TEST_F(SQLiteDatabaseTest, OpeningInAMissingFolderFailsWithTheLibrarysMessage) {
  const auto opened = SQLiteDatabase::open(dir_.filePath(QStringLiteral("missing/test.sqlite")));
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind, SQLiteError::Kind::open);
  EXPECT_EQ(opened.error().description(), "open: unable to open database file");
}

TEST_F(SQLiteDatabaseTest, TextValuesAreBoundWholeNeverSplicedIntoTheStatement) {
  ASSERT_TRUE(db_->execute(QStringLiteral("CREATE TABLE t(a TEXT)"), {}));
  // The fifth text has 6 + 1 + 5 = 12 characters; its length is passed because a plain C string
  // would end at the zero. The last one is null, which Qt compares as equal to an empty string.
  const QStringList texts{QStringLiteral("it's \"quoted\""),
                          QStringLiteral("100% _done_ \\"),
                          QStringLiteral("Grüße, 東京 👩‍👩‍👧"),
                          QStringLiteral("x'); DROP TABLE t; --"),
                          QString::fromUtf8("before\0after", 12),
                          QString()};
  for (const QString& text : texts)
    ASSERT_TRUE(db_->execute(QStringLiteral("INSERT INTO t(a) VALUES(?)"), {text}));
  const auto read = db_->query(QStringLiteral("SELECT a FROM t ORDER BY rowid"), {},
                               [](const Row& r) { return r.text(0); });
  ASSERT_TRUE(read);
  EXPECT_EQ(QStringList(read.value().begin(), read.value().end()), texts);
  // The embedded zero went in as a byte of the text.
  const auto lengths = db_->query(QStringLiteral("SELECT length(CAST(a AS BLOB)) FROM t WHERE rowid = 5"), {},
                                  [](const Row& r) { return r.integer(0); });
  ASSERT_TRUE(lengths);
  // The cast matters: SQLite's length of a text stops at the first zero and would give 6 here.
  EXPECT_EQ(lengths.value(), std::vector<qint64>{12});
}

TEST_F(SQLiteDatabaseTest, ReadsEveryKindOfValueAndNullTextAsEmpty) {
  ASSERT_TRUE(db_->execute(QStringLiteral("CREATE TABLE t(s TEXT, i INTEGER, r REAL, n TEXT)"), {}));
  // The integer is -(2^53 + 1), which a double cannot hold: a detour through one would give
  // -9007199254740992.
  ASSERT_TRUE(db_->execute(QStringLiteral("INSERT INTO t VALUES(?, ?, ?, ?)"),
                           {QStringLiteral("text"), qint64{-9007199254740993}, 2.5, nullptr}));
  struct Read {
    QString s;
    qint64 i;
    double r;
    QString n;
    qint64 nullType;
  };
  const auto rows =
      db_->query(QStringLiteral("SELECT s, i, r, n, typeof(n) = 'null' FROM t"), {}, [](const Row& r) {
        // text(3) is empty for NULL and for empty text alike; the typeof column tells them apart,
        // 1 meaning NULL.
        return Read{r.text(0), r.integer(1), r.real(2), r.text(3), r.integer(4)};
      });
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows.value().size(), 1u);
  const Read& read = rows.value().front();
  EXPECT_EQ(read.s, "text");
  EXPECT_EQ(read.i, -9007199254740993);
  EXPECT_EQ(read.r, 2.5);
  EXPECT_EQ(read.nullType, 1);
  EXPECT_TRUE(read.n.isEmpty());
}

TEST_F(SQLiteDatabaseTest, QueryMapsRowsInOrderAndAStatementWithoutRowsGivesNone) {
  ASSERT_TRUE(db_->execute(QStringLiteral("CREATE TABLE t(a INTEGER)"), {}));
  for (qint64 a : {3, 1, 2}) ASSERT_TRUE(db_->execute(QStringLiteral("INSERT INTO t VALUES(?)"), {a}));
  const auto all = db_->query(QStringLiteral("SELECT a FROM t ORDER BY a DESC"), {},
                              [](const Row& r) { return r.integer(0); });
  ASSERT_TRUE(all);
  EXPECT_EQ(all.value(), (std::vector<qint64>{3, 2, 1}));
  const auto none = db_->query(QStringLiteral("SELECT a FROM t WHERE a > ?"), {qint64{5}},
                               [](const Row& r) { return r.integer(0); });
  ASSERT_TRUE(none);
  EXPECT_TRUE(none.value().empty());
}

TEST_F(SQLiteDatabaseTest, ASyntaxErrorFailsToPrepareWithTheWholeStatement) {
  const QString sql = QStringLiteral("SELEC id\nFROM nowhere WHERE a = ?");
  const auto done = db_->execute(sql, {qint64{1}});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().kind, SQLiteError::Kind::prepare);
  EXPECT_EQ(done.error().description(), "prepare " + sql + ": near \"SELEC\": syntax error");
}

TEST_F(SQLiteDatabaseTest, AConstraintViolationFailsToStepAndLeavesTheConnectionUsable) {
  ASSERT_TRUE(db_->execute(QStringLiteral("CREATE TABLE t(id TEXT PRIMARY KEY)"), {}));
  ASSERT_TRUE(db_->execute(QStringLiteral("INSERT INTO t VALUES(?)"), {QStringLiteral("a")}));
  const auto twice = db_->execute(QStringLiteral("INSERT INTO t VALUES(?)"), {QStringLiteral("a")});
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().description(), "step: UNIQUE constraint failed: t.id");
  // The second 'b' repeats the first, so query too must report the failed step, not hand back a
  // partial list.
  const auto mapped = db_->query(QStringLiteral("INSERT INTO t VALUES('b'), ('b') RETURNING id"), {},
                                 [](const Row& r) { return r.text(0); });
  ASSERT_FALSE(mapped);
  EXPECT_EQ(mapped.error().kind, SQLiteError::Kind::step);
  // Finalized statements hold no lock: the table can be dropped at once.
  EXPECT_TRUE(db_->execute(QStringLiteral("INSERT INTO t VALUES(?)"), {QStringLiteral("c")}));
  EXPECT_TRUE(db_->execute(QStringLiteral("DROP TABLE t"), {}));
}

TEST_F(SQLiteDatabaseTest, AFileThatIsNoDatabaseFailsWithTheLibrarysMessage) {
  const QString path = dir_.filePath(QStringLiteral("notes.sqlite"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  // SQLite reads a file's header at first use and not when it opens the file, so a failure here
  // shows that open has already run something against it.
  const auto opened = SQLiteDatabase::open(path);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message, "file is not a database");
}

}  // namespace
}  // namespace tovi
