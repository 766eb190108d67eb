// Saving into the save folder (names, counter, collisions, recordings, failures and their
// text), smart renaming after a save, and the clipboard's contents, read back in this
// process.
#include "Tovi/Common/Exporter.h"

#include "ExporterTestSupport.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/Toast.h"
#include "Tovi/Common/ToastView.h"
#include "ToviKit/Imaging/ImageEncoder.h"
#include "ToviKit/Naming/SmartTitle.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPromise>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace tovi {
namespace {

const QDateTime taken = test::takenAt();
using test::picture;
using test::still;
// A using-declaration cannot rename, so the two file helpers get their short names as function
// pointers.
const auto read = &test::readFile;
const auto write = &test::writeFile;

// Smart titles handed out by the test: each request waits until answered.
class ScriptedTitles {
 public:
  // One call of the replaced title function. The shared pointer here is the promise's only owner
  // once the call has returned, so dropping it destroys the promise.
  struct Request {
    QImage picture;
    std::optional<QString> app;
    bool withLines = false;
    bool useModel = false;
    std::shared_ptr<QPromise<std::optional<QString>>> promise;
  };

  // original_ is initialized before the body replaces the process-wide function, so it holds the
  // real one. The new function captures this object, which must therefore stay in place until the
  // destructor puts the original back.
  ScriptedTitles() : original_(SmartTitle::title) {
    SmartTitle::title = [this](const QImage& picture, const std::optional<QString>& app,
                               const std::optional<std::vector<TextRecognizer::Line>>& lines, bool useModel) {
      auto promise = std::make_shared<QPromise<std::optional<QString>>>();
      // A started promise counts as running, so whoever waits on its future stays waiting until
      // the test answers or abandons it.
      promise->start();
      requests.push_back({picture, app, lines.has_value(), useModel, promise});
      return promise->future();
    };
  }
  ~ScriptedTitles() { SmartTitle::title = original_; }

  // Answers the oldest open request and lets the waiting renamer see the answer.
  void answer(const std::optional<QString>& title) {
    // Requests are answered strictly in the order they were made; answered_ is the index of the
    // oldest open one. Answering more often than titles were asked for fails the test here.
    ASSERT_LT(answered_, requests.size());
    QPromise<std::optional<QString>>& promise = *requests[answered_++].promise;
    promise.addResult(title);
    promise.finish();
    // The waiting coroutine goes on through the event loop, so its events are delivered here. One
    // pass need not finish a rename, which is why tests follow up with waitUntil() or
    // QCoro::waitFor().
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  // Gives up the oldest open request without an answer, as a title maker that is torn down would.
  void abandon() {
    ASSERT_LT(answered_, requests.size());
    // Destroying an unfinished QPromise cancels and finishes its future without a result, so the
    // waiter wakes up with nothing to read.
    requests[answered_++].promise.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  // Answered requests stay in the queue, so its size is the number of titles asked for since the
  // test began.
  std::deque<Request> requests;

 private:
  SmartTitle::TitleFunction original_;
  std::size_t answered_ = 0;
};

// Gives each test its own temporary directory and default preferences. The save folder is a
// subfolder that does not exist until something makes it, and source clips lie beside it, so
// files() lists only what landed in the save folder.
class ExporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // Preferences are shared by the whole process. The reset comes first so that it cannot undo
    // the folder chosen next.
    reset();
    Preferences::shared().setSaveFolderChosen(folder());
  }
  void TearDown() override { reset(); }

  static void reset() {
    Preferences& p = Preferences::shared();
    p.resetToDefaults();
    p.setFileCounter(0);
    // Also takes out a hook left by the last test, which may refer to that test's local variables.
    Exporter::addHistoryTitle = [](const std::shared_ptr<CaptureItem>&, const QString&) {};
  }

  QString folder() const { return folder_.path() + QStringLiteral("/Shots"); }
  QString inFolder(const QString& name) const { return folder() + QLatin1Char('/') + name; }
  // Hidden files are listed too, so a leftover temporary file with a leading dot would show up in
  // a comparison.
  QStringList files() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  // A successful save's path; fails the test otherwise.
  static QString saved(const std::shared_ptr<CaptureItem>& item,
                       std::optional<ImageFormat> format = std::nullopt, bool announce = false) {
    // No folder is passed, so the file goes to the one in the preferences. ASSERT_* cannot be used
    // in a function that returns a value, hence the ADD_FAILURE() and the empty path.
    const Result<QString, Exporter::SaveError> result = Exporter::save(item, std::nullopt, format, announce);
    if (!result) {
      ADD_FAILURE() << result.error().errorDescription().toStdString();
      return {};
    }
    return result.value();
  }

  QTemporaryDir folder_;
};

TEST_F(ExporterTest, SavesIntoAFolderItMakesAndCountsTheSave) {
  const std::shared_ptr<CaptureItem> item = still(2);
  const QString path = saved(item);
  EXPECT_EQ(path, inFolder("Pictavo 2026-01-02 at 03.04.05@2x.png"));
  EXPECT_EQ(item->savedURL, path);
  EXPECT_EQ(item->savedCounter, 1);
  EXPECT_EQ(Preferences::shared().fileCounter(), 1);
  const auto decoded = ImageEncoder::load(path);
  ASSERT_TRUE(std::holds_alternative<QImage>(decoded));
  EXPECT_EQ(std::get<QImage>(decoded).pixelColor(0, 0), QColor(Qt::red));
  // 144 / 0.0254 = 5669.3 dots per metre, stored as a whole number; scale 2 stands for twice 72
  // dots per inch.
  EXPECT_EQ(std::get<QImage>(decoded).dotsPerMeterX(), 5669) << "144 dots per inch";
  EXPECT_EQ(files(), QStringList{QFileInfo(path).fileName()}) << "nothing else is left in the folder";
}

// The collision number goes before the scale suffix, and the counter runs on its own: three saves
// leave it at 3 whatever the names are. The item saved twice ends with the counter of its latest
// save, 3, while the one between keeps 2.
TEST_F(ExporterTest, SavesInTheSameSecondGetNumberedNamesAndTheCounterRuns) {
  const std::shared_ptr<CaptureItem> first = still(2);
  const std::shared_ptr<CaptureItem> second = still(2);
  EXPECT_EQ(QFileInfo(saved(first)).fileName(), "Pictavo 2026-01-02 at 03.04.05@2x.png");
  EXPECT_EQ(QFileInfo(saved(second)).fileName(), "Pictavo 2026-01-02 at 03.04.05 2@2x.png");
  // The same item again: a new file with the next number.
  EXPECT_EQ(QFileInfo(saved(first)).fileName(), "Pictavo 2026-01-02 at 03.04.05 3@2x.png");
  EXPECT_EQ(first->savedCounter, 3);
  EXPECT_EQ(second->savedCounter, 2);
  EXPECT_EQ(Preferences::shared().fileCounter(), 3);

  Preferences::shared().setFileNameTemplate(QStringLiteral("Shot {n}"));
  // The fourth save gives {n} = 4, padded to three digits, and scale 1 adds no suffix.
  EXPECT_EQ(QFileInfo(saved(still(1))).fileName(), "Shot 004.png");
}

TEST_F(ExporterTest, SavesInTheFormatAskedForElseThePreference) {
  Preferences::shared().setImageFormat(ImageFormat::jpeg);
  const QString jpeg = saved(still());
  EXPECT_TRUE(jpeg.endsWith(".jpg"));
  // A JPEG file begins with the bytes FF D8, so this checks the encoding and not just the
  // extension.
  EXPECT_TRUE(read(jpeg).startsWith("\xFF\xD8"));
  const QString pdf = saved(still(), ImageFormat::pdf);
  EXPECT_TRUE(pdf.endsWith(".pdf"));
  EXPECT_TRUE(read(pdf).startsWith("%PDF"));
}

TEST_F(ExporterTest, SavesTheEditedPicture) {
  const std::shared_ptr<CaptureItem> item = still();
  // The crop is kept in the document beside the 40 by 30 picture; it takes effect when the save
  // renders the item.
  item->document.crop = Rect(1, 1, 10, 5);
  EXPECT_EQ(std::get<QImage>(ImageEncoder::load(saved(item))).size(), QSize(10, 5));
}

// An item of kind gif prefers its GIF and falls back to the movie; a recording prefers the movie
// and falls back to the GIF. The order of the cases matters: all four share one capture time, so
// the third and fourth find the .mp4 and .gif of the first two in place and get the number 2.
TEST_F(ExporterTest, RecordingsAreSavedAsCopiesOfTheirFiles) {
  write(folder_.filePath("clip.mp4"), "movie bytes");
  write(folder_.filePath("clip.gif"), "GIF89a bytes");
  const auto recording = [&](CaptureKind kind, bool movie, bool gif) {
    // Scale 2 would put "@2x" in a still's name, so its absence below shows that recordings leave
    // it out.
    auto item = std::make_shared<CaptureItem>(kind, picture(), 2, std::nullopt, taken);
    if (movie) item->videoURL = folder_.filePath("clip.mp4");
    if (gif) item->gifURL = folder_.filePath("clip.gif");
    return item;
  };
  const struct {
    CaptureKind kind;
    bool movie;
    bool gif;
    QString name;
    QByteArray bytes;
  } cases[] = {
      {CaptureKind::gif, true, true, "Pictavo Recording 2026-01-02 at 03.04.05.gif", "GIF89a bytes"},
      {CaptureKind::gif, true, false, "Pictavo Recording 2026-01-02 at 03.04.05.mp4", "movie bytes"},
      {CaptureKind::recording, true, true, "Pictavo Recording 2026-01-02 at 03.04.05 2.mp4", "movie bytes"},
      {CaptureKind::recording, false, true, "Pictavo Recording 2026-01-02 at 03.04.05 2.gif", "GIF89a bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString path = saved(recording(c.kind, c.movie, c.gif));
    EXPECT_EQ(QFileInfo(path).fileName(), c.name) << "no scale suffix";
    EXPECT_EQ(read(path), c.bytes);
  }
  EXPECT_EQ(Preferences::shared().fileCounter(), 4);
  EXPECT_EQ(read(folder_.filePath("clip.mp4")), "movie bytes") << "the recording keeps its own file";
}

// Each case fails at a different step: making the folder, encoding the picture, or copying the
// clip. The message names the last part of the target folder, even where a parent is what blocks
// it, as with "Blocked/Screenshots".
TEST_F(ExporterTest, AFailedSaveSaysWhereAndWhyAndChangesNothing) {
  write(folder_.filePath("Blocked"), "a file where the folder should be");
  const QString blocked = folder_.filePath("Blocked");
  const QString underAFile = folder_.filePath("Blocked/Screenshots");
  const struct {
    const char* what;
    // The folder passed to save(), which goes before the preference; chosen is the preference for
    // the case, with the fixture's folder when it is unset.
    std::optional<QString> folder;
    std::optional<QString> chosen;
    std::shared_ptr<CaptureItem> item;
    QString text;
  } cases[] = {
      {"a file in the folder's place", blocked, std::nullopt, still(),
       "Couldn't save to “Blocked”: Not a directory"},
      {"a folder under a file", underAFile, std::nullopt, still(),
       "Couldn't save to “Screenshots”: Not a directory"},
      {"the save folder under a file", std::nullopt, underAFile, still(),
       "Couldn't save to “Screenshots”: Not a directory"},
      {"nothing to encode", std::nullopt, std::nullopt, still(1, QImage()),
       "Couldn't save to “Shots”: The image could not be encoded."},
      {"a recording whose file is gone", std::nullopt, std::nullopt,
       [&] {
         auto item = still();
         item->videoURL = folder_.filePath("gone.mp4");
         return item;
       }(),
       "Couldn't save to “Shots”: No such file or directory"},
  };
  // A start other than zero tells an untouched counter from one that was reset.
  Preferences::shared().setFileCounter(6);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set anew for each case, or the blocked folder of one case would carry over into the next.
    Preferences::shared().setSaveFolderChosen(c.chosen ? c.chosen : folder());
    // Announcing is on, so the missing toast below is due to the failure and not to the argument.
    const Result<QString, Exporter::SaveError> result = Exporter::save(c.item, c.folder, std::nullopt, true);
    ASSERT_FALSE(result);
    const Exporter::SaveError& error = result.error();
    EXPECT_EQ(error.folder, c.folder.value_or(c.chosen.value_or(folder())));
    EXPECT_EQ(error.errorDescription(), c.text);
    EXPECT_EQ(Preferences::shared().fileCounter(), 6);
    EXPECT_FALSE(c.item->savedURL || c.item->savedCounter);
    EXPECT_EQ(Toast::panel(), nullptr) << "no toast for a failure";
  }
  EXPECT_EQ(read(blocked), "a file where the folder should be");
  Preferences::shared().setSaveFolderChosen(folder());
  Preferences::shared().setFileNameTemplate(QStringLiteral("{n}"));
  EXPECT_EQ(QFileInfo(saved(still())).fileName(), "007.png") << "the next save takes the number";
}

TEST_F(ExporterTest, AnnouncesTheSavedFileOnlyWhenAsked) {
  saved(still(), std::nullopt, false);
  EXPECT_EQ(Toast::panel(), nullptr);
  const QString path = saved(still(), std::nullopt, true);
  ASSERT_NE(Toast::panel(), nullptr);
  EXPECT_EQ(Toast::panel()->title(), "Saved");
  EXPECT_EQ(Toast::panel()->detailLines(), QStringList{QFileInfo(path).fileName()});
}

// Smart names: the template "{product} {n}" becomes "{smart} {n}".
class SmartNameTest : public ExporterTest {
 protected:
  void SetUp() override {
    // The base resets all preferences, so it has to run before the template and the switch are
    // set.
    ExporterTest::SetUp();
    Preferences::shared().setFileNameTemplate(QStringLiteral("{product} {n}"));
    Preferences::shared().setSmartNames(true);
  }

  // As a member it is built before SetUp() and destroyed after TearDown(), so no save in these
  // tests reaches the real title maker.
  ScriptedTitles titles_;
};

TEST_F(SmartNameTest, ASavedStillIsRenamedAfterItsTitle) {
  const std::shared_ptr<CaptureItem> item = still(2);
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
  // The item's kind is still area; having a videoURL is enough to make it count as a recording
  // here.
  const std::shared_ptr<CaptureItem> recording = still();
  recording->videoURL = folder_.filePath("clip.mp4");
  saved(recording);
  Preferences::shared().setSmartNames(false);
  saved(still());
  EXPECT_TRUE(titles_.requests.empty());
}

TEST_F(SmartNameTest, NoTitleOrAFileGoneMeanNoRename) {
  const std::shared_ptr<CaptureItem> untitled = still();
  const QString kept = saved(untitled);
  // With smart names on, the save has already asked for a title, and this call asks for a second,
  // hence two answers each time. A QCoro task runs at once up to its first wait, so its request is
  // there to be answered. Waiting for the task makes sure that the checks for "nothing happened"
  // come after its end.
  QCoro::Task<> first = Exporter::nameSmartly(untitled, folder());
  titles_.answer(std::nullopt);
  titles_.answer(std::nullopt);
  QCoro::waitFor(first);
  EXPECT_EQ(untitled->savedURL, kept);
  EXPECT_EQ(untitled->smartTitle, std::nullopt);

  const std::shared_ptr<CaptureItem> deleted = still();
  const QString path = saved(deleted);
  // The file goes before either title arrives, so both renames find nothing to move and the item
  // must not take the title.
  ASSERT_TRUE(QFile::remove(path));
  QCoro::Task<> second = Exporter::nameSmartly(deleted, folder());
  titles_.answer(QStringLiteral("Invoice"));
  titles_.answer(QStringLiteral("Invoice"));
  QCoro::waitFor(second);
  EXPECT_EQ(deleted->smartTitle, std::nullopt);
  EXPECT_EQ(deleted->savedURL, path);

  const std::shared_ptr<CaptureItem> abandoned = still();
  const QString left = saved(abandoned);
  QCoro::Task<> third = Exporter::nameSmartly(abandoned, folder());
  titles_.abandon();
  titles_.abandon();
  QCoro::waitFor(third);
  EXPECT_EQ(abandoned->smartTitle, std::nullopt);
  // The saves took the numbers 001, 002 and 003; 002 was the deleted file, and the other two keep
  // their first names.
  EXPECT_EQ(files(), QStringList({QFileInfo(kept).fileName(), QFileInfo(left).fileName()}));
}

TEST_F(SmartNameTest, TheSameNameStaysAndATakenNameGetsTheNextNumber) {
  const std::shared_ptr<CaptureItem> same = still();
  const QString path = saved(same);
  // This title gives back the name the file already has, "Pictavo 001.png". Treating the file as a
  // collision with itself would have made it "Pictavo 001 2.png".
  titles_.answer(QStringLiteral("Pictavo"));
  // The path does not change, so the title is the only sign that the renamer has finished with the
  // answer.
  EXPECT_TRUE(test::waitUntil([&] { return same->smartTitle.has_value(); }));
  EXPECT_EQ(same->savedURL, path) << "not moved";

  // The next save gets counter 2, so its title leads to exactly this name. The foreign file must
  // survive and the renamed one steps aside.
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
  // Stands in for a Save As while the title is still open: the item now points to a file that the
  // pending rename did not write.
  item->savedURL = savedAs;
  titles_.answer(QStringLiteral("Invoice"));
  EXPECT_TRUE(test::waitUntil([&] { return item->smartTitle.has_value(); }));
  EXPECT_EQ(item->savedURL, savedAs);
  EXPECT_EQ(read(savedAs), "saved as");
  EXPECT_TRUE(QFile::exists(first));

  // A second save before the first title comes: only the second file is renamed by its own title.
  const std::shared_ptr<CaptureItem> twice = still();
  // The counter stands at 1 from the item above, so these files are 002 and 003. When the first
  // title comes, the item already points to 003, so 002 is left alone; the second title belongs to
  // 003 and moves it.
  const QString one = saved(twice);
  const QString two = saved(twice);
  titles_.answer(QStringLiteral("Receipt"));
  EXPECT_TRUE(test::waitUntil([&] { return twice->smartTitle.has_value(); }));
  EXPECT_EQ(twice->savedURL, two);
  titles_.answer(QStringLiteral("Receipt"));
  EXPECT_TRUE(test::waitUntil([&] { return twice->savedURL == inFolder("Receipt 003.png"); }));
  EXPECT_TRUE(QFile::exists(one));
  EXPECT_FALSE(QFile::exists(two));
}

TEST_F(SmartNameTest, TheHistoryHearsTheTitleEvenWhenTheMoveFails) {
  // The raw pointer only identifies the item in comparisons.
  std::vector<std::pair<const CaptureItem*, QString>> heard;
  Exporter::addHistoryTitle = [&](const std::shared_ptr<CaptureItem>& item, const QString& title) {
    heard.emplace_back(item.get(), title);
  };
  // Only an item with a historyID is reported. The title from the save comes first, then the one
  // from the direct call, which asks again although the item may have a title by then.
  const std::shared_ptr<CaptureItem> filed = still();
  filed->historyID = QStringLiteral("row-7");
  const QString path = saved(filed);
  titles_.answer(QStringLiteral("Invoice"));
  // Renaming into a folder that is gone fails; the file stays and only a log line says so.
  QCoro::Task<> renaming = Exporter::nameSmartly(filed, folder_.filePath("gone"));
  titles_.answer(QStringLiteral("Receipt"));
  QCoro::waitFor(renaming);
  EXPECT_TRUE(test::waitUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (std::vector<std::pair<const CaptureItem*, QString>>{{filed.get(), "Invoice"},
                                                                        {filed.get(), "Receipt"}}));

  const std::shared_ptr<CaptureItem> unfiled = still();
  saved(unfiled);
  titles_.answer(QStringLiteral("Memo"));
  // Waiting for the title first makes the unchanged count below mean that no report was made, not
  // that no answer had come.
  EXPECT_TRUE(test::waitUntil([&] { return unfiled->smartTitle.has_value(); }));
  EXPECT_EQ(heard.size(), 2u) << "an item without a history row";
}

QStringList clipboardFormats() { return QGuiApplication::clipboard()->mimeData()->formats(); }

TEST(ExporterCopy, AStillGoesOnTheClipboardAsPngThenTiff) {
  const std::shared_ptr<CaptureItem> item = still(2);
  // The crop starts at the corner, so the red pixel stays at 0, 0 and can be checked after
  // decoding.
  item->document.crop = Rect(0, 0, 12, 9);
  Exporter::copy(*item);
  EXPECT_EQ(clipboardFormats(), QStringList({"image/png", "image/tiff"}));
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  for (const char* format : {"image/png", "image/tiff"}) {
    SCOPED_TRACE(format);
    // QBuffer only points to the array, so the bytes need a variable that outlives the reader.
    QByteArray bytes = data->data(format);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(12, 9)) << "the edited picture";
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    // One unit of slack allows for rounding when the resolution passes through a file format.
    EXPECT_NEAR(image.dotsPerMeterX(), 5669, 1) << "144 dots per inch";
  }
}

TEST(ExporterCopy, ARecordingGoesOnTheClipboardAsItsFileAlone) {
  // The clips need not exist, since only their URLs are compared. The item is gone when the lambda
  // returns, and the result belongs to the clipboard, so it has to be read before the next copy
  // replaces it.
  const auto copied = [](CaptureKind kind, bool movie, bool gif) {
    CaptureItem item(kind, picture(), 1, std::nullopt, taken);
    if (movie) item.videoURL = QStringLiteral("/tmp/my clip.mp4");
    if (gif) item.gifURL = QStringLiteral("/tmp/my clip.gif");
    Exporter::copy(item);
    return QGuiApplication::clipboard()->mimeData();
  };
  const QMimeData* data = copied(CaptureKind::recording, true, true);
  EXPECT_EQ(data->formats(), QStringList{"text/uri-list"});
  EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile("/tmp/my clip.mp4")});
  EXPECT_EQ(copied(CaptureKind::gif, true, true)->urls(),
            QList<QUrl>{QUrl::fromLocalFile("/tmp/my clip.gif")});
  EXPECT_EQ(copied(CaptureKind::gif, true, false)->urls(),
            QList<QUrl>{QUrl::fromLocalFile("/tmp/my clip.mp4")});
  // A GIF on an item of another kind is not offered: its picture is.
  EXPECT_EQ(copied(CaptureKind::area, false, true)->formats(), QStringList({"image/png", "image/tiff"}));
}

TEST(ExporterCopy, APictureThatCannotBeEncodedLeavesAnEmptyItem) {
  // Filled first, so that an empty clipboard afterwards can only come from the copy.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  Exporter::copy(QImage(), 1);
  EXPECT_TRUE(clipboardFormats().isEmpty()) << "the old contents are gone";
}

}  // namespace
}  // namespace tovi
