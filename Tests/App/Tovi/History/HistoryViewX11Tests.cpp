// The history window's content over a real history in a temporary folder, on a manual
// clock: the summary, the empty states, the context menus, the search box, the grid's
// columns and a picture of three cells.
#include "Tovi/History/HistoryView.h"

#include "Platform/Async.h"
#include "Tovi/History/HistoryCell.h"
#include "Tovi/History/HistoryController.h"
#include "Tovi/History/HistoryGrid.h"
#include "Tovi/History/HistoryModel.h"
#include "ToviKit/Files/ByteCountFormatter.h"

#include "Support/FakeCaptureActions.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeRecordingResults.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchHistory.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <memory>

namespace tovi {
namespace {

using namespace std::chrono_literals;

// Fixture built anew for each test: a history in a temporary folder, a model over it, and a view
// over the model. file() writes rows to the store, load() or search() brings them into the model,
// and the tests then read the view's widgets.
class HistoryViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Numbers and dates formatted through the default locale would otherwise vary by machine, and
    // the tests compare exact strings and a picture.
    QLocale::setDefault(QLocale::c());
    history = test::scratchHistory(dir.filePath(QStringLiteral("History")), *prefs);
    model = std::make_unique<HistoryModel>(history.get(), HistoryModel::Services{}, actions, recordings,
                                           notifier);
    view = std::make_unique<HistoryView>(*model);
  }

  // Takes things down in reverse order of use, since the view was built on the model and the model
  // on the history. The history is settled while its folder still exists; the folder goes later,
  // with the members.
  void TearDown() override {
    view.reset();
    model.reset();
    test::settle(*history);
    QLocale::setDefault(QLocale::system());
  }

  // Files a row straight in the store with a thumbnail of `colour`.
  HistoryItem file(CaptureKind kind, const QString& text, const QString& app, QColor colour, qint64 bytes,
                   double duration, int minutesAfter) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString folder = history->store()->folder();
    // QImage::save does not create folders, so the month's folder has to exist before the
    // thumbnail is written.
    QDir(folder).mkpath(QStringLiteral("2026-03"));
    HistoryItem row;
    row.id = id;
    // Counts minutes from 14:07, so minutesAfter 2 gives 14:09. Different values give rows an
    // order in time that does not depend on how fast the test runs.
    row.created = QDateTime(QDate(2026, 3, 5), QTime(14, 7)).addSecs(60 * minutesAfter);
    row.kind = kind;
    // Only the thumbnail is written below; no file is made under this name.
    row.fileName = QStringLiteral("2026-03/") + id + QStringLiteral(".png");
    row.thumbnailName = QStringLiteral("2026-03/") + id + QStringLiteral("-thumb.jpg");
    // The same 16:10 shape as the 320 by 200 thumbnail, though the thumbnail is not scaled from a
    // picture of this size.
    row.pixelWidth = 2880;
    row.pixelHeight = 1800;
    row.appName = app;
    row.text = text;
    row.bytes = bytes;
    row.duration = duration;
    QImage thumbnail(320, 200, QImage::Format_RGB32);
    thumbnail.fill(colour);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void and this one
    // returns the row.
    EXPECT_TRUE(thumbnail.save(QDir(folder).filePath(row.thumbnailName), "JPEG"));
    // Taking the result here means the add has finished before the row is returned. Nothing tells
    // the model about it, so callers go on to load() or search().
    EXPECT_TRUE(history->store()->add(row).result());
    return row;
  }

  // Settles the history again on each turn of the wait, until the model reports that it has
  // loaded.
  void load() {
    model->reload();
    ASSERT_TRUE(test::waitUntil([&] {
      test::settle(*history);
      return model->loaded();
    }));
  }

  // Types `query` and lets its reload apply.
  void search(const QString& query) {
    // The order matters: the query starts the debounce, the manual clock then passes exactly that
    // delay with no real waiting, and only then is there work to settle and events to deliver.
    model->setQuery(query);
    clock.advance(HistoryModel::debounce);
    test::settle(*history);
    QCoreApplication::processEvents();
  }

  // A separator becomes a dash in the list, so a comparison also checks where it stands.
  static QStringList titles(QMenu* menu) {
    QStringList list;
    for (QAction* action : menu->actions()) list << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return list;
  }

  // Members are destroyed from the last to the first, so the folder, declared first, outlives the
  // history stored in it, and the fakes outlive the model that was given them.
  QTemporaryDir dir;
  test::ScratchPreferences prefs;
  Async::ManualClock clock;
  std::unique_ptr<HistoryController> history;
  test::FakeCaptureActions actions;
  test::FakeNotifier notifier;
  test::FakeRecordingResults recordings;
  std::unique_ptr<HistoryModel> model;
  std::unique_ptr<HistoryView> view;
};

// The sizes add up to 12,000,000 bytes. The three pelican rows alone make 11,000,000, so a summary
// that sized only the matches would fail after the search.
TEST_F(HistoryViewTest, TheSummaryCountsTheRowsShownAndSizesTheWholeHistory) {
  file(CaptureKind::area, QStringLiteral("pelican"), QString(), Qt::red, 4'000'000, 0, 0);
  file(CaptureKind::area, QStringLiteral("pelican"), QString(), Qt::green, 4'000'000, 0, 1);
  file(CaptureKind::recording, QStringLiteral("pelican"), QString(), Qt::blue, 3'000'000, 12, 2);
  file(CaptureKind::area, QStringLiteral("heron"), QString(), Qt::gray, 1'000'000, 0, 3);
  load();
  EXPECT_EQ(view->summary()->text(), QStringLiteral("4 items · ") + ByteCountFormatter::file(12'000'000));
  search(QStringLiteral("pelican"));
  EXPECT_EQ(view->summary()->text(), QStringLiteral("3 items · ") + ByteCountFormatter::file(12'000'000));
  // With no matches the count drops to 0 but the size stays. The size is written out here, which
  // also pins the formatter's own output.
  search(QStringLiteral("zebra"));
  EXPECT_EQ(view->summary()->text(), QStringLiteral("0 items · 12 MB"));
}

TEST_F(HistoryViewTest, TheEmptyStateSaysWhyThereAreNoRowsOnceLoaded) {
  EXPECT_EQ(view->emptyState(), std::nullopt) << "not loaded: an empty grid";
  EXPECT_EQ(view->grid()->model()->rowCount(), 0);
  // isVisibleTo asks whether the grid would show if the view did. The view is never shown in this
  // test, so isVisible would be false throughout.
  EXPECT_TRUE(view->grid()->isVisibleTo(view.get()));

  load();
  const HistoryView::EmptyState first{QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("No captures yet"),
                                      QStringLiteral("Your screenshots and recordings appear here. Text on them is "
                                                     "searchable.")};
  EXPECT_EQ(view->emptyState(), first);
  EXPECT_FALSE(view->grid()->isVisibleTo(view.get()));
  EXPECT_TRUE(view->findChildren<QLabel*>().size() > 0);

  // The leading spaces are deliberate: the title must quote the query exactly as typed.
  search(QStringLiteral("  Zebra crossing"));
  const HistoryView::EmptyState second{QStringLiteral("text.magnifyingglass"),
                                       QStringLiteral("Nothing matches “  Zebra crossing”"),
                                       QStringLiteral("Search finds any text that was on a capture, and app names.")};
  EXPECT_EQ(view->emptyState(), second);
  // Looks for the title in a label that would be seen, so the state has to reach the widgets and
  // not just emptyState().
  bool titled = false;
  for (QLabel* label : view->findChildren<QLabel*>()) titled |= label->text() == second.title && label->isVisibleTo(view.get());
  EXPECT_TRUE(titled);

  // The row is added after the first load, so the search's own reload has to find it, and
  // lower-case "zebra" has to match "Zebra".
  file(CaptureKind::area, QStringLiteral("Zebra crossing"), QString(), Qt::red, 10, 0, 0);
  search(QStringLiteral("zebra"));
  EXPECT_EQ(view->emptyState(), std::nullopt);
  EXPECT_TRUE(view->grid()->isVisibleTo(view.get()));
}

// The row has nothing set but its kind, so the entries cannot depend on a file or text. Recordings
// and GIFs get Open in place of Edit, and no Pin to Screen or Copy Text.
TEST_F(HistoryViewTest, TheContextMenuOffersTheActionsOfTheRowsKind) {
  const QStringList still{"Edit", "Copy", "Save As…", "Pin to Screen", "Copy Text", "Show in Folder", "—", "Delete"};
  const QStringList video{"Open", "Copy", "Save As…", "Show in Folder", "—", "Delete"};
  const std::pair<CaptureKind, QStringList> cases[] = {{CaptureKind::area, still},      {CaptureKind::window, still},
                                                       {CaptureKind::scrolling, still}, {CaptureKind::recording, video},
                                                       {CaptureKind::gif, video}};
  for (const auto& [kind, expected] : cases) {
    HistoryItem row;
    row.kind = kind;
    QMenu* menu = view->contextMenu(row);
    EXPECT_EQ(titles(menu), expected) << rawValue(kind).toStdString();
    delete menu;
  }
}

TEST_F(HistoryViewTest, DeleteFromTheMenuTakesTheRowOutOfTheGrid) {
  const HistoryItem gone = file(CaptureKind::area, QString(), QString(), Qt::red, 10, 0, 0);
  file(CaptureKind::area, QString(), QString(), Qt::green, 10, 0, 1);
  load();
  ASSERT_EQ(view->grid()->model()->rowCount(), 2);
  QMenu* menu = view->contextMenu(gone);
  // Relies on Delete being the last entry, as the menu test above requires. trigger() runs the
  // connected slots before the menu is deleted.
  menu->actions().last()->trigger();
  delete menu;
  // Checked without waiting: the row must leave the grid as soon as the action has run. Its return
  // after Undo is waited for.
  EXPECT_EQ(view->grid()->model()->rowCount(), 1);
  EXPECT_NE(model->items().front().id, gone.id);
  // The bar below the grid offers it back.
  EXPECT_TRUE(view->undoBar()->isVisibleTo(view.get()));
  EXPECT_EQ(view->undoText()->text(), QStringLiteral("Capture deleted"));
  EXPECT_EQ(view->undoButton()->text(), QStringLiteral("Undo"));
  view->undoButton()->click();
  EXPECT_FALSE(view->undoBar()->isVisibleTo(view.get()));
  EXPECT_TRUE(test::waitUntil([&] { return view->grid()->model()->rowCount() == 2; }));
}

TEST_F(HistoryViewTest, TheClearButtonShowsWhileThereIsASearchAndEmptiesIt) {
  EXPECT_FALSE(view->clearAction()->isVisible());
  // A key event sent straight to the field goes the way of real typing without needing focus. The
  // query must follow at once, although the clock is not advanced.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
  QCoreApplication::sendEvent(view->searchField(), &press);
  EXPECT_EQ(model->query(), QStringLiteral("p"));
  EXPECT_TRUE(view->clearAction()->isVisible());
  view->clearAction()->trigger();
  EXPECT_EQ(model->query(), QString());
  EXPECT_EQ(view->searchField()->text(), QString());
  EXPECT_FALSE(view->clearAction()->isVisible());
  EXPECT_EQ(view->searchField()->maximumWidth(), 420);
  EXPECT_EQ(view->searchField()->placeholderText(), QStringLiteral("Search text on your captures"));
}

TEST_F(HistoryViewTest, ShownItPutsTheFocusInTheSearchField) {
  view->show();
  view->activateWindow();
  // The window system grants activation in its own time, so the focus is waited for.
  EXPECT_TRUE(test::waitUntil([&] { return view->searchField()->hasFocus(); }));
}

TEST_F(HistoryViewTest, TheCellUnderThePointerHasTheAccentBorder) {
  // A white thumbnail on a white background keeps other strong colours away from the edge that is
  // sampled.
  file(CaptureKind::area, QString(), QString(), Qt::white, 10, 0, 0);
  load();
  QAbstractItemDelegate* cell = view->grid()->itemDelegate();
  const QModelIndex index = view->grid()->model()->index(0, 0);
  QStyleOptionViewItem option;
  option.initFrom(view->grid()->viewport());
  // The size hint includes the gaps around the cell, which is why the sampled point starts half a
  // gap in on both axes.
  option.rect = QRect(QPoint(), cell->sizeHint(option, index));
  const QColor accent = option.palette.color(QPalette::Highlight);
  // Half the gaps around the cell, then the picture's left edge, halfway down.
  const QPoint edge(HistoryGrid::columnSpacing / 2, HistoryGrid::rowSpacing / 2 + HistoryCell::pictureHeight / 2);
  // The two passes differ only in the mouse-over flag. The first shows that the pixel is not
  // accent coloured anyway.
  for (const bool hovered : {false, true}) {
    option.state.setFlag(QStyle::State_MouseOver, hovered);
    QImage picture(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    cell->paint(&painter, option, index);
    painter.end();
    const QColor seen = picture.pixelColor(edge + QPoint(1, 0));
    // Each channel may be off by up to 39, so a border blended with its surroundings still counts.
    const bool isAccent = std::abs(seen.red() - accent.red()) < 40 && std::abs(seen.green() - accent.green()) < 40 &&
                          std::abs(seen.blue() - accent.blue()) < 40;
    EXPECT_EQ(isAccent, hovered) << "hovered " << hovered << ": " << seen.name().toStdString();
  }
}

TEST(HistoryGrid, AsManyColumnsAsFitAtTheirNarrowestSpreadUpToTheirWidest) {
  // Padding 16 on each side, 16 between columns, each 210 to 280 wide.
  struct Case {
    int viewport;
    // In order: the number of columns, the width of each, and the indent at the left, which is
    // half of what is left over.
    HistoryGrid::Columns expected;
  };
  // For 980, 948 is inside; four columns at 210 with three gaps need 888 and a fifth would need
  // 1114, so four share 900 at 225 each. For 400, one column stops at 280 and half of the spare 88
  // gives 44.
  const Case cases[] = {
      {560, {2, 256, 0}},    // 528 inside: two of 256 and a gap
      {980, {4, 225, 0}},    // 948 inside: four of 225
      {1600, {7, 210, 1}},   // 1568 inside: seven of 210, 2 left over
      {400, {1, 280, 44}},   // one column at its widest, centred
      {200, {1, 168, 0}},    // narrower than a column: the column shrinks
      {0, {1, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(HistoryGrid::columns(c.viewport), c.expected) << c.viewport;
}

TEST_F(HistoryViewTest, ThreeCellsLookAsJudged) {
  // The three rows cover different looks: an app name or none, a duration or none, and the
  // searched words in several cases and with an accent.
  file(CaptureKind::window, QStringLiteral("Harbour notes\nthe PELICAN at the Café, pelican cafe on the pier"),
       QStringLiteral("Notes"), QColor(70, 130, 180), 2'000'000, 0, 2);
  file(CaptureKind::recording, QStringLiteral("Pelican cafe opening"), QStringLiteral("Terminal"), QColor(60, 160, 90),
       8'000'000, 75.4, 1);
  file(CaptureKind::gif, QStringLiteral("pelican CAFE"), QString(), QColor(200, 120, 60), 2'000'000, 3600, 0);
  // Not shown: neither the pointer's hover nor the blinking cursor takes part.
  view->resize(780, 340);
  load();
  search(QStringLiteral("pelican cafe"));
  // ASSERT stops the test here, so a missing row is reported as such and not as a picture that
  // differs.
  ASSERT_EQ(view->grid()->model()->rowCount(), 3);
  EXPECT_EQ(view->summary()->text(), QStringLiteral("3 items · 12 MB"));
  QImage picture(view->size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  // render() draws the view and its children into the image without a window on screen.
  view->render(&picture);
  EXPECT_TRUE(test::matchesReferencePicture(picture, QStringLiteral("history-three-cells")));
}

}  // namespace
}  // namespace tovi
