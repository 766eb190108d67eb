// The capture history at 100,000 rows of recognised text (about 400 characters each): how
// fast captures are filed, and how long a search for a 2-character term, a longer term and
// two terms takes, each next to the same statements run straight through the SQLite C API
// on the same file (the floor: no worker thread, no Qt strings, no row values). Store and
// floor run in turns, one of each per iteration, so that both see the same load: the row's
// time is the store's, `floor_us` the floor's, `ratio` the store's over the floor's.
#include "ToviKit/History/HistoryStore.h"

#include "LoadAverage.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

using tovi::CaptureKind;
using tovi::HistoryItem;
using tovi::HistoryStore;

constexpr int kRows = 100000;
const QDateTime kStart = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

// Text as recognition reads it off a screen: lines of interface words, names and numbers.
// "qx" (in about 1% of rows), "quarterly" (2%) and "invoice" (5%) are the searched words.
class TextMaker {
 public:
  QString next() {
    static const char* const words[] = {
        "File",     "Edit",     "View",     "Window",  "Help",    "Search",  "Settings", "Account",
        "Open",     "Save",     "Export",   "Share",   "Cancel",  "Done",    "Total",    "Amount",
        "Due",      "Date",     "Name",     "Status",  "Pending", "Shipped", "Order",    "Customer",
        "Project",  "Meeting",  "Notes",    "Agenda",  "Review",  "Draft",   "Report",   "Budget",
        "the",      "and",      "for",      "with",    "from",    "your",    "this",     "that",
        "Monday",   "Tuesday",  "Friday",   "January", "March",   "April",   "update",   "version",
        "download", "message",  "inbox",    "sent",    "reply",   "forward", "archive",  "delete",
        "server",   "database", "error",    "warning", "info",    "debug",   "commit",   "branch",
        "price",    "discount", "shipping", "tax",     "balance", "payment", "transfer", "receipt"};
    QString text;
    int lineLength = 0;
    if (chance(100)) text += QStringLiteral("ref qx-%1 ").arg(number(1000));
    if (chance(50)) text += QStringLiteral("Quarterly ");
    if (chance(20)) text += QStringLiteral("Invoice ");
    while (text.size() < 400) {
      const QString word =
          chance(6) ? QString::number(number(100000)) : QString::fromLatin1(words[number(72)]);
      text += word;
      lineLength += int(word.size()) + 1;
      if (lineLength > 60) {
        text += QLatin1Char('\n');
        lineLength = 0;
      } else {
        text += QLatin1Char(' ');
      }
    }
    return text;
  }

 private:
  bool chance(int oneIn) { return number(oneIn) == 0; }
  int number(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
  std::mt19937 random_{42};
};

HistoryItem makeItem(int index, const QString& text) {
  const QString id = QStringLiteral("%1").arg(index, 8, 10, QLatin1Char('0')) + QStringLiteral("-BENCH");
  return {id,
          kStart.addSecs(index),
          CaptureKind::area,
          QStringLiteral("2025-12/") + id + QStringLiteral(".png"),
          QStringLiteral("2025-12/") + id + QStringLiteral("-thumb.jpg"),
          2880,
          1800,
          2.0,
          QStringLiteral("Browser"),
          text,
          1234567,
          0};
}

sqlite3* openPlain(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                  nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return db;
}

// One statement as the floor runs it: prepared, bound, stepped to the end and finalized;
// the columns of each row are touched, not copied.
struct Text {
  std::string value;
};
using Plain = std::variant<Text, qint64, double>;

void runPlain(sqlite3* db, const std::string& sql, const std::vector<Plain>& values,
              std::size_t* rows = nullptr) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement, nullptr);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int position = int(i + 1);
    if (const auto* text = std::get_if<Text>(&values[i]))
      sqlite3_bind_text(statement, position, text->value.data(), int(text->value.size()), SQLITE_STATIC);
    else if (const auto* integer = std::get_if<qint64>(&values[i]))
      sqlite3_bind_int64(statement, position, *integer);
    else
      sqlite3_bind_double(statement, position, std::get<double>(values[i]));
  }
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    if (!rows) continue;
    ++*rows;
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
  }
  if (step != SQLITE_DONE) std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
  sqlite3_finalize(statement);
}

std::vector<Plain> plainValues(const std::vector<tovi::SQLiteDatabase::Value>& values) {
  std::vector<Plain> plain;
  for (const auto& value : values) {
    if (const auto* text = std::get_if<QString>(&value))
      plain.push_back(Text{text->toStdString()});
    else if (const auto* integer = std::get_if<qint64>(&value))
      plain.push_back(*integer);
    else
      plain.push_back(std::get<double>(value));
  }
  return plain;
}

// The three statements of adding a row, as the store runs them; the fixture's fill leaves
// out the second (its rows are new, and it scans the whole index).
void addPlain(sqlite3* db, const HistoryItem& item, bool fresh = false) {
  const std::string id = item.id.toStdString();
  runPlain(db,
           "INSERT OR REPLACE INTO captures(id, created, kind, file, thumb, width, height, scale, app, text, "
           "bytes, duration)\nVALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
           {Text{id}, double(item.created.toMSecsSinceEpoch()) / 1000.0, Text{"area"},
            Text{item.fileName.toStdString()}, Text{item.thumbnailName.toStdString()}, item.pixelWidth,
            item.pixelHeight, item.pixelScale, Text{item.appName.toStdString()},
            Text{item.text.toStdString()}, item.bytes, item.duration});
  if (!fresh) runPlain(db, "DELETE FROM captures_text WHERE id = ?", {Text{id}});
  runPlain(db, "INSERT INTO captures_text(id, body) VALUES(?, ?)",
           {Text{id}, Text{(item.text + QLatin1Char('\n') + item.appName).toStdString()}});
}

// The 100,000-row history, filled once through the C API in one transaction (filing them
// one by one through the store would take hours: see BM_AddToFullHistory).
struct Fixture {
  QTemporaryDir dir;
  QString folder = dir.filePath(QStringLiteral("History"));
  std::unique_ptr<HistoryStore> store;
  sqlite3* plain = nullptr;
  TextMaker texts;
  int next = kRows;

  Fixture() {
    if (!HistoryStore::open(folder)) std::abort();
    plain = openPlain(folder + QStringLiteral("/history.sqlite"));
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kRows; ++i) addPlain(plain, makeItem(i, texts.next()), true);
    sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
    std::fprintf(stderr, "filled %d rows in one transaction in %.1f s\n", kRows,
                 double(timer.elapsed()) / 1000);
    store = std::move(HistoryStore::open(folder)).value();
  }
  ~Fixture() {
    store.reset();
    sqlite3_close(plain);
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

// Runs `floor` and `store` in turns, one of each per iteration (each first in every other
// one), and prints the time of each and their ratio.
template <typename Floor, typename Store>
void inTurns(benchmark::State& state, Floor floor, Store store) {
  double floorSeconds = 0, storeSeconds = 0;
  QElapsedTimer timer;
  bool floorFirst = true;
  for (auto _ : state) {
    const auto timed = [&](auto& run, double& total) {
      timer.start();
      run();
      const double seconds = double(timer.nsecsElapsed()) / 1e9;
      total += seconds;
      return seconds;
    };
    double storeTime = 0;
    if (floorFirst) {
      timed(floor, floorSeconds);
      storeTime = timed(store, storeSeconds);
    } else {
      storeTime = timed(store, storeSeconds);
      timed(floor, floorSeconds);
    }
    state.SetIterationTime(storeTime);
    floorFirst = !floorFirst;
  }
  state.counters["floor_us"] = floorSeconds * 1e6 / double(state.iterations());
  state.counters["store_us"] = storeSeconds * 1e6 / double(state.iterations());
  state.counters["ratio"] = storeSeconds / floorSeconds;
  bench::countLoad(state);
}

// Filing into a new, empty history: the first 2,000 captures of each.
void BM_AddToEmptyHistory(benchmark::State& state) {
  QTemporaryDir dir;
  auto store = std::move(HistoryStore::open(dir.filePath(QStringLiteral("History")))).value();
  sqlite3* plain = openPlain(dir.filePath(QStringLiteral("History/history.sqlite")));
  TextMaker texts;
  int index = 0;
  inTurns(
      state, [&] { addPlain(plain, makeItem(index++, texts.next())); },
      [&] {
        if (!store->add(makeItem(index++, texts.next())).result()) state.SkipWithError("add failed");
      });
  state.SetItemsProcessed(state.iterations());
  sqlite3_close(plain);
}
BENCHMARK(BM_AddToEmptyHistory)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseManualTime();

// items(matching:) with the window's limit of 500 rows.
void BM_Search(benchmark::State& state, const QString& query) {
  Fixture& f = fixture();
  const auto statement = HistoryStore::searchStatement(query, HistoryStore::Filter::all, 500);
  const std::string sql = statement.sql.toStdString();
  const std::vector<Plain> values = plainValues(statement.values);
  std::size_t floorRows = 0, storeRows = 0;
  inTurns(
      state,
      [&] {
        floorRows = 0;
        runPlain(f.plain, sql, values, &floorRows);
      },
      [&] {
        const auto found = f.store->items(query, HistoryStore::Filter::all, 500).result();
        if (!found) state.SkipWithError("search failed");
        storeRows = found ? found.value().size() : 0;
      });
  state.counters["rows"] = double(storeRows);
  if (floorRows != storeRows) state.SkipWithError("the store and the floor found different rows");
}
BENCHMARK_CAPTURE(BM_Search, two_characters, QStringLiteral("qx"))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Search, long_term, QStringLiteral("quarterly"))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Search, two_terms, QStringLiteral("quarterly invoice"))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Filing one more capture into the 100,000-row history.
void BM_AddToFullHistory(benchmark::State& state) {
  Fixture& f = fixture();
  inTurns(
      state, [&] { addPlain(f.plain, makeItem(f.next++, f.texts.next())); },
      [&] {
        if (!f.store->add(makeItem(f.next++, f.texts.next())).result()) state.SkipWithError("add failed");
      });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddToFullHistory)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
