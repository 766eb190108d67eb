// Smart renaming after a save: the title asked for, the file moved to a name built with
// it, the cases that leave the file alone, and the title handed to the history.
#include "Tovi/Capture/SmartNaming.h"

#include "ExporterTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Naming/SmartTitle.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace tovi {
namespace {

using test::still;
const auto read = &test::readFile;
const auto write = &test::writeFile;

// Smart titles handed out by the test: each request waits until answered.
class ScriptedTitles {
 public:
  // One recorded call of SmartTitle::title. Of the recognized lines only their presence is kept,
  // as withLines.
  struct Request {
    QImage picture;
    std::optional<QString> app;
    bool withLines = false;
    bool useModel = false;
    // Shared because a QPromise cannot be copied. After the call returns, this is the only
    // reference to it, which is what lets abandon() destroy the promise.
    std::shared_ptr<QPromise<std::optional<QString>>> promise;
  };

  // Swaps the global title function for one that records the call and returns an unfinished
  // future, so whoever awaits it stays suspended until the test calls answer() or abandon(). The
  // lambda holds this, so the object must outlive every request made through it.
  ScriptedTitles() : original_(SmartTitle::title) {
    SmartTitle::title = [this](const QImage& picture, const std::optional<QString>& app,
                               const std::optional<std::vector<TextRecognizer::Line>>& lines, bool useModel) {
      auto promise = std::make_shared<QPromise<std::optional<QString>>>();
      promise->start();
      requests.push_back({picture, app, lines.has_value(), useModel, promise});
      return promise->future();
    };
  }
  // The function is global to the process; without this, later tests would call into a destroyed
  // object.
  ~ScriptedTitles() { SmartTitle::title = original_; }

  // Answers the oldest open request and lets the waiting renamer see the answer.
  void answer(const std::optional<QString>& title) {
    // A failed ASSERT leaves only this helper, not the calling test. It keeps the index below
    // inside the queue.
    ASSERT_LT(answered_, requests.size());
    QPromise<std::optional<QString>>& promise = *requests[answered_++].promise;
    promise.addResult(title);
    promise.finish();
    // A coroutine waiting on the future resumes through the event loop, so events are run here.
    // Work it starts after that may still be pending, which is why tests follow up with waitUntil
    // or waitFor.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  // Gives up the oldest open request without an answer, as a title maker that is torn down would.
  void abandon() {
    ASSERT_LT(answered_, requests.size());
    // Destroying a QPromise that was started but not finished cancels its future, so the waiting
    // side wakes up with no result to read.
    requests[answered_++].promise.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  // Answered requests stay in the queue, so its size counts all titles asked for so far. Appending
  // to a deque leaves references to its elements valid, so a test may hold one while more requests
  // arrive.
  std::deque<Request> requests;

 private:
  SmartTitle::TitleFunction original_;
  // Index of the oldest open request; requests are settled strictly in the order they were made.
  std::size_t answered_ = 0;
};

// Smart names: the template "{product} {n}" becomes "{smart} {n}".
class SmartNameTest : public test::SaveTest {
 protected:
  // The base goes first, so the template and the switch set here have the last word.
  void SetUp() override {
    SaveTest::SetUp();
    test::standardPreferences().setFileNameTemplate(QStringLiteral("{product} {n}"));
    test::standardPreferences().setSmartNames(true);
  }

  // As a member it is in place before SetUp and until after TearDown, and each test starts with an
  // empty queue.
  ScriptedTitles titles_;
};

TEST_F(SmartNameTest, ASavedStillIsRenamedAfterItsTitle) {
  const std::shared_ptr<CaptureItem> item = still(2);
  // The crop makes the expected picture 20 by 10, which shows that the title is asked for the
  // cropped result.
  item->document.crop = Rect(0, 0, 20, 10);
  const QString path = saved(item);
  EXPECT_EQ(path, inFolder("Pictavo 001@2x.png"));
  ASSERT_EQ(titles_.requests.size(), 1u);
  const ScriptedTitles::Request& request = titles_.requests.front();
  EXPECT_EQ(request.picture.size(), QSize(20, 10)) << "the rendered picture";
  EXPECT_EQ(request.app, QStringLiteral("Editor"));
  EXPECT_FALSE(request.withLines);
  EXPECT_TRUE(request.useModel);

  titles_.answer(QStringLiteral("Invoice"));
  EXPECT_TRUE(test::waitUntil([&] { return item->savedURL == inFolder("Invoice 001@2x.png"); }));
  EXPECT_EQ(item->smartTitle, QStringLiteral("Invoice"));
  EXPECT_EQ(files(), QStringList{"Invoice 001@2x.png"});

  saved(item);
  EXPECT_EQ(titles_.requests.size(), 1u) << "an item with a title is not named again";
  EXPECT_EQ(QFileInfo(*item->savedURL).fileName(), "Invoice 002@2x.png");
}

TEST_F(SmartNameTest, RecordingsAndSavesWithSmartNamesOffAskForNoTitle) {
  write(folder_.filePath("clip.mp4"), "movie");
  const std::shared_ptr<CaptureItem> recording = still();
  // Smart names are still on at this save, so it is the video alone that keeps the request from
  // being made.
  recording->videoURL = folder_.filePath("clip.mp4");
  saved(recording);
  test::standardPreferences().setSmartNames(false);
  saved(still());
  EXPECT_TRUE(titles_.requests.empty());
}

TEST_F(SmartNameTest, NoTitleOrAFileGoneMeanNoRename) {
  const std::shared_ptr<CaptureItem> untitled = still();
  const QString kept = saved(untitled);
  // saved() has already made one request of its own and this direct call makes a second, hence two
  // answers in each part of this test. The direct call gives a task to wait for, so there is a
  // definite end after which "nothing was renamed" can be checked.
  QCoro::Task<> first = SmartNaming::nameSmartly(untitled, folder(), settings());
  titles_.answer(std::nullopt);
  titles_.answer(std::nullopt);
  QCoro::waitFor(first);
  EXPECT_EQ(untitled->savedURL, kept);
  EXPECT_EQ(untitled->smartTitle, std::nullopt);

  const std::shared_ptr<CaptureItem> deleted = still();
  const QString path = saved(deleted);
  // The file goes after the save but before the title arrives. The title is then dropped too, and
  // savedURL keeps pointing to the old path.
  ASSERT_TRUE(QFile::remove(path));
  QCoro::Task<> second = SmartNaming::nameSmartly(deleted, folder(), settings());
  titles_.answer(QStringLiteral("Invoice"));
  titles_.answer(QStringLiteral("Invoice"));
  QCoro::waitFor(second);
  EXPECT_EQ(deleted->smartTitle, std::nullopt);
  EXPECT_EQ(deleted->savedURL, path);

  const std::shared_ptr<CaptureItem> abandoned = still();
  const QString left = saved(abandoned);
  QCoro::Task<> third = SmartNaming::nameSmartly(abandoned, folder(), settings());
  titles_.abandon();
  titles_.abandon();
  QCoro::waitFor(third);
  EXPECT_EQ(abandoned->smartTitle, std::nullopt);
  // Only the first and third stills are left, both under the names they were saved with.
  EXPECT_EQ(files(), QStringList({QFileInfo(kept).fileName(), QFileInfo(left).fileName()}));
}

TEST_F(SmartNameTest, TheSameNameStaysAndATakenNameGetsTheNextNumber) {
  const std::shared_ptr<CaptureItem> same = still();
  const QString path = saved(same);
  // The title equals the product name, so the new name comes out as "Pictavo 001.png" again. As
  // savedURL does not change, the title being set is the sign that naming has finished.
  titles_.answer(QStringLiteral("Pictavo"));
  EXPECT_TRUE(test::waitUntil([&] { return same->smartTitle.has_value(); }));
  EXPECT_EQ(same->savedURL, path) << "not moved";

  // The first still used number 001, so the next one is saved as 002 and its title leads to
  // exactly this name. The rename must not overwrite the file and adds a 2 instead.
  write(inFolder("Invoice 002.png"), "someone else's");
  const std::shared_ptr<CaptureItem> taken = still();
  saved(taken);
  titles_.answer(QStringLiteral("Invoice"));
  EXPECT_TRUE(test::waitUntil([&] { return taken->savedURL == inFolder("Invoice 002 2.png"); }));
  EXPECT_EQ(read(inFolder("Invoice 002.png")), "someone else's");
  EXPECT_EQ(files(), QStringList({"Invoice 002 2.png", "Invoice 002.png", "Pictavo 001.png"}));
}

TEST_F(SmartNameTest, OnlyTheFileThisSaveWroteIsRenamed) {
  // Save As elsewhere before the title comes: the user's file keeps its name and place.
  const std::shared_ptr<CaptureItem> item = still();
  const QString first = saved(item);
  const QString savedAs = folder_.filePath("Chosen by hand.png");
  write(savedAs, "saved as");
  // Stands in for Save As: the item now points to another file than the one the open request was
  // made for. The title is still kept on the item, but neither file is moved.
  item->savedURL = savedAs;
  titles_.answer(QStringLiteral("Invoice"));
  EXPECT_TRUE(test::waitUntil([&] { return item->smartTitle.has_value(); }));
  EXPECT_EQ(item->savedURL, savedAs);
  EXPECT_EQ(read(savedAs), "saved as");
  EXPECT_TRUE(QFile::exists(first));

  // A second save before the first title comes: only the second file is renamed by its own title.
  const std::shared_ptr<CaptureItem> twice = still();
  // The item above used 001, so these two saves get 002 and 003. Both ask for a title, since none
  // has arrived by the second save.
  const QString one = saved(twice);
  const QString two = saved(twice);
  // Answers the request of the first save. The item points to the second file by now, so only its
  // title is set; a wrong rename would show here as a changed savedURL.
  titles_.answer(QStringLiteral("Receipt"));
  EXPECT_TRUE(test::waitUntil([&] { return twice->smartTitle.has_value(); }));
  EXPECT_EQ(twice->savedURL, two);
  titles_.answer(QStringLiteral("Receipt"));
  EXPECT_TRUE(test::waitUntil([&] { return twice->savedURL == inFolder("Receipt 003.png"); }));
  EXPECT_TRUE(QFile::exists(one));
  EXPECT_FALSE(QFile::exists(two));
}

TEST_F(SmartNameTest, TheHistoryHearsTheTitleEvenWhenTheMoveFails) {
  std::vector<std::pair<const CaptureItem*, QString>> heard;
  historyTitle = [&](const std::shared_ptr<CaptureItem>& item, const QString& title) {
    heard.emplace_back(item.get(), title);
  };
  const std::shared_ptr<CaptureItem> filed = still();
  // The history row is what makes the item's titles reach historyTitle; the still without one
  // further down adds nothing to the list.
  filed->historyID = QStringLiteral("row-7");
  const QString path = saved(filed);
  titles_.answer(QStringLiteral("Invoice"));
  // Renaming into a folder that is gone fails; the file stays and only a log line says so.
  QCoro::Task<> renaming = SmartNaming::nameSmartly(filed, folder_.filePath("gone"), settings());
  // The item already has a title, yet nameSmartly asks again when called directly. This second
  // title is heard although the file cannot be moved.
  titles_.answer(QStringLiteral("Receipt"));
  QCoro::waitFor(renaming);
  EXPECT_TRUE(test::waitUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (std::vector<std::pair<const CaptureItem*, QString>>{{filed.get(), "Invoice"},
                                                                        {filed.get(), "Receipt"}}));

  const std::shared_ptr<CaptureItem> unfiled = still();
  saved(unfiled);
  titles_.answer(QStringLiteral("Memo"));
  EXPECT_TRUE(test::waitUntil([&] { return unfiled->smartTitle.has_value(); }));
  EXPECT_EQ(heard.size(), 2u) << "an item without a history row";
}

}  // namespace
}  // namespace tovi
