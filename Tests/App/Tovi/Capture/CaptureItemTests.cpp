// The capture item: its stored scale, the rendered-picture rule, what counts as a video,
// the names it suggests, and the temporary files it exports into its private folder.
#include "Tovi/Capture/CaptureItem.h"

#include "Support/ScratchPreferences.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cmath>
#include <limits>
#include <memory>

namespace tovi {
namespace {

// A fixed time in UTC, so that expected names such as "Pictavo 2026-01-02 at 03.04.05" do not
// depend on when the tests run.
const QDateTime taken(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());

// Filled with one known colour, so that a test can check a pixel of the result as well as its
// size.
QImage solid(int width, int height, QColor color = Qt::darkCyan) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  return image;
}

// The picture is 40x30 pixels whatever the scale; the names below give "40x30" for an item of
// scale 2.
std::shared_ptr<CaptureItem> still(double scale = 1, CaptureKind kind = CaptureKind::area) {
  return std::make_shared<CaptureItem>(kind, solid(40, 30), scale, QStringLiteral("Editor"), taken);
}

// Items export into folders of their own in the system's temporary directory, not into folder_, so
// those are collected in exported_ and removed at the end. The preferences are one shared object:
// a template or counter set by one test would reach the next, hence the reset on both sides of a
// test.
class CaptureItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    Preferences& p = test::standardPreferences();
    p.resetToDefaults();
    p.setFileCounter(0);
  }
  void TearDown() override {
    for (const QString& folder : exported_) QDir(folder).removeRecursively();
    test::standardPreferences().resetToDefaults();
    test::standardPreferences().setFileCounter(0);
  }

  // The shared preferences as the application hands them to an item.
  static SaveSettings settings() { return PreferenceViews::save(test::standardPreferences()); }

  // Exports the item and remembers its folder for removal.
  QString exportOf(const CaptureItem& item, std::optional<ImageFormat> format) {
    // Noted before the export, so that the folder is removed even if the export fails after
    // creating it.
    exported_.push_back(item.exportFolder());
    const Result<QString, ExportError> file = item.exportFile(settings(), format);
    if (!file) {
      // ASSERT macros need a function returning void, so the failure is added by hand and the
      // caller gets an empty path.
      ADD_FAILURE() << "export failed: " << file.error().description().toStdString();
      return {};
    }
    return file.value();
  }

  QTemporaryDir folder_;
  QStringList exported_;
};

// Anything below 1 is stored as 1, and so is NaN, which compares false with everything and would
// slip past a plain "less than 1" check. Larger scales are kept, fractions included: 2.5 stays
// 2.5. The document must carry the same scale as the item.
TEST_F(CaptureItemTest, StoresAScaleOfAtLeastOneAndStartsEmpty) {
  const struct {
    double given;
    double stored;
  } cases[] = {{0.5, 1}, {0, 1}, {-2, 1},   {std::numeric_limits<double>::quiet_NaN(), 1},
               {1, 1},   {2, 2}, {2.5, 2.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const CaptureItem item(CaptureKind::window, solid(4, 4), c.given, std::nullopt, taken);
    EXPECT_EQ(item.pixelScale, c.stored);
    EXPECT_EQ(item.document.pixelScale, c.stored);
    EXPECT_TRUE(item.document.isEmpty());
  }

  const CaptureItem item(CaptureKind::window, solid(4, 4), 1, QStringLiteral("Mail"), taken);
  const CaptureItem other(CaptureKind::window, solid(4, 4), 1, QStringLiteral("Mail"), taken);
  // Equal arguments still give different ids. The export folder is named after the id, so two
  // items sharing one would write into the same folder.
  EXPECT_NE(item.id, other.id);
  EXPECT_FALSE(item.id.isNull());
  EXPECT_EQ(item.kind, CaptureKind::window);
  EXPECT_EQ(item.created, taken);
  EXPECT_EQ(item.appName, QStringLiteral("Mail"));
  EXPECT_EQ(item.duration, 0);
  EXPECT_FALSE(item.videoURL || item.gifURL || item.historyID || item.savedURL || item.savedCounter ||
               item.smartTitle);
}

TEST_F(CaptureItemTest, TheRenderedPictureIsTheOriginalUntilSomethingIsAdded) {
  const std::shared_ptr<CaptureItem> item = still(2);
  // Copies of a QImage that share their data have the same cacheKey, so equality shows that
  // nothing was drawn or converted.
  EXPECT_EQ(item->renderedPicture().cacheKey(), item->original.cacheKey()) << "the very same bitmap";

  // The crop counts in pixels: on an item of scale 2 a 20 by 10 rectangle gives a picture of 20 by
  // 10, not 40 by 20.
  item->document.crop = Rect(10, 5, 20, 10);
  const QImage cropped = item->renderedPicture();
  EXPECT_EQ(cropped.size(), QSize(20, 10));
  EXPECT_EQ(cropped.pixelColor(5, 5), QColor(Qt::darkCyan));
}

// Only the file paths decide. An area capture with a GIF is a video, while one of kind recording
// without a file is not.
TEST_F(CaptureItemTest, IsAVideoWhenAVideoOrGifFileIsSetWhateverTheKind) {
  const struct {
    CaptureKind kind;
    bool video;
    bool gif;
    bool isVideo;
  } cases[] = {{CaptureKind::area, false, false, false},      {CaptureKind::area, false, true, true},
               {CaptureKind::recording, false, false, false}, {CaptureKind::recording, true, false, true},
               {CaptureKind::gif, true, true, true},          {CaptureKind::screen, true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << rawValue(c.kind).toStdString() << c.video << c.gif);
    const std::shared_ptr<CaptureItem> item = still(1, c.kind);
    if (c.video) item->videoURL = QStringLiteral("/tmp/a.mp4");
    if (c.gif) item->gifURL = QStringLiteral("/tmp/a.gif");
    EXPECT_EQ(item->isVideo(), c.isVideo);
  }
}

// A number passed by the caller or kept in savedCounter wins over the counter; without either, the
// name previews the counter plus one. Settings are taken afresh for each name, after the
// preferences were changed.
TEST_F(CaptureItemTest, SuggestsNamesFromTheTemplateCounterKindAndTitle) {
  Preferences& p = test::standardPreferences();
  const std::shared_ptr<CaptureItem> item = still(2);
  EXPECT_EQ(item->suggestedBaseName(settings(), std::nullopt), "Pictavo 2026-01-02 at 03.04.05")
      << "the default template";

  p.setFileNameTemplate(QStringLiteral("{product} {kind} {n} {app} {w}x{h}"));
  // 41 gives 42, padded to "042". {kind} is empty for a still, and its space goes with it:
  // "Pictavo 042", not two spaces.
  p.setFileCounter(41);
  EXPECT_EQ(item->suggestedBaseName(settings(), std::nullopt), "Pictavo 042 Editor 40x30")
      << "previews the next number";
  EXPECT_EQ(item->suggestedBaseName(settings(), 3), "Pictavo 003 Editor 40x30");
  item->savedCounter = 7;
  EXPECT_EQ(item->suggestedBaseName(settings(), std::nullopt), "Pictavo 007 Editor 40x30")
      << "keeps its own number";
  // The item's kind is still area; setting the video file is enough for {kind} to become
  // "Recording".
  item->videoURL = QStringLiteral("/tmp/a.mp4");
  EXPECT_EQ(item->suggestedBaseName(settings(), std::nullopt), "Pictavo Recording 007 Editor 40x30");

  p.setFileNameTemplate(QStringLiteral("{product} {n}"));
  p.setSmartNames(true);
  EXPECT_EQ(item->suggestedBaseName(settings(), std::nullopt), "Pictavo 007") << "no title yet";
  // The title takes the place of {product} and leaves the number: "Pictavo 007" becomes "Quarterly
  // invoice 007".
  item->smartTitle = QStringLiteral("Quarterly invoice");
  EXPECT_EQ(item->suggestedBaseName(settings(), std::nullopt), "Quarterly invoice 007");
}

// With both files set, a GIF recording gives the GIF. The format asked for plays no part, so the
// recording gives its mp4 even for JPEG. Neither file exists here: the path is returned as it
// stands, and no export folder is made.
TEST_F(CaptureItemTest, RecordingsExportTheirOwnFilesWithoutACopy) {
  const std::shared_ptr<CaptureItem> gif = still(2, CaptureKind::gif);
  gif->videoURL = folder_.filePath("movie.mp4");
  gif->gifURL = folder_.filePath("movie.gif");
  EXPECT_EQ(gif->exportFile(settings(), std::nullopt), (Result<QString, ExportError>(*gif->gifURL)));

  const std::shared_ptr<CaptureItem> recording = still(2, CaptureKind::recording);
  recording->videoURL = folder_.filePath("movie.mp4");
  EXPECT_EQ(recording->exportFile(settings(), ImageFormat::jpeg),
            (Result<QString, ExportError>(*recording->videoURL)));

  EXPECT_FALSE(QFileInfo::exists(gif->exportFolder()));
  EXPECT_FALSE(QFileInfo::exists(recording->exportFolder()));
  EXPECT_TRUE(QDir(folder_.path()).isEmpty());
}

TEST_F(CaptureItemTest, AStillIsExportedIntoItsPrivateFolderUnderOnePath) {
  const std::shared_ptr<CaptureItem> item = still(2);
  // A usual umask is set for the export, so that the modes checked below come from the export
  // itself. Under a strict umask such as 077 they would hold anyway.
  const mode_t umask = ::umask(022);
  const QString first = exportOf(*item, ImageFormat::jpeg);
  ::umask(umask);
  const QString folder =
      QDir(QDir::tempPath()).filePath("Pictavo-" + item->id.toString(QUuid::WithoutBraces).toUpper());
  EXPECT_EQ(first, folder + "/Pictavo 2026-01-02 at 03.04.05@2x.jpg");
  struct stat info;
  // lstat does not follow links, so S_ISDIR means a real folder and not a link to one.
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "other users of the machine cannot look in";
  ASSERT_EQ(::lstat(QFile::encodeName(first).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "nor read the picture";
  const auto decoded = ImageEncoder::load(first);
  ASSERT_TRUE(decoded.hasValue());
  EXPECT_EQ(decoded.value().size(), QSize(40, 30));

  // An edit, then the same export again: the same path, holding the new picture.
  item->document.crop = Rect(0, 0, 10, 8);
  EXPECT_EQ(exportOf(*item, ImageFormat::jpeg), first);
  // Hidden entries are listed too, so a leftover working file from either export would be found.
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QFileInfo(first).fileName()});
  EXPECT_EQ(ImageEncoder::load(first).value().size(), QSize(10, 8));
}

TEST_F(CaptureItemTest, ExportedNamesCarryTheScaleSuffixAndTheFormat) {
  test::standardPreferences().setImageFormat(ImageFormat::heic);
  const std::shared_ptr<CaptureItem> plain = still(1);
  EXPECT_EQ(QFileInfo(exportOf(*plain, std::nullopt)).fileName(), "Pictavo 2026-01-02 at 03.04.05.heic")
      << "the preference's format, no suffix at scale 1";
  const std::shared_ptr<CaptureItem> sharp = still(2);
  EXPECT_EQ(QFileInfo(exportOf(*sharp, ImageFormat::pdf)).fileName(),
            "Pictavo 2026-01-02 at 03.04.05@2x.pdf");
  // A GIF on an item that is no GIF recording: exported as a still, named as a video.
  sharp->gifURL = folder_.filePath("movie.gif");
  EXPECT_EQ(QFileInfo(exportOf(*sharp, ImageFormat::png)).fileName(),
            "Pictavo Recording 2026-01-02 at 03.04.05.png");
}

TEST_F(CaptureItemTest, AFolderOfItsNameThatIsNotPrivateIsRefused) {
  const std::shared_ptr<CaptureItem> open = still();
  exported_.push_back(open->exportFolder());
  ASSERT_TRUE(QDir().mkpath(open->exportFolder()));
  // chmod sets the mode exactly, whereas the mode mkpath gives depends on the umask of whoever
  // runs the test.
  ASSERT_EQ(::chmod(QFile::encodeName(open->exportFolder()).constData(), 0755), 0);
  EXPECT_EQ(open->exportFile(settings(), std::nullopt),
            (Result<QString, ExportError>(ExportError{std::make_error_code(std::errc::permission_denied)})));
  EXPECT_TRUE(QDir(open->exportFolder()).isEmpty());

  const std::shared_ptr<CaptureItem> linked = still();
  exported_.push_back(linked->exportFolder());
  // QTemporaryDir makes its folder private to the user, so the target's mode would pass; it is the
  // link itself that has to be refused.
  ASSERT_TRUE(QFile::link(folder_.path(), linked->exportFolder()));
  EXPECT_EQ(linked->exportFile(settings(), std::nullopt),
            (Result<QString, ExportError>(ExportError{std::make_error_code(std::errc::permission_denied)})));
  EXPECT_TRUE(QDir(folder_.path()).isEmpty()) << "nothing written through the link";
  // Must happen before TearDown: removeRecursively() on this path would go through the link and
  // empty folder_.
  QFile::remove(linked->exportFolder());
}

// A null picture cannot be encoded. The cause holds either an encoder error or a system error
// code; here it must be the encoder's, where a refused folder gives permission_denied. No partly
// written file may stay behind.
TEST_F(CaptureItemTest, AnEncoderFailureIsPassedOn) {
  const CaptureItem empty(CaptureKind::area, QImage(), 1, std::nullopt, taken);
  exported_.push_back(empty.exportFolder());
  const Result<QString, ExportError> file = empty.exportFile(settings(), ImageFormat::png);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().cause,
            (std::variant<ImageEncoderError, std::error_code>(ImageEncoderError::cannotFinalize)));
  EXPECT_TRUE(QDir(empty.exportFolder()).isEmpty());
}

// What a drag or a share was given goes with the item; what a link in the folder's place
// leads to stays.
TEST_F(CaptureItemTest, TheExportedFilesGoWithTheItem) {
  std::shared_ptr<CaptureItem> item = still();
  const QString file = exportOf(*item, ImageFormat::png);
  ASSERT_TRUE(QFileInfo::exists(file));
  const QString folder = item->exportFolder();
  // Drops the only owner, so the item's destructor runs here and takes the folder with it.
  item.reset();
  EXPECT_FALSE(QFileInfo::exists(folder));

  // The temporary QFile creates the empty file and closes it at the end of the statement.
  ASSERT_TRUE(QFile(folder_.filePath(QStringLiteral("mine.png"))).open(QIODevice::WriteOnly));
  std::shared_ptr<CaptureItem> linked = still();
  const QString link = linked->exportFolder();
  exported_.push_back(link);
  ASSERT_TRUE(QFile::link(folder_.path(), link));
  linked.reset();
  EXPECT_TRUE(QFileInfo::exists(folder_.filePath(QStringLiteral("mine.png"))));
  // As above, the link has to be gone before TearDown deletes recursively what exported_ lists.
  QFile::remove(link);
}

// At start, the export folders an ended process left more than a day ago are removed, and
// nothing else: not a younger one, not another name, not a link or a file of that name.
TEST_F(CaptureItemTest, StaleExportFoldersAreRemovedAndNothingElse) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const QDateTime now = QDateTime::currentDateTime();
  // Has the form of a real export folder, "Pictavo-" and an upper-case UUID; arg() fills in the
  // last digit to give distinct names.
  const QString old = QStringLiteral("Pictavo-0A1B2C3D-0000-4000-8000-00000000000%1");
  // lutimes changes a link's own times where utimes would change the target's, so the link case
  // really is old itself and is not kept merely for being young.
  const auto age = [&](const QString& path, qint64 seconds) {
    const timeval times[2] = {{now.addSecs(-seconds).toSecsSinceEpoch(), 0},
                              {now.addSecs(-seconds).toSecsSinceEpoch(), 0}};
    return ::lutimes(QFile::encodeName(path).constData(), times) == 0;
  };
  const QString target = folder_.filePath(QStringLiteral("target"));
  ASSERT_TRUE(QDir().mkpath(target));
  ASSERT_TRUE(QFile(target + QStringLiteral("/kept.png")).open(QIODevice::WriteOnly));
  enum class Is { folder, link, file };
  // Each case that stays misses just one condition: the second is an hour old, the third has no
  // UUID in its name, the fourth is a link and the fifth a file. The first, at two days, meets
  // them all.
  const struct {
    QString name;
    Is what;
    qint64 ageSeconds;
    bool stays;
  } cases[] = {
      {old.arg(1), Is::folder, 2 * 86400, false},
      {old.arg(2), Is::folder, 3600, true},
      {QStringLiteral("Pictavo-holiday"), Is::folder, 2 * 86400, true},
      {old.arg(3), Is::link, 2 * 86400, true},
      {old.arg(4), Is::file, 2 * 86400, true},
  };
  for (const auto& c : cases) {
    const QString path = temporary.filePath(c.name);
    if (c.what == Is::folder) {
      ASSERT_TRUE(QDir().mkpath(path));
      ASSERT_TRUE(QFile(path + QStringLiteral("/Shot.png")).open(QIODevice::WriteOnly));
    } else if (c.what == Is::link) {
      ASSERT_TRUE(QFile::link(target, path));
    } else {
      ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    }
    // Comes last, because creating Shot.png in a folder sets the folder's modification time back
    // to the present.
    ASSERT_TRUE(age(path, c.ageSeconds));
  }
  CaptureItem::removeStaleExports(temporary.path(), now);
  for (const auto& c : cases) {
    const QFileInfo entry(temporary.filePath(c.name));
    // exists() follows a link to its target, so isSymLink() is asked too; a link counts as present
    // even if its target were gone.
    EXPECT_EQ(entry.exists() || entry.isSymLink(), c.stays) << c.name.toStdString();
  }
  EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/kept.png")));
}

}  // namespace
}  // namespace tovi
