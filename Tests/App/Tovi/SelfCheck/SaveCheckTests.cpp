// The save self-check's pieces (the written form of a listing, "same", the report) and
// both launches driven in this process on a manual clock, with a delivery that writes a
// file as saving does and a drag export into a folder of its own.
#include "Tovi/SelfCheck/SaveCheck.h"

#include "Platform/Async.h"
#include "Platform/DefaultsStore.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/SelfCheck/SaveCheckSettings.h"

#include "Support/FakeApplicationWindows.h"
#include "Support/FakeCaptureActions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

using namespace std::chrono_literals;

TEST(SaveCheckWrittenForm, QuotesEscapesAndSortsTheNames) {
  const struct {
    const char* name;
    QStringList names;
    QString written;
  } cases[] = {
      {"empty", {}, QStringLiteral("[]")},
      {"one", {QStringLiteral("a.png")}, QStringLiteral("[\"a.png\"]")},
      {"sorted by code unit", {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("a b")},
       QStringLiteral("[\"B\", \"a\", \"a b\", \"b\"]")},
      {"quote", {QStringLiteral("say \"hi\".png")}, QStringLiteral("[\"say \\\"hi\\\".png\"]")},
      {"backslash", {QStringLiteral("a\\b")}, QStringLiteral("[\"a\\\\b\"]")},
      {"line break and tab", {QStringLiteral("one\ntwo\tthree\r")},
       QStringLiteral("[\"one\\ntwo\\tthree\\r\"]")},
      {"other control characters", {QString(QChar(0x01)) + QChar(0x7F) + QChar(0x9B)},
       QStringLiteral("[\"\\u{01}\\u{7f}\\u{9b}\"]")},
      {"non-ASCII stays as it is", {QStringLiteral("Größe — 日本 😀.png")}, QStringLiteral("[\"Größe — 日本 😀.png\"]")},
  };
  // In the sorting case "B" (0x42) comes before "a" (0x61), since code units and not a language's
  // alphabet decide, and "a" comes before "a b" because a name sorts ahead of a longer one that
  // begins with it.
  for (const auto& c : cases) EXPECT_EQ(SaveCheck::writtenForm(c.names), c.written) << c.name;
}

// Only the text of the paths counts: nothing here creates these folders. "/tmp/other/../shots"
// cleans to "/tmp/shots" and matches, while "/tmp/Shots" does not, as case is kept.
TEST(SaveCheckSameFolder, ComparesThePathsOnceCleaned) {
  const struct {
    QString saveFolder;
    QString folder;
    bool same;
  } cases[] = {
      {QStringLiteral("/tmp/shots"), QStringLiteral("/tmp/shots"), true},
      {QStringLiteral("/tmp/shots"), QStringLiteral("/tmp/shots/"), true},
      {QStringLiteral("/tmp/shots/"), QStringLiteral("/tmp/shots"), true},
      {QStringLiteral("/tmp/shots"), QStringLiteral("/tmp/./shots/."), true},
      {QStringLiteral("/tmp/shots"), QStringLiteral("/tmp/other/../shots"), true},
      {QStringLiteral("/tmp/shots"), QStringLiteral("//tmp//shots//"), true},
      {QStringLiteral("/tmp/shots"), QStringLiteral("/tmp/other"), false},
      {QStringLiteral("/tmp/shots"), QStringLiteral("/tmp/shots2"), false},
      {QStringLiteral("/tmp/shots"), QStringLiteral("/tmp/Shots"), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SaveCheck::sameFolder(c.saveFolder, c.folder), c.same) << c.saveFolder.toStdString() << " " << c.folder.toStdString();
}

class SaveCheckReport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path() const { return dir_.filePath(QStringLiteral("report.txt")); }
  // Opening with WriteOnly replaces the earlier content, and the file closes when the function
  // returns, so the bytes are on disk before the next read. A failed ASSERT leaves only this
  // function, not the test that called it.
  void put(const QByteArray& bytes) const {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A file that is missing gives the same empty result as one without content, so an empty answer
  // alone does not prove that the report exists.
  QByteArray contents() const {
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  QTemporaryDir dir_;
};

TEST_F(SaveCheckReport, AMissingOrUnreadableReportStartsEmpty) {
  EXPECT_TRUE(SaveCheck::readReport(path()).isEmpty());
  // The byte 0xC3 opens a two-byte UTF-8 sequence, but a space follows where a continuation byte
  // has to stand. The whole text then counts as unreadable, not just the one character.
  put("caf\xC3 au lait");
  EXPECT_TRUE(SaveCheck::readReport(path()).isEmpty()) << "not UTF-8";
  SaveCheck::writeReport({QStringLiteral("run 1: x")}, path());
  EXPECT_EQ(contents(), "run 1: x\n");
}

// Every line of the report ends with a line feed, also those written before: a line of
// the earlier text that had none gets one, and no empty line is put between.
TEST_F(SaveCheckReport, EarlierLinesStayFirstAndEveryLineEndsWithALineFeed) {
  const struct {
    QByteArray earlier;
    QByteArray written;
  } cases[] = {
      {"earlier\nnotes — kept\n", "earlier\nnotes — kept\nrun 1: a\nrun 2: b\n"},
      {"earlier\nnotes — kept", "earlier\nnotes — kept\nrun 1: a\nrun 2: b\n"},
      {"earlier\n\n", "earlier\n\nrun 1: a\nrun 2: b\n"},
      {"", "run 1: a\nrun 2: b\n"},
  };
  for (const auto& c : cases) {
    put(c.earlier);
    // The new lines are added to those read, because writeReport replaces the content of the file
    // with the list it gets; a line left out of the list would be lost.
    QStringList lines = SaveCheck::readReport(path());
    lines << QStringLiteral("run 1: a") << QStringLiteral("run 2: b");
    SaveCheck::writeReport(lines, path());
    EXPECT_EQ(contents(), c.written) << c.earlier.toStdString();
  }
}

TEST_F(SaveCheckReport, AReportThatCannotBeWrittenIsLetGo) {
  // The parent of this path is a regular file, so opening it fails for every user, root too, which
  // a folder without write permission would not ensure.
  const QString blocked = path() + QStringLiteral("/report.txt");
  put("a file where a folder is needed");
  SaveCheck::writeReport({QStringLiteral("run 1: x")}, blocked);
  EXPECT_FALSE(QFile::exists(blocked));
  EXPECT_EQ(contents(), "a file where a folder is needed");
}

// Both launches in this process: the scratch suite stands in for the settings, time is
// a manual clock, and delivery writes a file into the folder as saving would.
class SaveCheckLaunches : public ::testing::Test {
 protected:
  // The suite lies outside the temporary folder under a fixed name. It is cleared before the test
  // as well as after it, since a phase left by an aborted run would make the first launch act as
  // the second.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QDir().mkpath(dragFolder()));
    scratch()->removeDomain();
  }
  // The settings go before the preferences they were made from, and both go before the suite is
  // cleared.
  void TearDown() override {
    settings_.reset();
    prefs_.reset();
    scratch()->removeDomain();
  }

  QString home() const { return dir_.path(); }
  QString folder() const { return dir_.filePath(QStringLiteral("shots")); }
  QString dragFolder() const { return dir_.filePath(QStringLiteral("drag")); }
  QString report() const { return dir_.filePath(QStringLiteral("report.txt")); }
  static std::shared_ptr<DefaultsStore> scratch() { return DefaultsStore::suite(SaveCheck::suiteName()); }
  // The report's lines; each, the last too, ends with a line feed.
  QStringList reportLines() const {
    QFile file(report());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n'))) << text.toStdString();
    // The last line feed is cut off before splitting, or an empty entry would follow the last
    // line: "a\nb\n" becomes "a\nb" and then two entries.
    return text.chopped(text.endsWith(QLatin1Char('\n')) ? 1 : 0).split(QLatin1Char('\n'));
  }

  // The closures hold a pointer to the fixture, and some are called only after run has returned,
  // when the clock advances. The fixture therefore has to outlive the check's pending work.
  SaveCheck::Services services() {
    SaveCheck::Services s;
    s.settings = [this](std::shared_ptr<DefaultsStore> scratch) -> SaveCheckSettings& {
      // The store the check hands over is the one it works in.
      settings_.reset();
      // This destroys the preferences of an earlier launch, which is why the settings built on
      // them were dropped first. A settings reference handed out by an earlier call is invalid
      // from here on.
      prefs_ = std::make_unique<Preferences>(std::move(scratch));
      settings_ = PreferenceViews::saveCheck(*prefs_);
      return *settings_;
    };
    s.prewarmSmartTitles = [this] { calls << QStringLiteral("prewarm"); };
    s.deliver = [this](const std::shared_ptr<CaptureItem>& item) {
      calls << QStringLiteral("deliver");
      delivered = item;
      if (!saveOnDelivery) return;
      const QString path = folder() + QStringLiteral("/Shot.png");
      // The item gets its savedURL only once the picture is on disk, so a failed write leaves it
      // in the same state as a delivery that saves nothing.
      if (item->writePicture(ImageFormat::png, path)) item->savedURL = path;
    };
    s.closeThumbnails = [this] { calls << QStringLiteral("closeThumbnails"); };
    return s;
  }

  // Declared ahead of actions and windows, which keep its address, so that it is built before them
  // and destroyed after them.
  QStringList calls;
  // The file a drag hands over is written into a folder of its own.
  struct Actions : test::FakeCaptureActions {
    explicit Actions(SaveCheckLaunches& test) : FakeCaptureActions(&test.calls), test(test) {}
    Result<QString, ExportError> exportFile(const CaptureItem& item) override {
      // The base class is called for its entry in the call list; its result is dropped in favour
      // of a file really written.
      FakeCaptureActions::exportFile(item);
      const QString path = test.dragFolder() + QStringLiteral("/drag.png");
      if (const auto written = item.writePicture(ImageFormat::png, path); !written) return written.error();
      return path;
    }
    SaveCheckLaunches& test;
  } actions{*this};
  test::FakeApplicationWindows windows{&calls};
  std::shared_ptr<CaptureItem> delivered;
  bool saveOnDelivery = true;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<SaveCheckSettings> settings_;
};

TEST_F(SaveCheckLaunches, TheFirstLaunchChoosesTheFolderInTheScratchSuiteAndEnds) {
  {
    // The block closes the file and so flushes the text before the launch reads it. The text has
    // no line feed at its end, and the report still has to start run 1 on a line of its own.
    QFile earlier(report());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier text");
  }
  SaveCheck::run(folder(), report(), services(), actions, windows);
  // The first launch neither prewarms nor delivers anything, and it ends within run itself, so it
  // needs no manual clock.
  EXPECT_EQ(calls, QStringList{QStringLiteral("quit")});
  EXPECT_EQ(reportLines(), (QStringList{QStringLiteral("earlier text"), QStringLiteral("run 1: folder chosen ") + folder()}));

  // Read back as the second launch will: a fresh object over the suite's file.
  const std::shared_ptr<DefaultsStore> store = scratch();
  Preferences written(store);
  EXPECT_EQ(written.saveFolderChosen(), folder());
  EXPECT_TRUE(written.afterSave());
  EXPECT_FALSE(written.afterCopy());
  EXPECT_TRUE(written.afterQuickAccess());
  EXPECT_TRUE(written.smartNames());
  // In real use the two launches are separate processes, so how far the check has come must be
  // stored in the suite along with the folder.
  EXPECT_EQ(store->get<QString>(QString(SaveCheck::phaseKey)), QStringLiteral("chosen"));
}

TEST_F(SaveCheckLaunches, TheFolderIsChosenAndReportedAsTheFileSystemNamesIt) {
  const QString working = QDir::currentPath();
  // The relative spellings are resolved against the working directory. That belongs to the whole
  // process, so the old one is put back at the end for the tests that follow.
  ASSERT_TRUE(QDir::setCurrent(home()));
  for (const QString& given : {QStringLiteral("shots"), QStringLiteral("./shots/"), QStringLiteral("drag/../shots"),
                               folder() + QStringLiteral("/"), folder() + QStringLiteral("//")}) {
    // Both removals are needed in each round: the stored phase would turn the next run into a
    // second launch, and the report would still hold the line of the round before.
    QFile::remove(report());
    scratch()->removeDomain();
    SaveCheck::run(given, report(), services(), actions, windows);
    EXPECT_EQ(reportLines(), QStringList{QStringLiteral("run 1: folder chosen ") + folder()}) << given.toStdString();
    EXPECT_EQ(Preferences(scratch()).saveFolderChosen(), folder()) << given.toStdString();
  }
  QDir::setCurrent(working);
}

TEST_F(SaveCheckLaunches, TheSecondLaunchTimesTheRenameAndKeepsTheSavedFileAfterADrag) {
  SaveCheck::run(folder() + QStringLiteral("/"), report(), services(), actions, windows);
  calls.clear();
  // The clock is made before the second launch so that the delays this run starts fall under it.
  Async::ManualClock clock;
  SaveCheck::run(folder() + QStringLiteral("/"), report(), services(), actions, windows);
  EXPECT_EQ(calls, QStringList{QStringLiteral("prewarm")});

  // Stopping one millisecond short and then adding it pins the wait to exactly four seconds.
  clock.advance(4s - 1ms);
  EXPECT_FALSE(delivered) << "the capture waits four seconds";
  clock.advance(1ms);
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->kind, CaptureKind::area);
  EXPECT_EQ(delivered->pixelScale, 2);
  EXPECT_EQ(delivered->appName, QStringLiteral("Check"));
  EXPECT_EQ(delivered->original.size(), QSize(640, 240));

  // Listed 0.3 s after delivery; smart naming renames the file 2.25 s later, and the
  // next look, 2.5 s after the listing, sees it.
  clock.advance(300ms + 2250ms);
  const QString renamed = folder() + QStringLiteral("/Rental Agreement.png");
  // The test plays the part of smart naming. The file and savedURL change together, so the item
  // never points at a name that is gone when the check looks again.
  ASSERT_TRUE(QFile::rename(*delivered->savedURL, renamed));
  delivered->savedURL = renamed;
  // The clock now stands at 6.8 s: 4 s of waiting, 0.3 s to the first listing and 2.5 s to the
  // look that finds the new name. The export, the closing of the thumbnails and quit all follow
  // within this step.
  clock.advance(250ms);

  EXPECT_EQ(calls, (QStringList{QStringLiteral("prewarm"), QStringLiteral("deliver"), QStringLiteral("export"),
                                QStringLiteral("closeThumbnails"), QStringLiteral("quit")}));
  EXPECT_EQ(reportLines(), (QStringList{
                               QStringLiteral("run 1: folder chosen ") + folder(),
                               QStringLiteral("run 2: folder after relaunch ") + folder() +
                                   QStringLiteral(" — same: true"),
                               QStringLiteral("files right after the capture: [\"Shot.png\"]"),
                               QStringLiteral("files after smart naming (2.5 s): [\"Rental Agreement.png\"]"),
                               QStringLiteral("saved: Rental Agreement.png"),
                               QStringLiteral("after a drag, the saved file stays: true"),
                           }));
  EXPECT_TRUE(QDir(dragFolder()).isEmpty()) << "the dragged copy is gone";
  EXPECT_FALSE(QFile::exists(scratch()->filePath())) << "the next check starts with a first launch";
  // A delay still pending would mean that the check had work left after it asked to quit.
  EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(SaveCheckLaunches, NothingSavedWaitsOutTheNamingAndSaysSo) {
  saveOnDelivery = false;
  SaveCheck::run(folder(), report(), services(), actions, windows);
  calls.clear();
  Async::ManualClock clock;
  SaveCheck::run(folder(), report(), services(), actions, windows);
  // The wait for a new name ends 25 s after the listing, at 29.3 s in all; one millisecond earlier
  // the check must still be running.
  clock.advance(4s + 300ms + 25s - 1ms);
  EXPECT_FALSE(calls.contains(QStringLiteral("quit")));
  clock.advance(1ms);
  // The first two lines, one from each launch, tell of the folder and are skipped. With no saved
  // file there is none that could stay, so the last line reads false.
  EXPECT_EQ(reportLines().mid(2), (QStringList{
                                      QStringLiteral("files right after the capture: []"),
                                      QStringLiteral("files after smart naming (25.0 s): []"),
                                      QStringLiteral("saved: none"),
                                      QStringLiteral("after a drag, the saved file stays: false"),
                                  }));
  EXPECT_TRUE(calls.contains(QStringLiteral("quit")));
}

}  // namespace
}  // namespace tovi
