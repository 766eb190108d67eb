// The history window's model over a real history in a temporary folder, on a manual clock:
// when it asks the store, what it shows, and what its row actions hand on.
#include "Tovi/History/HistoryModel.h"

#include "Platform/Async.h"
#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/History/HistoryController.h"
#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/History/SQLiteDatabase.h"

#include "Support/FakeCaptureActions.h"
#include "Support/FakeRecordingResults.h"
#include "Support/ScratchHistory.h"
#include "Support/ScratchPreferences.h"
#include "Support/ShownToast.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Item = std::shared_ptr<CaptureItem>;
using Filter = HistoryStore::Filter;

// A picture of one flat colour, so any pixel tells which picture it came from. The default of 320
// × 200 matches the size that file() writes into its rows.
QImage filled(QColor colour, QSize size = {320, 200}) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return image;
}

// The colour at the middle of a picture, near enough for a JPEG.
bool showsColour(const QImage& image, QColor colour) {
  // A thumbnail that could not be read comes back null; it counts as not showing the colour, and
  // no pixel is asked of it.
  if (image.isNull()) return false;
  const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
  // Each channel may be off by up to 23, since JPEG does not keep exact values. Red stored as
  // (255, 0, 0) and read as (250, 4, 2) still passes, while blue misses by 255 in two channels.
  return std::abs(middle.red() - colour.red()) < 24 && std::abs(middle.green() - colour.green()) < 24 &&
         std::abs(middle.blue() - colour.blue()) < 24;
}

// Keeps the order of the rows, so comparing two lists checks the sorting as well as which rows are
// there.
QStringList ids(const std::vector<HistoryItem>& rows) {
  QStringList list;
  for (const HistoryItem& row : rows) list << row.id;
  return list;
}

// A search the model asked the store for.
struct Search {
  QString query;
  Filter filter;
  // Lets a test compare the whole list of searches at once, which checks their number, order,
  // query and filter together.
  friend bool operator==(const Search&, const Search&) = default;
  // GoogleTest finds this by its name and argument type and uses it in failure messages; the
  // filter is printed as its number.
  friend void PrintTo(const Search& s, std::ostream* os) {
    *os << '"' << s.query.toStdString() << "\" " << int(s.filter);
  }
};

// The test is the rows' capture actions, noting what it is handed by history id, and their
// notifier, keeping what the model tells the user in `toasts`.
class HistoryModelTest : public ::testing::Test, public test::FakeCaptureActions, public Notifier {
 protected:
  // The history id is read without a check, so these actions take only captures that carry one, as
  // those rebuilt from a row do. Returning true reports a copy that worked, which the model
  // answers with its "Copied to the clipboard" toast.
  bool copy(const CaptureItem& item) override {
    handed << QStringLiteral("copy ") + *item.historyID;
    return true;
  }
  // An empty path stands for a save that worked; nothing is written.
  Result<QString, Exporter::SaveError> save(const Item& item, bool) override {
    handed << QStringLiteral("save ") + *item->historyID;
    return QString();
  }
  // The callback is not called, so whatever should follow a finished save does not happen in these
  // tests.
  void saveAs(const Item& item, QWidget*, std::function<void(const QString&)>) override {
    handed << QStringLiteral("saveAs ") + *item->historyID;
  }
  void openEditor(const Item& item) override { handed << QStringLiteral("editor ") + *item->historyID; }
  void pin(const Item& item) override { handed << QStringLiteral("pin ") + *item->historyID; }

  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // The model has to go first and by hand. Members are destroyed in reverse order of declaration,
  // so searches, handed, recordings and toasts would otherwise be gone while the model that
  // reports to them still lived.
  void TearDown() override {
    model.reset();
    // Waits the model stopped as it went end on the next turn of the event loop.
    QCoreApplication::processEvents();
    // Comes after the reset because a model that goes hands its held-back deletions to the
    // history, and that work should be over before the controller and the folder go.
    settle();
  }

  // A folder inside the temporary one, not the temporary one itself, so it does not exist at first
  // and a test can put something else in its place.
  QString folder() const { return dir.filePath(QStringLiteral("History")); }

  HistoryController& history() {
    // Built on first use, so a test can prepare the folder beforehand. The test without a store
    // depends on this: its blocking file must be there before the first call.
    if (!controller) controller = test::scratchHistory(folder(), *prefs);
    return *controller;
  }

  HistoryModel::Services services() {
    HistoryModel::Services s;
    // This is the real clipboard, so tests read the result back from QGuiApplication; revealing a
    // file is only noted by its path.
    s.setClipboardText = CaptureClipboard::copyText;
    s.reveal = [this](const QString& path) { handed << QStringLiteral("reveal ") + path; };
    return s;
  }

  void toast(const QString& title, const std::optional<QString>& detail, const QString& symbol,
             double) override {
    // The duration is dropped; tests compare title, detail and symbol.
    toasts.push_back({title, detail, symbol});
  }
  // The model is expected to speak through toasts alone here, so a dismissal or a reported error
  // fails the running test at once.
  void dismiss(const QString& title) override { ADD_FAILURE() << title.toStdString(); }
  void report(const CaptureError& error) override { ADD_FAILURE() << error.reason.toStdString(); }

  HistoryModel& make() {
    // The test passes itself twice, once as the capture actions and once as the notifier. When a
    // model already exists, the new one is built before the assignment destroys the old one, so
    // for a moment both live on the same history.
    model = std::make_unique<HistoryModel>(&history(), services(), *this, recordings, *this);
    // The model is also the context of the connection, so the connection ends with it. Searches of
    // successive models land in the same list.
    QObject::connect(model.get(), &HistoryModel::searched, model.get(),
                     [this](const QString& query, Filter filter) { searches.push_back({query, filter}); });
    return *model;
  }

  // A model that has applied its first reload.
  HistoryModel& loadedModel() {
    // EXPECT is used below because ASSERT needs a function that returns nothing. The list of
    // searches is emptied at the end, so tests count only what is asked after the first load.
    HistoryModel& m = make();
    m.reload();
    EXPECT_TRUE(test::waitUntil([&] { return m.loaded(); }));
    searches.clear();
    return m;
  }

  // Files a row straight in the store, with its picture or movie and its thumbnail, as the
  // history writes them; the model hears nothing of it.
  HistoryItem file(CaptureKind kind, const QString& text, QColor colour, int minutesAgo) {
    // The id also names the picture and the thumbnail, so rows never share files.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The month folder is fixed and does not follow the row's date. mkpath also creates the
    // history folder itself and succeeds when both are already there.
    QDir(folder()).mkpath(QStringLiteral("2026-03"));
    // A GIF counts as video here: it too gets an .mp4 name, filler bytes and a duration of 12
    // seconds.
    const bool video = kind == CaptureKind::recording || kind == CaptureKind::gif;
    const QString name = QStringLiteral("2026-03/") + id + (video ? QStringLiteral(".mp4") : QStringLiteral(".png"));
    const QString thumb = QStringLiteral("2026-03/") + id + QStringLiteral("-thumb.jpg");
    if (video) {
      QFile movie(QDir(folder()).filePath(name));
      EXPECT_TRUE(movie.open(QIODevice::WriteOnly));
      // Not a playable movie, just 2048 bytes that give the row a size. The file closes at the end
      // of this block, so the size read from disk further down is complete.
      movie.write(QByteArray(2048, 'v'));
    } else {
      EXPECT_TRUE(filled(colour).save(QDir(folder()).filePath(name)));
    }
    EXPECT_TRUE(filled(colour).save(QDir(folder()).filePath(thumb), "JPEG"));
    // The date counts back from now, so a larger minutesAgo means an older row and a later place
    // in the list. The byte size is taken from the file just written and leaves out the thumbnail.
    const HistoryItem row{id,   QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                          kind, name,
                          thumb, 320,
                          200,  1,
                          QStringLiteral("Notes"), text,
                          QFileInfo(QDir(folder()).filePath(name)).size(), video ? 12.0 : 0.0};
    // Waits for the store's answer, so the row is in the database when this function returns.
    EXPECT_TRUE(history().store()->add(row).result());
    return row;
  }

  void settle() {
    // A test that stopped before it used the history has no controller, and TearDown still calls
    // this.
    if (controller) test::settle(*controller);
  }

  // Declared first and so destroyed last: the folder is removed after the controller that keeps
  // its database there is gone.
  QTemporaryDir dir;
  test::ScratchPreferences prefs;
  // The model is not handed this clock in make(), yet its debounce and undo time move only as
  // tests advance it. It is declared before the controller and the model so that it outlives both.
  Async::ManualClock clock;
  std::unique_ptr<HistoryController> controller;
  std::unique_ptr<HistoryModel> model;
  std::vector<Search> searches;
  // One list for all actions, so it also shows their order. It must stay above recordings, which
  // keeps a reference to it.
  QStringList handed;
  // Notes "recording <history id>" among what is handed.
  struct Recordings : test::FakeRecordingResults {
    explicit Recordings(QStringList& handed) : handed(handed) {}
    void open(const Item& item) override { handed << QStringLiteral("recording ") + *item->historyID; }
    QStringList& handed;
  } recordings{handed};
  std::vector<test::Shown> toasts;
};

TEST_F(HistoryModelTest, KeystrokesUnderTheDebounceApartMakeOneQueryAfterTheLast) {
  const HistoryItem invoice = file(CaptureKind::area, QStringLiteral("invoice 2026"), Qt::red, 1);
  const HistoryItem inbox = file(CaptureKind::area, QStringLiteral("inbox zero"), Qt::blue, 2);
  HistoryModel& m = loadedModel();
  ASSERT_EQ(ids(m.items()), (QStringList{invoice.id, inbox.id}));

  m.setQuery(QStringLiteral("i"));
  clock.advance(40ms);
  m.setQuery(QStringLiteral("in"));
  clock.advance(40ms);
  m.setQuery(QStringLiteral("inv"));
  // By now 169 ms have passed since the first keystroke and 129 ms since the second. A debounce of
  // 90 ms that did not start again with each keystroke would have asked already.
  clock.advance(89ms);
  settle();
  EXPECT_TRUE(searches.empty()) << "89 ms after the third keystroke";
  clock.advance(1ms);
  // The request is noted as soon as the clock reaches 90 ms, but its answer comes later, hence the
  // wait for the rows. Of the three queries, "inv" is the one that leaves out "inbox zero".
  EXPECT_EQ(searches, (std::vector<Search>{{QStringLiteral("inv"), Filter::all}}));
  EXPECT_TRUE(test::waitUntil([&] { return m.items().size() == 1; }));
  EXPECT_EQ(ids(m.items()), QStringList{invoice.id});
  // A long stretch with no typing shows that no second query was left waiting.
  clock.advance(1s);
  settle();
  EXPECT_EQ(searches.size(), 1u);
}

TEST_F(HistoryModelTest, AThousandKeystrokesInABurstMakeOneQuery) {
  file(CaptureKind::area, QStringLiteral("a long letter"), Qt::red, 1);
  HistoryModel& m = loadedModel();
  QString typed;
  for (int i = 0; i < 1000; ++i) {
    // Runs through a to z again and again, so each assignment is a different and longer query.
    typed += QLatin1Char('a' + i % 26);
    m.setQuery(typed);
    // The burst lasts a whole second, many times the debounce, but no gap is longer than 1 ms, so
    // the query keeps being put off.
    clock.advance(1ms);
  }
  clock.advance(HistoryModel::debounce);
  settle();
  EXPECT_EQ(searches, (std::vector<Search>{{typed, Filter::all}}));
  EXPECT_TRUE(test::waitUntil([&] { return m.items().empty(); }));
}

TEST_F(HistoryModelTest, AnAssignmentReloadsAfterTheDebounceOrAtOnce) {
  struct Case {
    const char* name;
    std::function<void(HistoryModel&)> assign;
    // When the store is asked after the assignment.
    std::chrono::milliseconds after;
    Search expected;
  };
  const Case cases[] = {
      {"the same query again", [](HistoryModel& m) { m.setQuery(m.query()); }, 90ms, {QString(), Filter::all}},
      {"another query", [](HistoryModel& m) { m.setQuery(QStringLiteral("x")); }, 90ms,
       {QStringLiteral("x"), Filter::all}},
      {"the current filter again", [](HistoryModel& m) { m.setFilter(Filter::all); }, 0ms, {QString(), Filter::all}},
      {"another filter", [](HistoryModel& m) { m.setFilter(Filter::recordings); }, 0ms,
       {QString(), Filter::recordings}},
  };
  file(CaptureKind::area, QString(), Qt::red, 1);
  for (const Case& c : cases) {
    // Each case gets a new model, so the query "x" of one case does not carry over into the filter
    // cases, which expect an empty query.
    HistoryModel& m = loadedModel();
    c.assign(m);
    // For a filter the clock is not moved at all before the check, which proves that the request
    // does not wait.
    if (c.after > 0ms) {
      clock.advance(c.after - 1ms);
      EXPECT_TRUE(searches.empty()) << c.name;
      clock.advance(1ms);
    }
    EXPECT_EQ(searches, std::vector<Search>{c.expected}) << c.name;
    // Passes the debounce several times over, to catch an assignment that asks both at once and
    // again later.
    clock.advance(1s);
    settle();
    EXPECT_EQ(searches.size(), 1u) << c.name;
  }
}

TEST_F(HistoryModelTest, RecordingsAndScreenshotsFilterTheRows) {
  const HistoryItem shot = file(CaptureKind::window, QString(), Qt::red, 1);
  const HistoryItem movie = file(CaptureKind::recording, QString(), Qt::blue, 2);
  const HistoryItem gif = file(CaptureKind::gif, QString(), Qt::green, 3);
  HistoryModel& m = loadedModel();
  EXPECT_EQ(ids(m.items()), (QStringList{shot.id, movie.id, gif.id}));
  // The old rows stay until the store answers, so each step waits for a new number of rows: three,
  // then two, then one.
  m.setFilter(Filter::recordings);
  EXPECT_TRUE(test::waitUntil([&] { return m.items().size() == 2; }));
  EXPECT_EQ(ids(m.items()), (QStringList{movie.id, gif.id}));
  m.setFilter(Filter::screenshots);
  EXPECT_TRUE(test::waitUntil([&] { return m.items().size() == 1; }));
  EXPECT_EQ(ids(m.items()), QStringList{shot.id});
}

TEST_F(HistoryModelTest, ItemsSayTheyChangedOnlyWhenTheRowsDiffer) {
  file(CaptureKind::area, QString(), Qt::red, 1);
  HistoryModel& m = loadedModel();
  int changes = 0, totals = 0, loads = 0;
  QObject::connect(&m, &HistoryModel::itemsChanged, [&] { ++changes; });
  QObject::connect(&m, &HistoryModel::totalBytesChanged, [&] { ++totals; });
  QObject::connect(&m, &HistoryModel::loadedChanged, [&] { ++loads; });
  m.reload();
  settle();
  // The reload did ask the store; what it brought was the same as before, so none of the three
  // signals came.
  EXPECT_EQ(searches.size(), 1u);
  EXPECT_EQ((std::array{changes, totals, loads}), (std::array{0, 0, 0}));
  file(CaptureKind::area, QString(), Qt::blue, 0);
  m.reload();
  EXPECT_TRUE(test::waitUntil([&] { return m.items().size() == 2; }));
  // The new file raises the total along with the rows. The loaded signal stays silent because the
  // model was loaded already.
  EXPECT_EQ((std::array{changes, totals, loads}), (std::array{1, 1, 0}));
}

TEST_F(HistoryModelTest, AtMostFiveHundredRowsNewestFirstAndTheWholeHistorysSize) {
  qint64 total = 0;
  QStringList newest;
  // Row i is i minutes old, so the loop runs from newest to oldest. Rows 0 to 499 are expected in
  // the list; 500, 501 and 502 fall off its end but still count in the total.
  for (int i = 0; i < 503; ++i) {
    const HistoryItem row = file(CaptureKind::area, QString(), Qt::gray, i);
    total += row.bytes;
    if (i < 500) newest << row.id;
  }
  HistoryModel& m = loadedModel();
  EXPECT_EQ(ids(m.items()), newest);
  EXPECT_EQ(m.totalBytes(), total);
}

TEST_F(HistoryModelTest, DeleteTakesTheRowAwayAtOnceAndItsFilesWhenTheUndoTimeIsOver) {
  const HistoryItem first = file(CaptureKind::area, QString(), Qt::red, 1);
  const HistoryItem second = file(CaptureKind::area, QString(), Qt::blue, 2);
  HistoryModel& m = loadedModel();
  const qint64 before = m.totalBytes();
  ASSERT_EQ(before, first.bytes + second.bytes);
  const QString picture = QDir(folder()).filePath(first.fileName);

  m.deleteItem(first);
  EXPECT_EQ(ids(m.items()), QStringList{second.id});
  EXPECT_EQ(ids(m.deleted()), QStringList{first.id});
  // The size still includes the deleted row, since its files stay on disk until the undo time is
  // over.
  EXPECT_EQ(m.totalBytes(), before);
  // Until the undo time is over nothing leaves the disk, and a reload does not bring the row back.
  m.reload();
  settle();
  // One millisecond short of the undo time; the single millisecond further down is what sets off
  // the deletion.
  clock.advance(HistoryModel::undoTime - 1ms);
  settle();
  EXPECT_EQ(history().store()->count().result().value(), 2);
  EXPECT_TRUE(QFile::exists(picture));
  EXPECT_EQ(ids(m.items()), QStringList{second.id});

  clock.advance(1ms);
  EXPECT_TRUE(m.deleted().empty());
  // The store has deleted the row and its files, and the history said so.
  EXPECT_TRUE(test::waitUntil([&] { return history().store()->count().result().value() == 1; }));
  // The row's disappearance from the database is not taken as proof that its file is gone; the
  // history is settled before the file is looked for.
  settle();
  EXPECT_FALSE(QFile::exists(picture));
  // Drops the request made by the reload above. The one counted next comes from the history's own
  // notice of the deletion, which the model answers after the debounce, as it does a keystroke.
  searches.clear();
  clock.advance(HistoryModel::debounce);
  EXPECT_EQ(searches.size(), 1u);
  EXPECT_TRUE(test::waitUntil([&] { return m.totalBytes() == second.bytes; }));
  EXPECT_EQ(ids(m.items()), QStringList{second.id});
}

// Undo within the time brings back every row deleted since the last undo time began, each
// deletion giving the whole time again; nothing is deleted later.
TEST_F(HistoryModelTest, UndoBringsBackEveryRowDeletedWithinTheUndoTime) {
  const HistoryItem first = file(CaptureKind::area, QString(), Qt::red, 1);
  const HistoryItem second = file(CaptureKind::recording, QString(), Qt::blue, 2);
  const HistoryItem third = file(CaptureKind::area, QString(), Qt::green, 3);
  HistoryModel& m = loadedModel();
  m.deleteItem(first);
  clock.advance(HistoryModel::undoTime - 1s);
  m.deleteItem(second);
  // The first row was deleted 2 × undoTime − 2 s ago and the second undoTime − 1 s ago. Both are
  // still held because the second deletion started the time again for the two together.
  clock.advance(HistoryModel::undoTime - 1s);
  EXPECT_EQ(ids(m.deleted()), (QStringList{first.id, second.id}));
  EXPECT_EQ(ids(m.items()), QStringList{third.id});

  m.undoDelete();
  EXPECT_TRUE(m.deleted().empty());
  EXPECT_TRUE(test::waitUntil([&] { return m.items().size() == 3; }));
  // The rows return to their places by date, not at the end of the list.
  EXPECT_EQ(ids(m.items()), (QStringList{first.id, second.id, third.id}));
  // Twice the undo time, so a deletion that the undo failed to cancel would have run by now.
  clock.advance(2 * HistoryModel::undoTime);
  settle();
  EXPECT_EQ(history().store()->count().result().value(), 3);
  for (const HistoryItem& row : {first, second})
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath(row.fileName))) << row.fileName.toStdString();
}

// The undo goes with the window: a model that goes deletes what it held back.
TEST_F(HistoryModelTest, AModelThatGoesDeletesWhatWaitedForTheUndoTime) {
  const HistoryItem first = file(CaptureKind::area, QString(), Qt::red, 1);
  file(CaptureKind::area, QString(), Qt::blue, 2);
  HistoryModel& m = loadedModel();
  m.deleteItem(first);
  // The clock has not moved since the deletion, so it is the model's end that deletes the row, not
  // the undo time running out.
  model.reset();
  EXPECT_TRUE(test::waitUntil([&] { return history().store()->count().result().value() == 1; }));
  settle();
  EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(first.fileName)));
}

TEST_F(HistoryModelTest, CopyTextPutsTheWholeTextOnTheClipboardAndShowsItsStart) {
  QString text;
  // 300 characters, well over the 140 that the toast shows, so a clipboard holding just the
  // toast's text would be noticed.
  for (int i = 0; i < 300; ++i) text += QChar(u'a' + i % 26);
  const HistoryItem row = file(CaptureKind::area, text, Qt::red, 1);
  HistoryModel& m = loadedModel();
  m.copyText(row);
  EXPECT_EQ(QGuiApplication::clipboard()->text().size(), 300);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, QStringLiteral("Text copied"));
  EXPECT_EQ(toasts[0].symbol, QStringLiteral("text.viewfinder"));
  EXPECT_EQ(toasts[0].detail, text.left(140));

  // A marker on the clipboard: copying from a row without text must neither replace nor clear it.
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  m.copyText(file(CaptureKind::area, QString(), Qt::blue, 2));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[1], (test::Shown{QStringLiteral("No text found"), std::nullopt,
                                    QStringLiteral("text.magnifyingglass")}));
}

TEST_F(HistoryModelTest, RowActionsHandTheRebuiltCaptureOnByKind) {
  const HistoryItem still = file(CaptureKind::area, QString(), Qt::red, 1);
  const HistoryItem movie = file(CaptureKind::recording, QString(), Qt::blue, 2);
  HistoryModel& m = loadedModel();
  for (const HistoryItem& row : {still, movie}) {
    // Each waitFor runs the event loop until the action is finished, so the notes stand in the
    // order of these calls.
    QCoro::waitFor(m.open(row));
    QCoro::waitFor(m.copy(row));
    QCoro::waitFor(m.saveAs(row, nullptr));
    QCoro::waitFor(m.pin(row));
    m.reveal(row);
  }
  const QString stillFile = QDir(folder()).filePath(still.fileName);
  const QString movieFile = QDir(folder()).filePath(movie.fileName);
  // Nine entries for ten calls: a recording is not pinned, and that brings no toast either. The
  // two toasts come from the two copies.
  EXPECT_EQ(handed, (QStringList{"editor " + still.id, "copy " + still.id, "saveAs " + still.id,
                                 "pin " + still.id, "reveal " + stillFile, "recording " + movie.id,
                                 "copy " + movie.id, "saveAs " + movie.id, "reveal " + movieFile}));
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0], (test::Shown{QStringLiteral("Copied to the clipboard"), std::nullopt,
                                    QStringLiteral("doc.on.clipboard.fill")}));
}

TEST_F(HistoryModelTest, ARowWhoseFilesAreGoneHasNoThumbnailAndItsActionsSaySo) {
  const HistoryItem row = file(CaptureKind::area, QString(), Qt::red, 1);
  ASSERT_TRUE(QFile::remove(QDir(folder()).filePath(row.fileName)));
  ASSERT_TRUE(QFile::remove(QDir(folder()).filePath(row.thumbnailName)));
  HistoryModel& m = loadedModel();
  EXPECT_TRUE(m.thumbnail(row).isNull());
  QCoro::waitFor(m.open(row));
  QCoro::waitFor(m.copy(row));
  QCoro::waitFor(m.saveAs(row, nullptr));
  QCoro::waitFor(m.pin(row));
  EXPECT_TRUE(handed.isEmpty());
  const test::Shown missing{QStringLiteral("Couldn't open the capture"),
                            QStringLiteral("The file is missing."),
                            QStringLiteral("exclamationmark.triangle.fill")};
  // One toast for each of the four actions; none of them fails silently or reaches the capture
  // actions.
  EXPECT_EQ(toasts, std::vector<test::Shown>(4, missing));

  // A thumbnail that comes back is read then: nothing was kept for the missing one.
  ASSERT_TRUE(filled(Qt::red).save(QDir(folder()).filePath(row.thumbnailName), "JPEG"));
  EXPECT_TRUE(showsColour(m.thumbnail(row), Qt::red));
}

// A double click on a row whose capture cannot be reopened says why instead of doing
// nothing: its file is gone, or no longer holds a picture.
TEST_F(HistoryModelTest, OpeningARowWhosePictureIsMissingOrDamagedSaysWhich) {
  const struct {
    const char* name;
    CaptureKind kind;
    std::optional<QByteArray> bytes;  // none: the file is deleted
    const char* detail;
  } cases[] = {
      {"a still deleted", CaptureKind::area, std::nullopt, "The file is missing."},
      {"a still overwritten", CaptureKind::window, QByteArray("not a picture any more"),
       "The file is damaged."},
      {"a still cut short", CaptureKind::screen, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "The file is damaged."},
      {"a recording deleted", CaptureKind::recording, std::nullopt, "The file is missing."},
  };
  // Loaded before any row is filed, so the rows opened below are not in its list; opening works
  // from the row it is handed.
  HistoryModel& m = loadedModel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HistoryItem row = file(c.kind, QString(), Qt::red, 1);
    const QString path = QDir(folder()).filePath(row.fileName);
    // Every case removes the good file first; the damaged ones then get a new file under the same
    // name.
    ASSERT_TRUE(QFile::remove(path));
    if (c.bytes) {
      QFile damaged(path);
      ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
      damaged.write(*c.bytes);
    }
    toasts.clear();
    QCoro::waitFor(m.open(row));
    // The list is not cleared between cases, so it must stay empty through all of them.
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(toasts, (std::vector<test::Shown>{{QStringLiteral("Couldn't open the capture"),
                                                 QString::fromUtf8(c.detail),
                                                 QStringLiteral("exclamationmark.triangle.fill")}}));
  }
}

// A picture whose header claims more pixels than the readers take is refused from its
// header, before a pixel is decoded: a toast says why, and nothing opens.
TEST_F(HistoryModelTest, APictureOverTheReadersBoundIsRefusedWithAToast) {
  const HistoryItem row = file(CaptureKind::area, QString(), Qt::red, 1);
  // A PNG of 20000 x 20000 pixels by its header: 400 million pixels, 1.6 GB decoded.
  const QByteArray huge(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x4e\x20\x00\x00\x4e\x20"
      "\x08\x06\x00\x00\x00\xe3\x70\x46\x39\x00\x00\x00\x08\x49\x44\x41\x54\x78\x9c\x03\x00\x00\x00\x00"
      "\x01\x48\x06\x89\xd2\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
      65);
  QFile picture(QDir(folder()).filePath(row.fileName));
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(picture.write(huge), huge.size());
  // Closed before the model opens the row, so that all 65 bytes are on disk when they are read.
  picture.close();
  HistoryModel& m = loadedModel();
  QCoro::waitFor(m.open(row));
  QCoro::waitFor(m.copy(row));
  EXPECT_TRUE(handed.isEmpty());
  const test::Shown refused{
      QStringLiteral("Couldn't open the capture"),
      QStringLiteral("The picture is 20000 × 20000 pixels, more than Pictavo can open."),
      QStringLiteral("exclamationmark.triangle.fill")};
  // Opening and copying are refused separately, each with its own toast.
  EXPECT_EQ(toasts, (std::vector<test::Shown>{refused, refused}));
}

TEST_F(HistoryModelTest, AThumbnailIsReadOnceThenKept) {
  const HistoryItem row = file(CaptureKind::area, QString(), Qt::red, 1);
  HistoryModel& m = loadedModel();
  const QImage first = m.thumbnail(row);
  EXPECT_TRUE(showsColour(first, Qt::red));
  // Rewritten behind the history's back: the window keeps what it read.
  ASSERT_TRUE(filled(Qt::blue).save(QDir(folder()).filePath(row.thumbnailName), "JPEG"));
  // Copies of a QImage share their cache key, while a file read again would get a new one. Equal
  // keys therefore prove that the kept picture was returned.
  EXPECT_EQ(m.thumbnail(row).cacheKey(), first.cacheKey());
  m.reload();
  settle();
  EXPECT_EQ(m.thumbnail(row).cacheKey(), first.cacheKey()) << "a reload the history did not bring";
}

// "Hide Sensitive Data" (or an edit) writes the filed still's thumbnail again while the
// window is open: the window shows the new picture, not the one the edit hid.
TEST_F(HistoryModelTest, AnUpdateOfAFiledStillShowsItsNewThumbnail) {
  // Filed through the history and not with file(), because the update below needs the same capture
  // object that was added.
  const Item capture = std::make_shared<CaptureItem>(CaptureKind::area, filled(Qt::red, {600, 400}), 1,
                                                     QStringLiteral("Mail"), QDateTime::currentDateTime());
  history().add(capture);
  settle();
  HistoryModel& m = make();
  m.reload();
  ASSERT_TRUE(test::waitUntil([&] { return m.items().size() == 1; }));
  // The thumbnail is read once before the update, so the model has a kept red picture that it must
  // let go of.
  const HistoryItem row = m.items().front();
  ASSERT_TRUE(showsColour(m.thumbnail(row), Qt::red));
  // Lets a reload that may still be waiting go by, so that told counts what the update brings.
  clock.advance(1s);
  settle();

  // The rectangle covers the whole 600 × 400 picture, so the middle pixel that showsColour looks
  // at turns from red to green.
  capture->document.annotations.push_back(Annotation(QUuid::createUuid(), Annotation::Kind::rectangle, {0, 0},
                                                     Point{600, 400}, {}, RGBA::Green(), 4, true, QString(), 24, 0));
  // The row itself stays the same: the grid is still told, and then shows the new picture.
  int told = 0;
  QObject::connect(&m, &HistoryModel::itemsChanged, &m, [&] { ++told; });
  history().update(capture);
  ASSERT_TRUE(test::waitUntil([&] {
    // The manual clock does not run by itself, and the debounce begins only once the history's
    // notice arrives. Advancing on every try gets past it whenever that is.
    clock.advance(HistoryModel::debounce);
    return told > 0;
  }));
  EXPECT_EQ(m.items().front(), row);
  EXPECT_TRUE(showsColour(m.thumbnail(row), RGBA::Green().qColor()));
}

TEST_F(HistoryModelTest, WithoutAStoreNothingLoadsAndNothingFails) {
  // A file where the history's folder should be: the store cannot be opened.
  QFile blocker(folder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ASSERT_EQ(history().store(), nullptr);
  HistoryItem row;
  // The row is made by hand, since file() needs a store to add it to.
  row.id = QStringLiteral("A");
  row.fileName = QStringLiteral("2026-03/A.png");
  row.thumbnailName = QStringLiteral("2026-03/A-thumb.jpg");
  HistoryModel& m = make();
  m.reload();
  m.setQuery(QStringLiteral("word"));
  m.setFilter(Filter::recordings);
  clock.advance(1s);
  QCoreApplication::processEvents();
  // Without a store the search is not even announced, neither for the reload nor for the new query
  // and filter.
  EXPECT_TRUE(searches.empty());
  EXPECT_FALSE(m.loaded());
  EXPECT_TRUE(m.items().empty());
  EXPECT_TRUE(m.thumbnail(row).isNull());
  m.deleteItem(row);
  m.reveal(row);
  QCoro::waitFor(m.open(row));
  QCoro::waitFor(m.copy(row));
  // Deleting, revealing, opening and copying all do nothing, without a toast to say so.
  EXPECT_TRUE(handed.isEmpty());
  EXPECT_TRUE(toasts.empty());
}

TEST_F(HistoryModelTest, AFailingSearchShowsAnEmptyLoadedHistory) {
  file(CaptureKind::area, QStringLiteral("invoice"), Qt::red, 1);
  HistoryModel& m = loadedModel();
  ASSERT_EQ(m.items().size(), 1u);
  ASSERT_GT(m.totalBytes(), 0);
  // Another program breaks the database under the history.
  {
    auto db = SQLiteDatabase::open(QDir(folder()).filePath(QStringLiteral("history.sqlite")));
    ASSERT_TRUE(db);
    // With the table renamed, the history's queries no longer find it and fail, while the database
    // file itself stays readable.
    ASSERT_TRUE(db.value()->execute(QStringLiteral("ALTER TABLE captures RENAME TO broken"), {}));
  }
  m.reload();
  // Rows and size both drop to nothing, and loaded stays true, so a failure looks like an empty
  // history and not like one still loading. An error passed to report() would fail the test.
  EXPECT_TRUE(test::waitUntil([&] { return m.items().empty() && m.totalBytes() == 0; }));
  EXPECT_TRUE(m.loaded());
}

TEST_F(HistoryModelTest, AModelGoneBeforeItsReloadComesBackIsLeftAlone) {
  for (int i = 0; i < 50; ++i) file(CaptureKind::area, QString(), Qt::red, i);
  // Does not wait for the answer, so the model is destroyed while its reload may still be under
  // way and its query is waiting for the debounce.
  make().reload();
  model->setQuery(QStringLiteral("a"));
  model.reset();
  // Goes past the debounce of a model that no longer exists; its query "a" must not be asked.
  clock.advance(1s);
  settle();
  // Its answer reached no one and its pending search was never asked: only the reload's
  // went out. The history serves the next model whole.
  EXPECT_EQ(searches, (std::vector<Search>{{QString(), Filter::all}}));
  EXPECT_TRUE(handed.isEmpty());
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(loadedModel().items().size(), 50u);
}

}  // namespace
}  // namespace tovi
