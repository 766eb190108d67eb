// Saving into the save folder: names, counter, collisions, recordings, failures and their
// text, and the "Saved" toast.
#include "Tovi/Capture/Exporter.h"

#include "ExporterTestSupport.h"
#include "Support/BusyPool.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tovi {
namespace {

// Set before main runs. That is sound across source files because takenAt() builds its value from
// constants and reads no other global.
const QDateTime taken = test::takenAt();
using test::picture;
using test::still;
const auto read = &test::readFile;
const auto write = &test::writeFile;

// Adds nothing to SaveTest but a suite name for the tests here.
class ExporterTest : public test::SaveTest {};

TEST_F(ExporterTest, SavesIntoAFolderItMakesAndCountsTheSave) {
  const std::shared_ptr<CaptureItem> item = still(2);
  const QString path = saved(item);
  // The item's scale of 2 gives the @2x at the end of the name.
  EXPECT_EQ(path, inFolder("Pictavo 2026-01-02 at 03.04.05@2x.png"));
  EXPECT_EQ(item->savedURL, path);
  EXPECT_EQ(item->savedCounter, 1);
  EXPECT_EQ(test::standardPreferences().fileCounter(), 1);
  const auto decoded = ImageEncoder::load(path);
  ASSERT_TRUE(decoded.hasValue());
  EXPECT_EQ(decoded.value().pixelColor(0, 0), QColor(Qt::red));
  // Scale 2 means 2 x 72 = 144 dots per inch, and 144 / 0.0254 = 5669.3 dots per metre, stored as
  // a whole number.
  EXPECT_EQ(decoded.value().dotsPerMeterX(), 5669) << "144 dots per inch";
  EXPECT_EQ(files(), QStringList{QFileInfo(path).fileName()}) << "nothing else is left in the folder";
}

// Two numbers are at work: the one in the name tells files of the same second apart and goes
// before the scale suffix, while the counter goes up by one with each save whatever the name.
TEST_F(ExporterTest, SavesInTheSameSecondGetNumberedNamesAndTheCounterRuns) {
  const std::shared_ptr<CaptureItem> first = still(2);
  const std::shared_ptr<CaptureItem> second = still(2);
  EXPECT_EQ(QFileInfo(saved(first)).fileName(), "Pictavo 2026-01-02 at 03.04.05@2x.png");
  EXPECT_EQ(QFileInfo(saved(second)).fileName(), "Pictavo 2026-01-02 at 03.04.05 2@2x.png");
  // The same item again: a new file with the next number.
  EXPECT_EQ(QFileInfo(saved(first)).fileName(), "Pictavo 2026-01-02 at 03.04.05 3@2x.png");
  // Saving the item again replaced its earlier number, 1.
  EXPECT_EQ(first->savedCounter, 3);
  EXPECT_EQ(second->savedCounter, 2);
  EXPECT_EQ(test::standardPreferences().fileCounter(), 3);

  test::standardPreferences().setFileNameTemplate(QStringLiteral("Shot {n}"));
  // Three saves have been counted, so {n} stands for 4, padded to three digits. At scale 1 the
  // name has no suffix.
  EXPECT_EQ(QFileInfo(saved(still(1))).fileName(), "Shot 004.png");
}

TEST_F(ExporterTest, SavesInTheFormatAskedForElseThePreference) {
  test::standardPreferences().setImageFormat(ImageFormat::jpeg);
  const QString jpeg = saved(still());
  EXPECT_TRUE(jpeg.endsWith(".jpg"));
  EXPECT_TRUE(read(jpeg).startsWith("\xFF\xD8"));
  // The format passed in wins over the preference, which is still JPEG.
  const QString pdf = saved(still(), ImageFormat::pdf);
  EXPECT_TRUE(pdf.endsWith(".pdf"));
  EXPECT_TRUE(read(pdf).startsWith("%PDF"));
}

TEST_F(ExporterTest, SavesTheEditedPicture) {
  const std::shared_ptr<CaptureItem> item = still();
  // The picture is 40 x 30, so a saved size of 10 x 5 shows that the document's edits were applied
  // and not just the original written out.
  item->document.crop = Rect(1, 1, 10, 5);
  EXPECT_EQ(ImageEncoder::load(saved(item)).value().size(), QSize(10, 5));
}

TEST_F(ExporterTest, RecordingsAreSavedAsCopiesOfTheirFiles) {
  // The clips lie beside the "Shots" folder, not in it, so they cannot collide with the copies.
  write(folder_.filePath("clip.mp4"), "movie bytes");
  write(folder_.filePath("clip.gif"), "GIF89a bytes");
  const auto recording = [&](CaptureKind kind, bool movie, bool gif) {
    auto item = std::make_shared<CaptureItem>(kind, picture(), 2, std::nullopt, taken);
    if (movie) item->videoURL = folder_.filePath("clip.mp4");
    if (gif) item->gifURL = folder_.filePath("clip.gif");
    return item;
  };
  // The kind decides which file is copied when there are two; with only one, that one is used
  // whatever the kind. The order of the cases matters, as they save into the same folder: the
  // second .mp4 and the second .gif find their names taken and get a 2. The first .mp4 does not,
  // because the .gif before it has another extension.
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
  // One for each of the four cases, so copies of recordings count as pictures do.
  EXPECT_EQ(test::standardPreferences().fileCounter(), 4);
  EXPECT_EQ(read(folder_.filePath("clip.mp4")), "movie bytes") << "the recording keeps its own file";
}

TEST_F(ExporterTest, AFailedSaveSaysWhereAndWhyAndChangesNothing) {
  // A plain file sits where a folder is wanted, so a folder can be made neither in its place nor
  // below it.
  write(folder_.filePath("Blocked"), "a file where the folder should be");
  const QString blocked = folder_.filePath("Blocked");
  const QString underAFile = folder_.filePath("Blocked/Screenshots");
  // Here `folder` is the one passed to the save and `chosen` the one in the preferences. With
  // neither, the save goes to the fixture's "Shots", and the failure comes from the item itself.
  const struct {
    const char* what;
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
         // The kind stays an area capture, so it is the videoURL that makes the save copy a file
         // instead of encoding the picture.
         auto item = still();
         item->videoURL = folder_.filePath("gone.mp4");
         return item;
       }(),
       "Couldn't save to “Shots”: No such file or directory"},
  };
  // A value other than 0 shows up both a counter that moved and one that was reset.
  test::standardPreferences().setFileCounter(6);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set again in every round, since the case before may have chosen another folder.
    test::standardPreferences().setSaveFolderChosen(c.chosen ? c.chosen : folder());
    const Result<QString, Exporter::SaveError> result =
        Exporter::save(c.item, c.folder, std::nullopt, &notifier, settings());
    ASSERT_FALSE(result);
    const Exporter::SaveError& error = result.error();
    // The error names the folder the save was aimed at: the one passed in, else the chosen one,
    // else "Shots".
    EXPECT_EQ(error.folder, c.folder.value_or(c.chosen.value_or(folder())));
    EXPECT_EQ(error.errorDescription(), c.text);
    EXPECT_EQ(test::standardPreferences().fileCounter(), 6);
    EXPECT_FALSE(c.item->savedURL || c.item->savedCounter);
    EXPECT_EQ(notifier.calls(), QStringList()) << "no toast for a failure";
  }
  EXPECT_EQ(read(blocked), "a file where the folder should be");
  // The last case already left this folder chosen; setting it again keeps the final save
  // independent of the order of the cases.
  test::standardPreferences().setSaveFolderChosen(folder());
  test::standardPreferences().setFileNameTemplate(QStringLiteral("{n}"));
  // The failures used up no number: the counter is still at 6, so this save is 7.
  EXPECT_EQ(QFileInfo(saved(still())).fileName(), "007.png") << "the next save takes the number";
}

TEST_F(ExporterTest, AnnouncesTheSavedFileOnlyWhenAsked) {
  // No notifier is passed here, so the fixture's own has to stay silent.
  saved(still());
  EXPECT_EQ(notifier.calls(), QStringList());
  const QString path = saved(still(), std::nullopt, &notifier);
  EXPECT_EQ(notifier.calls(),
            QStringList{"toast Saved | " + QFileInfo(path).fileName() + " | arrow.down.circle.fill | 1.8"});
}

TEST_F(ExporterTest, TheAnnouncementOfARecordingCutShortSaysWhyUnderTheFileName) {
  write(folder_.filePath("clip.mp4"), "movie bytes");
  auto item = std::make_shared<CaptureItem>(CaptureKind::recording, picture(), 1, std::nullopt, taken);
  item->videoURL = folder_.filePath("clip.mp4");
  item->cutShort = QStringLiteral("The recorded window was closed.");
  const QString path = saved(item, std::nullopt, &notifier);
  // The reason follows the file name after a line break, within the text of the same toast, so
  // there is still a single call.
  EXPECT_EQ(notifier.calls(),
            QStringList{"toast Saved | " + QFileInfo(path).fileName() +
                        "\nThe recorded window was closed. | arrow.down.circle.fill | 1.8"});
}

using SaveOutcome = std::optional<Result<QString, Exporter::SaveError>>;

// Keeps the outcome of `task` in `outcome`. A function, not a lambda: a lambda's captures
// would be gone by the time the coroutine resumes.
QCoro::Task<> keep(QCoro::Task<Result<QString, Exporter::SaveError>> task,
                   std::shared_ptr<SaveOutcome> outcome) {
  *outcome = co_await std::move(task);
}

// The outcome of a save off the GUI thread, once it has one; none when it has none in time.
SaveOutcome awaited(QCoro::Task<Result<QString, Exporter::SaveError>> task) {
  // Shared with the coroutine, so a save that ends after the wait has given up still has somewhere
  // to put its outcome.
  const auto outcome = std::make_shared<SaveOutcome>();
  auto keeping = keep(std::move(task), outcome);
  test::waitUntil([&] { return outcome->has_value(); });
  return *outcome;
}

// A recording is copied into the save folder on a worker thread: the call returns before
// the copy is made, and the save counts, names and announces it once it is in place, as a
// save on the spot does; a copy that fails changes nothing.
TEST_F(ExporterTest, ARecordingIsCopiedOffTheGUIThreadAndCountedOnceInPlace) {
  // The copy is compared with this byte for byte, so one that stopped partway would be noticed.
  const QByteArray movie(2'000'000, 'm');
  write(folder_.filePath("clip.mp4"), movie);
  auto item = std::make_shared<CaptureItem>(CaptureKind::recording, picture(), 1, std::nullopt, taken);
  item->videoURL = folder_.filePath("clip.mp4");
  {
    // Keeps the worker threads occupied so that the copy cannot start yet. Without it a quick copy
    // might be finished before the checks that nothing has happened so far.
    test::BusyPool busy;
    ASSERT_TRUE(busy.held());
    auto saving = Exporter::saveOffThread(item, &notifier, settings());
    EXPECT_FALSE(saving.isReady());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(item->savedURL);
    EXPECT_EQ(test::standardPreferences().fileCounter(), 0);
    // Has to come before the wait, which would otherwise run out with the copy still queued.
    busy.release();
    const std::optional<Result<QString, Exporter::SaveError>> outcome = awaited(std::move(saving));
    // There are two layers to check: the optional says whether the save ended in time, the Result
    // whether it succeeded.
    ASSERT_TRUE(outcome);
    // This name hides the fixture's saved() until the end of the block.
    const Result<QString, Exporter::SaveError>& saved = *outcome;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.value(), inFolder("Pictavo Recording 2026-01-02 at 03.04.05.mp4"));
    EXPECT_EQ(read(saved.value()), movie);
    EXPECT_EQ(item->savedURL, saved.value());
    EXPECT_EQ(item->savedCounter, 1);
    EXPECT_EQ(test::standardPreferences().fileCounter(), 1);
    EXPECT_EQ(notifier.calls(), QStringList{"toast Saved | Pictavo Recording 2026-01-02 at 03.04.05.mp4 | "
                                            "arrow.down.circle.fill | 1.8"});
  }
  EXPECT_EQ(read(folder_.filePath("clip.mp4")), movie) << "the recording keeps its own file";

  // Fails on the worker thread, where the missing file is found, and the error has to come back
  // through the task with the same text as a save on the spot.
  auto gone = std::make_shared<CaptureItem>(CaptureKind::recording, picture(), 1, std::nullopt, taken);
  gone->videoURL = folder_.filePath("gone.mp4");
  const std::optional<Result<QString, Exporter::SaveError>> outcome =
      awaited(Exporter::saveOffThread(gone, &notifier, settings()));
  ASSERT_TRUE(outcome);
  const Result<QString, Exporter::SaveError>& failed = *outcome;
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().errorDescription(), "Couldn't save to “Shots”: No such file or directory");
  EXPECT_FALSE(gone->savedURL || gone->savedCounter);
  // Still 1 from the save above, as is the number of toasts below.
  EXPECT_EQ(test::standardPreferences().fileCounter(), 1);
  EXPECT_EQ(notifier.calls().size(), 1) << "no toast for a failure";
  // Only the first copy is there. The listing includes hidden files, so the failed save left no
  // partial file behind either.
  EXPECT_EQ(files().size(), 1);
}

}  // namespace
}  // namespace tovi
