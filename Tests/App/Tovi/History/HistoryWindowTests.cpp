// The one history window over a real history in a temporary folder, on a manual clock:
// opening, opening again, closing, the frame it comes back in, and its header and grid.
#include "Tovi/History/HistoryWindowController.h"

#include "Platform/Async.h"
#include "Platform/DefaultsStore.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/History/HistoryController.h"
#include "Tovi/History/HistoryView.h"

#include "Support/FakeCaptureActions.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeRecordingResults.h"
#include "Support/ScratchHistory.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QUuid>

#include <chrono>
#include <memory>

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Filter = HistoryStore::Filter;

// Members are destroyed in reverse order, so the controller goes before the preferences and the
// folder it was built on. The clock is passed to nothing; tests move time only by advancing it.
class HistoryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // Closes the window while the objects that show() handed to it still exist. Deferred deletes
  // have to be sent by hand because no event loop runs here to carry them out.
  void TearDown() override {
    if (HistoryView* window = HistoryWindowController::window()) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
  }

  // Assigning destroys any earlier controller, so a test picks its folder before show() hands out
  // a pointer to the controller.
  HistoryController& history(const QString& folder) {
    controller = test::scratchHistory(folder, *prefs);
    return *controller;
  }
  // Built on first use and then kept, whichever folder it was given. A test that has already
  // called history(folder) therefore gets that same controller inside show().
  HistoryController& history() { return controller ? *controller : history(dir.filePath(QStringLiteral("History"))); }

  // Hands out plain pointers; the fixture keeps ownership of both objects.
  HistoryWindowController::Services services() {
    HistoryWindowController::Services s;
    s.history = &history();
    s.defaults = &prefs->defaults();
    return s;
  }

  void show(const QString& query) {
    HistoryWindowController::show(query, services(), actions, recordings, notifier);
  }

  // Counts the store searches of the open window's model from now on.
  void countSearches() {
    // Call after show(), since there is no model before it. The model is also the context object,
    // so the connection ends with it and each newly opened window needs a new call.
    QObject::connect(HistoryWindowController::model(), &HistoryModel::searched,
                     HistoryWindowController::model(), [this](const QString& query, Filter) { searched << query; });
  }

  void settle() {
    if (controller) test::settle(*controller);
  }

  // Adds a row to the store only; the picture and thumbnail it names are not written. Taking
  // result() means the add is over before the next step, and the fresh id keeps repeated calls
  // from clashing.
  void addRow() {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    HistoryItem row;
    row.id = id;
    row.created = QDateTime::currentDateTime();
    row.fileName = "2026-03/" + id + ".png";
    row.thumbnailName = "2026-03/" + id + "-thumb.jpg";
    ASSERT_TRUE(history().store()->add(row).result());
  }

  QTemporaryDir dir;
  test::ScratchPreferences prefs;
  test::FakeCaptureActions actions;
  Async::ManualClock clock;
  test::FakeNotifier notifier;
  test::FakeRecordingResults recordings;
  std::unique_ptr<HistoryController> controller;
  QStringList searched;
};

TEST_F(HistoryWindowTest, ANewWindowLoadsAtOnceAndAgainAfterTheDebounce) {
  addRow();
  show(QString());
  HistoryView* window = HistoryWindowController::window();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("History"));
  EXPECT_EQ(window->size(), QSize(980, 680));
  EXPECT_EQ(window->minimumSize(), QSize(560, 400));
  EXPECT_TRUE(WindowRegistry::isTracked(window));
  HistoryModel* model = HistoryWindowController::model();
  ASSERT_TRUE(model);
  // Connected after show(), so the search made while opening is not in the list, and the single
  // entry expected below is the delayed one.
  countSearches();
  // The first reload was asked for inside show(): it applies without the clock moving.
  EXPECT_TRUE(test::waitUntil([&] { return model->loaded(); }));
  EXPECT_EQ(model->items().size(), 1u);
  EXPECT_EQ(window->grid()->model()->rowCount(), 1);
  // Both sides of the 90 ms delay: nothing at 89, exactly one search at 90.
  clock.advance(89ms);
  EXPECT_TRUE(searched.isEmpty());
  clock.advance(1ms);
  EXPECT_EQ(searched, QStringList{QString()});
}

TEST_F(HistoryWindowTest, ShowingAgainKeepsOneWindowAndReplacesOnlyAGivenSearch) {
  show(QString());
  // A QPointer turns null if its object is deleted, so a replacement window could not pass the
  // comparisons below.
  const QPointer<HistoryView> window = HistoryWindowController::window();
  const QPointer<HistoryModel> model = HistoryWindowController::model();
  // Lets the delayed search from opening go by before counting starts.
  clock.advance(1s);
  countSearches();
  model->setQuery(QStringLiteral("typed"));
  clock.advance(1s);
  searched.clear();

  // An empty query leaves the typed one alone and starts no search, even after a full second, far
  // beyond the 90 ms.
  show(QString());
  EXPECT_EQ(HistoryWindowController::window(), window.data());
  EXPECT_EQ(HistoryWindowController::model(), model.data());
  EXPECT_EQ(model->query(), QStringLiteral("typed"));
  clock.advance(1s);
  EXPECT_TRUE(searched.isEmpty());

  show(QStringLiteral("word"));
  EXPECT_EQ(HistoryWindowController::window(), window.data());
  EXPECT_EQ(model->query(), QStringLiteral("word"));
  EXPECT_EQ(window->searchField()->text(), QStringLiteral("word"));
  clock.advance(89ms);
  EXPECT_TRUE(searched.isEmpty());
  clock.advance(1ms);
  EXPECT_EQ(searched, QStringList{QStringLiteral("word")});
}

TEST_F(HistoryWindowTest, ClosedAndOpenedAgainItIsNewAndWhereItWasLeft) {
  show(QStringLiteral("first"));
  QPointer<HistoryView> window = HistoryWindowController::window();
  QPointer<HistoryModel> model = HistoryWindowController::model();
  // The filter and the query "first" must be gone after reopening, while the geometry set next
  // must return.
  model->setFilter(Filter::recordings);
  window->setGeometry(QRect(130, 90, 700, 500));
  ASSERT_TRUE(window->close());
  // The controller lets go of both at once on closing; the objects themselves last until the
  // deferred deletes are sent.
  EXPECT_EQ(HistoryWindowController::window(), nullptr);
  EXPECT_EQ(HistoryWindowController::model(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(model.isNull());
  EXPECT_TRUE(prefs->defaults().get<QByteArray>(QStringLiteral("ToviHistory")));

  show(QString());
  HistoryView* again = HistoryWindowController::window();
  ASSERT_TRUE(again);
  EXPECT_EQ(HistoryWindowController::model()->query(), QString());
  EXPECT_EQ(HistoryWindowController::model()->filter(), Filter::all);
  EXPECT_TRUE(again->filterSegment(0)->isChecked());
  EXPECT_EQ(again->geometry(), QRect(130, 90, 700, 500));
}

TEST_F(HistoryWindowTest, TheHeaderWritesTheQueryAndTheFilter) {
  show(QString());
  HistoryView* window = HistoryWindowController::window();
  HistoryModel* model = HistoryWindowController::model();
  clock.advance(1s);
  settle();
  countSearches();
  EXPECT_EQ(window->searchField()->placeholderText(), QStringLiteral("Search text on your captures"));
  // The keys go straight to the field, so the window needs no keyboard focus. Both arrive without
  // the clock moving, so they share one search for "ab" and none is made for "a".
  for (const QString& key : {QStringLiteral("a"), QStringLiteral("b")}) {
    QKeyEvent press(QEvent::KeyPress, key == QStringLiteral("a") ? Qt::Key_A : Qt::Key_B, Qt::NoModifier, key);
    QCoreApplication::sendEvent(window->searchField(), &press);
  }
  EXPECT_EQ(model->query(), QStringLiteral("ab"));
  clock.advance(90ms);
  EXPECT_EQ(searched, QStringList{QStringLiteral("ab")});

  const QStringList titles{"All", "Screenshots", "Recordings"};
  const Filter filters[] = {Filter::all, Filter::screenshots, Filter::recordings};
  // Segment 1 comes twice to show that choosing the current filter searches again. The clock
  // stands still here, so a filter change searches without the typing delay.
  for (int i : {2, 1, 1, 0}) {
    EXPECT_EQ(window->filterSegment(i)->text(), titles[i]);
    searched.clear();
    window->filterSegment(i)->click();
    EXPECT_EQ(model->filter(), filters[i]);
    EXPECT_EQ(searched.size(), 1) << "segment " << i << ", chosen again too";
  }
  // The other direction, from model to header. The loop ended on segment 0, so segment 2 has to
  // become checked through this call.
  model->setFilter(Filter::recordings);
  EXPECT_TRUE(window->filterSegment(2)->isChecked());
}

TEST_F(HistoryWindowTest, WithoutAStoreTheWindowOpensEmptyAndNotLoaded) {
  // A plain file takes the place of the folder, so the history cannot make its directory there and
  // has no store.
  const QString blocked = dir.filePath(QStringLiteral("History"));
  QFile blocker(blocked);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ASSERT_EQ(history(blocked).store(), nullptr);
  show(QString());
  ASSERT_TRUE(HistoryWindowController::window());
  clock.advance(1s);
  // Delivers whatever is queued, so that "not loaded" does not merely mean "not delivered yet".
  QCoreApplication::processEvents();
  EXPECT_FALSE(HistoryWindowController::model()->loaded());
  EXPECT_EQ(HistoryWindowController::window()->grid()->model()->rowCount(), 0);
}

TEST_F(HistoryWindowTest, ClosedWhileItsReloadIsUnderWay) {
  for (int i = 0; i < 20; ++i) addRow();
  show(QString());
  // Leaves a delayed search pending on top of the load begun by show().
  HistoryWindowController::model()->setQuery(QStringLiteral("row"));
  HistoryWindowController::window()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Time passes the delay and the outstanding work finishes after the model is deleted; a late
  // result that still used it would surface here.
  clock.advance(1s);
  settle();
  EXPECT_EQ(HistoryWindowController::window(), nullptr);
}

}  // namespace
}  // namespace tovi
