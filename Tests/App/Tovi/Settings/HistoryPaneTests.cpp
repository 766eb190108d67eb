// The History page over scratch preferences and a scratch history: the retention picker
// and what each choice deletes, and the three actions on the history.
#include "Tovi/Settings/HistoryPane.h"

#include "SettingsTestSupport.h"
#include "Support/FakeApplicationWindows.h"
#include "Support/ScratchHistory.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/History/HistoryController.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Runs the History page against a working history controller in a temporary folder. The page
// reaches the history through four closures, while the fixture counts the controller's changed
// signals and notes the folders to reveal. Filing and deleting may finish after the call that
// starts them, so a test opens the history first, then acts, and settles it before looking at rows
// or files.
class HistoryPage : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // Lets work still under way finish before the members are destroyed. A test may have reset the
  // history itself, hence the check.
  void TearDown() override {
    if (history) test::settle(*history);
  }

  QString historyFolder() const { return dir.filePath(QStringLiteral("History")); }

  // Each call replaces the controller, but changes goes on counting across them, so a test has to
  // compare it with a value taken beforehand.
  HistoryController& openHistory() {
    history = test::scratchHistory(historyFolder(), *prefs);
    QObject::connect(history.get(), &HistoryController::changed, [this] { ++changes; });
    return *history;
  }

  // The closures look up history when they are called, not when they are made, so a controller has
  // to be open whenever the page uses one.
  HistoryPane::Services services() {
    return {[this] { history->purge(); }, [this] { return history->folder(); },
            [this](const QString& folder) { revealed << folder; }, [this] { history->deleteAll(); }};
  }

  // A capture filed `days` ago; its id.
  QString fileCapture(int days) {
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    // The capture's own date is set back, so it counts as old for the retention although its files
    // are written now.
    auto item = std::make_shared<CaptureItem>(CaptureKind::area, image, 1, QStringLiteral("Notes"),
                                              QDateTime::currentDateTime().addDays(-days));
    history->add(item);
    test::settle(*history);
    return *item->historyID;
  }

  // The store is null when the history could not open, so this and hasRow are only for a history
  // that did.
  qint64 rows() { return history->store()->count().result().value(); }
  bool hasRow(const QString& id) { return history->store()->item(id).result().value().has_value(); }
  // Every file under the history folder.
  int historyFiles() {
    // Adds up the files in the folders one level down; a history folder that does not exist gives
    // 0.
    int count = 0;
    for (const QString& month : QDir(historyFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      count += int(QDir(QDir(historyFolder()).filePath(month)).entryList(QDir::Files).size());
    return count;
  }

  void choose(HistoryPane& page, const QString& title) {
    QComboBox& picker = *page.keepPicker();
    const int index = picker.findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    picker.setCurrentIndex(index);
    // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the signal
    // is sent here by hand.
    emit picker.activated(index);
  }

  // Answers the open question with the button of `role`.
  static void answer(HistoryPane& page, QMessageBox::ButtonRole role) {
    QMessageBox* box = page.confirmation();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) {
      if (box->buttonRole(button) == role) {
        button->click();
        break;
      }
    }
    // No event loop runs in the test, so deletions put off with deleteLater are carried out here.
    // After that the page must no longer hold the question.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page.confirmation(), nullptr);
  }

  // Declared first and so removed last, after the history that keeps its files in it. The
  // preferences likewise outlive the history built on them.
  QTemporaryDir dir;
  test::ScratchPreferences prefs;
  std::unique_ptr<HistoryController> history;
  test::FakeApplicationWindows windows;
  QStringList revealed;
  int changes = 0;
};

TEST_F(HistoryPage, TheRetentionPickerShowsAndStoresTheDays) {
  openHistory();
  HistoryPane page(*prefs, services(), windows);
  page.resize(620, 420);
  EXPECT_TRUE(test::looksAsItsPicture(page, QStringLiteral("history")));
  QComboBox& picker = *page.keepPicker();
  QStringList titles;
  for (int i = 0; i < picker.count(); ++i) titles << picker.itemText(i);
  EXPECT_EQ(titles, (QStringList{"A week", "A month", "3 months", "A year", "Forever", "Off"}));
  EXPECT_EQ(picker.currentText(), QStringLiteral("A month"));

  const struct {
    const char* title;
    qint64 days;
  } choices[] = {{"A week", 7},  {"3 months", 90}, {"A year", 365},
                 {"Forever", 0}, {"Off", -1},      {"A month", 30}};
  // "A month" comes last because the picker starts on it: chosen first, it would not show that
  // anything was stored.
  for (const auto& c : choices) {
    SCOPED_TRACE(c.title);
    choose(page, QString::fromUtf8(c.title));
    EXPECT_EQ(prefs->historyDays(), c.days);
  }

  // A number of days no entry has shows none and is kept.
  prefs->setHistoryDays(14);
  EXPECT_EQ(picker.currentIndex(), -1);
  EXPECT_EQ(prefs->historyDays(), 14);
  prefs->setHistoryDays(365);
  EXPECT_EQ(picker.currentText(), QStringLiteral("A year"));
}

TEST_F(HistoryPage, EachRetentionDeletesWhatItNoLongerKeepsAndNeverASavedFile) {
  QFile saved(dir.filePath(QStringLiteral("Saved.png")));
  ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
  saved.write("a capture saved in the save folder");
  saved.close();
  // The save folder is the parent of the history folder, so a deletion that reached beyond the
  // history would hit Saved.png.
  prefs->setSaveFolderChosen(dir.path());

  const struct {
    const char* title;
    qint64 days;
    bool keepsRecent;
    bool keepsOld;
  } cases[] = {{"Forever", 0, true, true}, {"A week", 7, true, false}, {"Off", -1, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Thirty days keep both the capture of 3 days ago and that of 10 days ago while they are
    // filed. The round before may have left a shorter retention.
    prefs->setHistoryDays(30);
    openHistory();
    history->deleteAll();
    test::settle(*history);
    const QString recent = fileCapture(3);
    const QString old = fileCapture(10);
    ASSERT_EQ(rows(), 2);
    ASSERT_EQ(historyFiles(), 4) << "a picture and a thumbnail each";

    HistoryPane page(*prefs, services(), windows);
    choose(page, QString::fromUtf8(c.title));
    test::settle(*history);
    EXPECT_EQ(prefs->historyDays(), c.days);
    EXPECT_EQ(hasRow(recent), c.keepsRecent);
    EXPECT_EQ(hasRow(old), c.keepsOld);
    // Each capture kept accounts for two files: "A week" keeps the one of 3 days ago and drops the
    // one of 10, which leaves 2 * (1 + 0) = 2.
    EXPECT_EQ(historyFiles(), 2 * (int(c.keepsRecent) + int(c.keepsOld)));
    EXPECT_TRUE(QFile::exists(saved.fileName()));
    // Closes this controller before the next round opens one on the same folder; assignment alone
    // would create the new one while the old one still existed.
    history.reset();
  }
}

TEST_F(HistoryPage, TheActionsOpenRevealAndClearTheHistory) {
  openHistory();
  fileCapture(1);
  fileCapture(2);
  HistoryPane page(*prefs, services(), windows);
  page.show();

  page.openButton()->click();
  EXPECT_EQ(windows.calls(), QStringList{QStringLiteral("history ''")});
  page.revealButton()->click();
  EXPECT_EQ(revealed, QStringList{historyFolder()});

  page.clearButton()->click();
  ASSERT_NE(page.confirmation(), nullptr);
  EXPECT_EQ(page.confirmation()->text(), QStringLiteral("Delete every capture in the history?"));
  EXPECT_EQ(page.confirmation()->informativeText(),
            QStringLiteral("Files you saved elsewhere stay where they are."));
  answer(page, QMessageBox::RejectRole);
  test::settle(*history);
  EXPECT_EQ(rows(), 2);

  // Taken after the refused question, so that only the confirmed deletion counts. Two captures go,
  // but the change is announced once.
  const int before = changes;
  page.clearButton()->click();
  answer(page, QMessageBox::DestructiveRole);
  test::settle(*history);
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(historyFiles(), 0);
  EXPECT_EQ(changes, before + 1);
}

TEST_F(HistoryPage, ADeletionStartedBeforeThePageClosesFinishes) {
  openHistory();
  fileCapture(1);
  {
    HistoryPane page(*prefs, services(), windows);
    page.show();
    page.clearButton()->click();
    answer(page, QMessageBox::DestructiveRole);
  }
  // The page is gone by now. The deletion belongs to the controller, which the fixture owns, so it
  // can still finish.
  test::settle(*history);
  EXPECT_EQ(rows(), 0);
}

TEST_F(HistoryPage, AHistoryThatCannotOpenLeavesThePageWorking) {
  // A regular file in the place of the history folder keeps the folder from being created, and the
  // controller is left without a store.
  QFile blocker(historyFolder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  openHistory();
  ASSERT_EQ(history->store(), nullptr);
  HistoryPane page(*prefs, services(), windows);
  page.show();
  choose(page, QStringLiteral("Off"));
  EXPECT_EQ(prefs->historyDays(), -1);
  page.clearButton()->click();
  answer(page, QMessageBox::DestructiveRole);
  // Gives a signal still queued the chance to arrive before the count is compared with 0.
  QCoreApplication::processEvents();
  EXPECT_EQ(changes, 0);
  // Neither "Off" nor the confirmed deletion may remove the file that stands in the folder's
  // place.
  EXPECT_TRUE(QFileInfo(historyFolder()).isFile());
}

}  // namespace
}  // namespace tovi
