/*
 * Keeps captures as rows of an SQLite table, mirrors their searchable text in a trigram index, and
 * removes their files together with the rows. Opening runs on the caller's thread: close the
 * folder to others, make the database file, apply the schema, check the pages. After that, public
 * operations copy their arguments into a lambda, queue it on a one-thread pool and return a
 * future. The private helpers run inside that queued work and call each other directly. Row and
 * index entry are tied by id alone, so code that changes one has to follow with the other.
 */
#include "ToviKit/History/HistoryStore.h"

#include "ToviKit/Async/Background.h"
#include "ToviKit/Files/PrivateFiles.h"
#include "ToviKit/History/FoldedText.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>

namespace tovi {

namespace {

using Value = SQLiteDatabase::Value;

// These run on each open, so a statement must do no harm when its object already exists. No
// trigger ties captures_text to captures; indexText and deleteNow keep it in step by hand.
// UNINDEXED stores the id there without letting MATCH search it.
const QString kSchema[] = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS captures(\n"
                   "  id TEXT PRIMARY KEY, created REAL NOT NULL, kind TEXT NOT NULL, file TEXT NOT NULL, "
                   "thumb TEXT NOT NULL,\n"
                   "  width INTEGER NOT NULL, height INTEGER NOT NULL, scale REAL NOT NULL DEFAULT 2, "
                   "app TEXT NOT NULL DEFAULT '',\n"
                   "  text TEXT NOT NULL DEFAULT '', bytes INTEGER NOT NULL DEFAULT 0, "
                   "duration REAL NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS captures_created ON captures(created)"),
    QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS captures_text USING fts5(id UNINDEXED, body, "
                   "tokenize='trigram')"),
};

// Every reader of whole rows selects the columns in this order (see itemFrom).
const QString kSelectItems = QStringLiteral(
    "SELECT id, created, kind, file, thumb, width, height, scale, app, text, bytes, duration FROM captures");

// Also used as a prefix: makeFolder closes the entries that begin with it, which takes in the -wal
// and -shm files and databases set aside by openRenewing.
const QString kFileName = QStringLiteral("history.sqlite");
// The month folders the controller files captures in: "2026-12".
const QRegularExpression kMonthFolder(QStringLiteral("^[0-9]{4}-[0-9]{2}$"));

// Dates are stored as seconds since 1970 from whole milliseconds, so a date written and
// one computed from the same instant compare equal in SQL.
double secondsSince1970(const QDateTime& date) { return double(date.toMSecsSinceEpoch()) / 1000.0; }

// Rounds instead of truncating: a fraction such as 0.001 has no exact double, so the product can
// land just below the whole millisecond. The result is in UTC, whatever zone the stored date had.
QDateTime dateFromSeconds(double seconds) {
  return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

// "%" + term + "%" for LIKE with "\" as the escape character.
QString likePattern(QString term) {
  // Backslashes are doubled first; done later, this would also double the ones put before % and _.
  // The term 5%_a becomes %5\%\_a%.
  term.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
      .replace(QLatin1Char('%'), QLatin1String("\\%"))
      .replace(QLatin1Char('_'), QLatin1String("\\_"));
  return QLatin1Char('%') + term + QLatin1Char('%');
}

// The term as one full-text phrase.
QString phrase(QString term) {
  // Inside a quoted FTS5 string a doubled quote stands for one quote, so a"b becomes "a""b".
  // Quoting also makes words such as OR, or a star, text to look for instead of query syntax.
  term.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + term + QLatin1Char('"');
}

}  // namespace

Result<void, std::error_code> HistoryStore::makeFolder(const QString& folder) {
  std::error_code error;
  // For /a/b absolutePath() is /a, so only parents are made here, with the process's default mode.
  // The folder itself is left to mkdir, which makes it private from the start.
  std::filesystem::create_directories(QFile::encodeName(QFileInfo(folder).absolutePath()).toStdString(),
                                      error);
  if (error) return error;
  const QByteArray name = QFile::encodeName(folder);
  // EEXIST is let through because the stat below decides whether what is there is a folder and how
  // open it is.
  if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
    return std::error_code(errno, std::generic_category());
  struct stat info;
  if (::stat(name.constData(), &info) != 0) return std::error_code(errno, std::generic_category());
  if (!S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  // Were the folder closed first and one of its files then failed, the next call would return here
  // and not reach that file.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0) return {};
  // Made open to others by an earlier version. What it holds is closed first, the folder
  // itself last: a folder found closed has nothing open left inside. Only the history's
  // own entries are touched, never a folder of the user's kept in there.
  const QDir dir(folder);
  for (const QFileInfo& entry :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    // isFile() and isDir() look through links, so links have to be sorted out before those tests.
    if (entry.isSymLink()) continue;
    if (entry.isFile() && entry.fileName().startsWith(kFileName)) {
      if (auto closed = PrivateFiles::closeToOthers(entry.filePath()); !closed) return closed.error();
    } else if (entry.isDir() && kMonthFolder.match(entry.fileName()).hasMatch()) {
      const QDir month(entry.filePath());
      // Lists files only, so a subfolder inside a month folder is left as it is.
      for (const QString& file : month.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (auto closed = PrivateFiles::closeToOthers(month.filePath(file)); !closed) return closed.error();
      }
      if (auto closed = PrivateFiles::closeToOthers(entry.filePath()); !closed) return closed.error();
    }
  }
  // The mask clears the six group and other bits and keeps the owner's bits and the special ones:
  // 0755 becomes 0700, 02775 becomes 02700.
  if (::chmod(name.constData(), info.st_mode & 07700) != 0)
    return std::error_code(errno, std::generic_category());
  return {};
}

// An error from making the folder does not count as damage, which keeps openRenewing from setting
// a database aside for it.
bool HistoryStore::OpenError::damaged() const {
  const auto* error = std::get_if<SQLiteError>(&cause);
  return error && error->damaged;
}

QString HistoryStore::OpenError::description() const {
  if (const auto* folderError = std::get_if<std::error_code>(&cause)) {
    return QString::fromStdString(folderError->message());
  }
  // With the folder's error ruled out, the SQLite error is the one alternative left.
  return std::get<SQLiteError>(cause).description();
}

Result<std::unique_ptr<HistoryStore>, HistoryStore::OpenError> HistoryStore::open(const QString& folder) {
  if (auto made = makeFolder(folder); !made) return OpenError{made.error()};
  const QString database = QDir(folder).filePath(kFileName);
  // SQLite makes its files readable by everyone, the log files beside it taking the
  // database's own mode: a database it finds already private keeps them private.
  if (const auto created = PrivateFiles::create(database))
    ::close(created.value());
  else if (created.error() != std::errc::file_exists)
    return OpenError{created.error()};
  auto db = SQLiteDatabase::open(database);
  if (!db) return OpenError{db.error()};
  // The first failing statement ends the opening; since the statements are repeatable, a later
  // open can simply start over.
  for (const QString& statement : kSchema) {
    if (auto done = db.value()->execute(statement, {}); !done) return OpenError{done.error()};
  }
  // A file cut short opens and takes the schema, and fails only when a lost page is read.
  const auto checked = db.value()->query(QStringLiteral("PRAGMA quick_check"), {},
                                         [](const SQLiteDatabase::Row& row) { return row.text(0); });
  if (!checked) return OpenError{checked.error()};
  // A sound database gives the single row "ok", a faulty one gives its problems as rows. The first
  // problem becomes the message, and the error is marked as damage so that openRenewing acts on
  // it.
  if (checked.value() != std::vector<QString>{QStringLiteral("ok")})
    return OpenError{SQLiteError{SQLiteError::Kind::step, {}, checked.value().front(), true}};
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<HistoryStore>(new HistoryStore(folder, std::move(db).value()));
}

Result<std::unique_ptr<HistoryStore>, HistoryStore::OpenError> HistoryStore::openRenewing(
    const QString& folder, const QDateTime& now, std::optional<QString>& setAside) {
  auto opened = open(folder);
  // Returns both a success and a failure that a new file would not cure.
  if (opened || !opened.error().damaged()) return opened;
  const QDir dir(folder);
  const QString stem = dir.filePath(kFileName + QStringLiteral(".corrupt-") +
                                    now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
  QString kept = stem;
  // The -wal name is tested too, as the log is moved beside the database under the same stem. The
  // plain stem counts as the first copy, so numbering starts at 2: with stem and stem-2 taken, the
  // next is stem-3.
  for (int n = 2; QFileInfo::exists(kept) || QFileInfo::exists(kept + QStringLiteral("-wal")); ++n)
    kept = stem + QLatin1Char('-') + QString::number(n);
  const QString database = dir.filePath(kFileName);
  // The log goes with its database: a new database must not read it.
  if (!QFile::rename(database, kept)) return opened;
  // A missing log makes this rename fail, which is ignored, since a database closed in good order
  // has none. The -shm file is only SQLite's index into the log and can be rebuilt, so it is not
  // kept.
  QFile::rename(database + QStringLiteral("-wal"), kept + QStringLiteral("-wal"));
  QFile::remove(database + QStringLiteral("-shm"));
  setAside = kept;
  // Tries just once more. If this fails too, setAside still tells the caller where the old
  // database went.
  return open(folder);
}

HistoryStore::HistoryStore(QString folder, std::unique_ptr<SQLiteDatabase> db)
    : folder_(std::move(folder)), db_(std::move(db)) {
  // Queued work uses db_ without a lock. A second thread would also let other work slip between
  // the steps of read-then-write operations such as addIfAbsent.
  worker_.setMaxThreadCount(1);
  worker_.setExpiryTimeout(-1);
}

// Queued work captures this and uses db_ and folder_, so it has to finish before the members go.
// Work on this worker must not destroy the store, as it would wait for itself.
HistoryStore::~HistoryStore() { worker_.waitForDone(); }

// Joins the names without resolving "..", and an absolute name comes back unchanged; inside()
// tells whether the result stays in the folder.
QString HistoryStore::url(const QString& name) const { return QDir(folder_).filePath(name); }

// Work must not wait for a future from another enqueue() call: the one thread would wait for
// itself. Callers spell out T because it cannot be deduced from a lambda.
template <typename T>
QFuture<T> HistoryStore::enqueue(std::function<T()> work) {
  // One thread and equal urgency: the worker runs the work in the order it came.
  return Background::run(worker_, std::move(work));
}

QFuture<SQLiteResult<void>> HistoryStore::add(const HistoryItem& item) {
  return enqueue<SQLiteResult<void>>([this, item] { return addNow(item); });
}

QFuture<SQLiteResult<bool>> HistoryStore::addIfAbsent(const HistoryItem& item) {
  // Lookup and insert share one queued piece, so no other operation of this store comes between
  // them. The lookup is needed because addNow replaces an existing row. Two calls queued with the
  // same new id give true, then false.
  return enqueue<SQLiteResult<bool>>([this, item]() -> SQLiteResult<bool> {
    const auto found = db_->query(QStringLiteral("SELECT COUNT(*) FROM captures WHERE id = ?"), {item.id},
                                  [](const SQLiteDatabase::Row& row) { return row.integer(0); });
    if (!found) return found.error();
    if (!found.value().empty() && found.value().front() > 0) return false;
    if (const auto added = addNow(item); !added) return added.error();
    return true;
  });
}

QFuture<SQLiteResult<void>> HistoryStore::setText(const QString& text, const QString& id) {
  return enqueue<SQLiteResult<void>>([this, text, id] { return setTextNow(text, id); });
}

QFuture<SQLiteResult<void>> HistoryStore::appendText(const QString& text, const QString& id) {
  return enqueue<SQLiteResult<void>>([this, text, id]() -> SQLiteResult<void> {
    const auto found = itemNow(id);
    if (!found) return found.error();
    // The title may already occur anywhere in the text, not only as a line of its own. An empty
    // title is contained in every text and so changes nothing.
    if (!found.value() || found.value()->text.contains(text)) return {};
    return setTextNow(withTitle(found.value()->text, text), id);
  });
}

QString HistoryStore::withTitle(const QString& text, const QString& title) {
  // "Invoice" put before "Total 5" gives "Invoice" and "Total 5" on two lines; doing it again
  // changes nothing. A later title goes above the earlier ones.
  if (text.contains(title)) return text;
  return text.isEmpty() ? title : title + QLatin1Char('\n') + text;
}

QFuture<SQLiteResult<void>> HistoryStore::deleteItem(const QString& id) {
  return enqueue<SQLiteResult<void>>([this, id] { return deleteNow(id); });
}

QFuture<SQLiteResult<qint64>> HistoryStore::purge(int days, const QDateTime& now) {
  // The cutoff is fixed when the purge is asked for, not when it runs. Widening to qint64 comes
  // before the multiplication: 30 days are 2,592,000,000 ms, more than a 32-bit int holds. A row
  // created exactly at the cutoff stays.
  const double cutoff = secondsSince1970(now.addMSecs(-qint64(days) * 86400 * 1000));
  return enqueue<SQLiteResult<qint64>>([this, cutoff] {
    return deleteEach(QStringLiteral("SELECT id FROM captures WHERE created < ?"), {cutoff});
  });
}

QFuture<SQLiteResult<void>> HistoryStore::deleteAll() {
  return enqueue<SQLiteResult<void>>([this]() -> SQLiteResult<void> {
    // Goes row by row instead of with one DELETE, because each row's files have to be found and
    // removed as well.
    const auto deleted = deleteEach(QStringLiteral("SELECT id FROM captures"), {});
    if (!deleted) return deleted.error();
    return {};
  });
}

QFuture<SQLiteResult<qint64>> HistoryStore::dropMissing() {
  return enqueue<SQLiteResult<qint64>>([this]() -> SQLiteResult<qint64> {
    const auto rows =
        db_->query(QStringLiteral("SELECT id, file FROM captures"), {},
                   [](const SQLiteDatabase::Row& row) { return std::pair(row.text(0), row.text(1)); });
    if (!rows) return rows.error();
    qint64 dropped = 0;
    for (const auto& [id, file] : rows.value()) {
      // A name that leads outside the folder is not looked up on disk; its row counts as missing,
      // and deleteNow then removes the row but no file. A missing thumbnail alone does not drop a
      // row.
      if (inside(file) && QFileInfo::exists(url(file))) continue;
      if (auto deleted = deleteNow(id); !deleted) return deleted.error();
      ++dropped;
    }
    return dropped;
  });
}

QFuture<SQLiteResult<QStringList>> HistoryStore::fileNames() {
  return enqueue<SQLiteResult<QStringList>>([this]() -> SQLiteResult<QStringList> {
    // Names come as stored, refused rows included, without the owns() test that items() applies.
    const auto names = db_->query(QStringLiteral("SELECT file FROM captures"), {},
                                  [](const SQLiteDatabase::Row& row) { return row.text(0); });
    if (!names) return names.error();
    return QStringList(names.value().begin(), names.value().end());
  });
}

QFuture<SQLiteResult<std::optional<HistoryItem>>> HistoryStore::item(const QString& id) {
  return enqueue<SQLiteResult<std::optional<HistoryItem>>>([this, id] { return itemNow(id); });
}

// Counts the table's rows, refused ones included, so it can be higher than the number of rows
// items() is able to list.
QFuture<SQLiteResult<qint64>> HistoryStore::count() {
  return enqueue<SQLiteResult<qint64>>(
      [this] { return scalar(QStringLiteral("SELECT COUNT(*) FROM captures")); });
}

QFuture<SQLiteResult<qint64>> HistoryStore::totalBytes() {
  // SUM over no rows is NULL in SQL; COALESCE turns that into 0.
  return enqueue<SQLiteResult<qint64>>(
      [this] { return scalar(QStringLiteral("SELECT COALESCE(SUM(bytes), 0) FROM captures")); });
}

QFuture<SQLiteResult<std::vector<HistoryItem>>> HistoryStore::items(const QString& text, Filter filter,
                                                                    int limit) {
  return enqueue<SQLiteResult<std::vector<HistoryItem>>>(
      [this, statement = searchStatement(text, filter, limit)] {
        auto rows = db_->query(statement.sql, statement.values, &HistoryStore::itemFrom);
        // Refused rows are taken out after LIMIT has been applied, so fewer than limit rows may
        // come back.
        if (rows) std::erase_if(rows.value(), [this](const HistoryItem& row) { return !owns(row); });
        return rows;
      });
}

QStringList HistoryStore::searchTerms(const QString& text) {
  QStringList terms;
  qsizetype start = 0;
  // Runs one step past the last character, so the end of the text closes a word as a space does.
  // For "a  b", i = 1 yields "a", i = 2 finds an empty piece and skips it, and i = 4 yields "b".
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !text[i].isSpace()) continue;
    if (i > start) terms << text.mid(start, i - start);
    start = i + 1;
  }
  return terms;
}

HistoryStore::SearchStatement HistoryStore::searchStatement(const QString& text, Filter filter, int limit) {
  QStringList conditions;
  // Placeholders are bound by position, so a condition and its values have to be appended
  // together. Searching recordings for "ab note" gives three conditions and the values %ab%, %ab%
  // and "note" in quotes.
  std::vector<Value> values;
  switch (filter) {
    case Filter::all:
      break;
    case Filter::screenshots:
      conditions << QStringLiteral("kind NOT IN ('recording', 'gif')");
      break;
    case Filter::recordings:
      conditions << QStringLiteral("kind IN ('recording', 'gif')");
      break;
  }
  for (const QString& term : searchTerms(text)) {
    // The trigram index finds nothing shorter than three characters.
    if (FoldedText::characterCount(term) < 3) {
      // The parentheses keep the OR together once the conditions are joined with AND.
      conditions << QStringLiteral("(text LIKE ? ESCAPE '\\' OR app LIKE ? ESCAPE '\\')");
      const QString pattern = likePattern(term);
      values.insert(values.end(), {pattern, pattern});
    } else {
      // Each word has its own subquery, so the words may occur in any order, one in the text and
      // another in the application name.
      conditions << QStringLiteral("id IN (SELECT id FROM captures_text WHERE captures_text MATCH ?)");
      values.push_back(phrase(term));
    }
  }
  QString sql = kSelectItems;
  if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  // SQLite reads a negative LIMIT as no limit at all, so raising it to at least 1 keeps the bound
  // in force.
  sql += QStringLiteral(" ORDER BY created DESC LIMIT ") + QString::number(std::max(limit, 1));
  return {sql, values};
}

std::optional<QString> HistoryStore::snippet(const QString& text, const QString& query, int before,
                                             int after) {
  const QStringList terms = searchTerms(query);
  if (terms.isEmpty()) return std::nullopt;
  const FoldedText folded(text);
  const auto match = folded.find(FoldedText(terms.first()));
  if (!match) return std::nullopt;
  // Works in characters and clamps to the text; a negative before or after counts as 0. A match at
  // 10 to 13 in a text of 40, with 4 before and 6 after, gives 6 to 19 and an ellipsis at both
  // ends.
  const qsizetype first = std::max<qsizetype>(0, match->first - std::max(before, 0));
  const qsizetype last = std::min(folded.count(), match->last + std::max(after, 0));
  // Character positions become UTF-16 offsets only here, so the cut does not split a character.
  QString part = text.mid(folded.offset(first), folded.offset(last) - folded.offset(first));
  part.replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QChar ellipsis(0x2026);
  if (first > 0) part.prepend(ellipsis);
  if (last < folded.count()) part.append(ellipsis);
  return part;
}

SQLiteResult<void> HistoryStore::addNow(const HistoryItem& item) {
  // The values follow the column list by position. The kind is stored as its raw value, which the
  // 'recording' and 'gif' literals in searchStatement have to match. Replacing a row leaves the
  // old row's files alone.
  const auto inserted = db_->execute(
      QStringLiteral(
          "INSERT OR REPLACE INTO captures(id, created, kind, file, thumb, width, height, scale, app, "
          "text, bytes, duration)\nVALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
      {item.id, secondsSince1970(item.created), rawValue(item.kind), item.fileName, item.thumbnailName,
       item.pixelWidth, item.pixelHeight, item.pixelScale, item.appName, item.text, item.bytes,
       item.duration});
  if (!inserted) return inserted;
  return indexText(item.id, item.text, item.appName);
}

SQLiteResult<void> HistoryStore::setTextNow(const QString& text, const QString& id) {
  const auto updated = db_->execute(QStringLiteral("UPDATE captures SET text = ? WHERE id = ?"), {text, id});
  if (!updated) return updated;
  // An UPDATE that matches no row still succeeds, so reading the row back is what shows whether it
  // exists. It also supplies the application name that the index body needs.
  const auto found = itemNow(id);
  if (!found) return found.error();
  // A row deleted meanwhile (while its text was being recognised) gets no index entry:
  // nothing would ever delete it, and it would keep the text of a deleted capture.
  if (!found.value()) return {};
  return indexText(id, text, found.value()->appName);
}

SQLiteResult<void> HistoryStore::indexText(const QString& id, const QString& text, const QString& app) {
  // The full-text table has no unique key on id, so inserting alone would leave the old text
  // searchable beside the new. The body joins text and application name, and the line feed keeps
  // the two from running into one word.
  const auto deleted = db_->execute(QStringLiteral("DELETE FROM captures_text WHERE id = ?"), {id});
  if (!deleted) return deleted;
  return db_->execute(QStringLiteral("INSERT INTO captures_text(id, body) VALUES(?, ?)"),
                      {id, text + QLatin1Char('\n') + app});
}

bool HistoryStore::inside(const QString& name) const {
  // Compares cleaned paths as text, so it also works for files that are gone. The added slash
  // matters: with the folder /h, "../h2/a" cleans to /h2/a, which begins with /h but not with /h/.
  // An empty name gives the folder itself and fails.
  return QDir::cleanPath(url(name)).startsWith(QDir::cleanPath(folder_) + QLatin1Char('/'));
}

bool HistoryStore::owns(const HistoryItem& row) const {
  // Both names must pass, as deleteNow removes both files; a row with an empty thumbnail name is
  // therefore refused.
  return inside(row.fileName) && inside(row.thumbnailName);
}

void HistoryStore::removeFile(const QString& name) const {
  // A GIF's twin is named after the row's id, which another program may have written.
  // Files already gone are no failure.
  if (!inside(name)) {
    qWarning().noquote() << "Pictavo history: not removing a file outside the history:" << name;
    return;
  }
  QFile::remove(url(name));
}

SQLiteResult<void> HistoryStore::deleteNow(const QString& id) {
  // An unknown or refused row comes back empty, so the file steps are skipped while both DELETEs
  // still run. Files go before rows because the row holds their names: if the DELETE on captures
  // fails, the row is still there for another attempt.
  const auto found = itemNow(id);
  if (!found) return found.error();
  if (const auto& row = found.value()) {
    removeFile(row->fileName);
    removeFile(row->thumbnailName);
    // A GIF keeps a copy of the video it was made from beside it.
    if (row->kind == CaptureKind::gif) {
      // Keeps the slash: "2026-12/X.gif" gives "2026-12/", and with the id X the twin is
      // "2026-12/X.mp4". Without a slash, -1 + 1 leaves an empty folder part.
      const QString folderPart = row->fileName.left(row->fileName.lastIndexOf(QLatin1Char('/')) + 1);
      removeFile(folderPart + id + QStringLiteral(".mp4"));
    }
  }
  const auto deleted = db_->execute(QStringLiteral("DELETE FROM captures WHERE id = ?"), {id});
  if (!deleted) return deleted;
  return db_->execute(QStringLiteral("DELETE FROM captures_text WHERE id = ?"), {id});
}

SQLiteResult<qint64> HistoryStore::deleteEach(const QString& sql, const std::vector<Value>& values) {
  // The statement has to select the id as its first column. The ids are collected before the first
  // deletion, so the table is not being read while its rows go.
  const auto ids = db_->query(sql, values, [](const SQLiteDatabase::Row& row) { return row.text(0); });
  if (!ids) return ids.error();
  for (const QString& id : ids.value()) {
    if (auto deleted = deleteNow(id); !deleted) return deleted.error();
  }
  return qint64(ids.value().size());
}

SQLiteResult<std::optional<HistoryItem>> HistoryStore::itemNow(const QString& id) {
  const auto rows = db_->query(kSelectItems + QStringLiteral(" WHERE id = ?"), {id}, &HistoryStore::itemFrom);
  if (!rows) return rows.error();
  // A missing or refused row is an empty optional, not an error; errors are kept for a failing
  // database.
  if (rows.value().empty() || !owns(rows.value().front())) return std::optional<HistoryItem>();
  return std::optional<HistoryItem>(rows.value().front());
}

SQLiteResult<qint64> HistoryStore::scalar(const QString& sql) {
  const auto rows = db_->query(sql, {}, [](const SQLiteDatabase::Row& row) { return row.integer(0); });
  if (!rows) return rows.error();
  return rows.value().empty() ? qint64(0) : rows.value().back();
}

HistoryItem HistoryStore::itemFrom(const SQLiteDatabase::Row& row) {
  // The values follow the order of HistoryItem's fields and the numbers follow kSelectItems, so a
  // new column means changing all three. A kind this program does not know is read as area instead
  // of failing the row.
  return {row.text(0),
          dateFromSeconds(row.real(1)),
          fromRawValue<CaptureKind>(row.text(2)).value_or(CaptureKind::area),
          row.text(3),
          row.text(4),
          row.integer(5),
          row.integer(6),
          row.real(7),
          row.text(8),
          row.text(9),
          row.integer(10),
          row.real(11)};
}

}  // namespace tovi
