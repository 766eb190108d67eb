// Resaving an edited still over its file, and Save As through a stand-in dialog and alert:
// the bytes written match the file's extension, recordings are copied over what the user
// chose, a recording saved onto its own file survives, and failures reach the alert.
#include "Tovi/Common/Exporter.h"

#include "ExporterTestSupport.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace tovi {
namespace {

// One fixed time for the items made here, so the proposed file names can be written out in full
// below.
const QDateTime taken = test::takenAt();
using test::still;
const auto read = &test::readFile;
const auto write = &test::writeFile;

// The format the bytes of a file are in, judged by their opening bytes alone.
std::optional<ImageFormat> formatOfBytes(const QByteArray& bytes) {
  // The signatures are compared as bytes and the file name is never looked at, so a picture
  // written in the wrong format under a right extension is caught.
  if (bytes.startsWith("\x89PNG\r\n\x1A\n")) return ImageFormat::png;
  if (bytes.startsWith("\xFF\xD8\xFF")) return ImageFormat::jpeg;
  // A HEIC file opens with a four-byte box size, so its type and brand start at offset 4. For a
  // shorter file mid() returns what there is, and the comparison just fails.
  if (bytes.mid(4, 8) == "ftypheic") return ImageFormat::heic;
  if (bytes.startsWith("%PDF-")) return ImageFormat::pdf;
  return std::nullopt;
}

// Save As's dialog and alert, answered by the test.
class ScriptedSaveAs {
 public:
  // Installs its two callbacks in place of the current ones and keeps those for the destructor.
  // The callbacks hold this object's address, so it must stay where it was built.
  ScriptedSaveAs()
      : original_(Exporter::setSaveAsUi(
            {[this](const Exporter::SaveAsProposal& proposal, QWidget* window,
                    Exporter::SaveAsUi::Done done) {
               proposals.push_back(proposal);
               windows.push_back(window);
               // Answers before the dialog call returns, so a test can look at the files and the
               // item right after saveAs().
               done(answer);
             },
             [this](const QString& text, QWidget* window) { alerts.emplace_back(text, window); }})) {}
  // Puts the earlier dialog and alert back; otherwise Exporter would keep callbacks into a
  // destroyed object.
  ~ScriptedSaveAs() { Exporter::setSaveAsUi(original_); }

  // What the dialog answers; none: cancelled.
  std::optional<Exporter::SaveAsChoice> answer;
  std::vector<Exporter::SaveAsProposal> proposals;
  std::vector<QWidget*> windows;
  std::vector<std::pair<QString, QWidget*>> alerts;

 private:
  Exporter::SaveAsUi original_;
};

// Preferences::shared() outlives each test, so it is reset both before and after. Files go to a
// temporary folder that is removed with the fixture.
class ExporterSaveAsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    reset();
    Preferences::shared().setSaveFolderChosen(dir_.path());
  }
  void TearDown() override { reset(); }

  static void reset() {
    Preferences::shared().resetToDefaults();
    Preferences::shared().setFileCounter(0);
  }

  QString path(const QString& name) const { return dir_.filePath(name); }
  // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
  // Folders are left out, and sorting by name gives the lists a fixed order.
  QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  // A recording whose movie and GIF hold their names as bytes.
  std::shared_ptr<CaptureItem> recording(CaptureKind kind) {
    write(path("clip.mp4"), "movie bytes");
    write(path("clip.gif"), "GIF89a bytes");
    auto made = std::make_shared<CaptureItem>(kind, test::picture(), 2, std::nullopt, taken);
    made->videoURL = path("clip.mp4");
    // A GIF item has both files, so exporting it has to pick the GIF over the movie. The different
    // bytes tell which one was taken.
    if (kind == CaptureKind::gif) made->gifURL = path("clip.gif");
    return made;
  }

  QTemporaryDir dir_;
};

// Upper-case extensions count like lower-case ones, jpeg is a second spelling of jpg, and HEIF is
// written as HEIC.
TEST_F(ExporterSaveAsTest, ResaveWritesTheFormatTheExtensionNames) {
  const struct {
    const char* name;
    ImageFormat format;
  } cases[] = {
      {"shot.png", ImageFormat::png},   {"shot.PNG", ImageFormat::png},   {"shot.jpg", ImageFormat::jpeg},
      {"shot.JPG", ImageFormat::jpeg},  {"shot.jpeg", ImageFormat::jpeg}, {"shot.heic", ImageFormat::heic},
      {"shot.HEIF", ImageFormat::heic}, {"shot.pdf", ImageFormat::pdf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<CaptureItem> item = still(2);
    write(path(c.name), "saved before the edit");
    item->savedURL = path(c.name);
    // A resave takes no new number: the item keeps its 4, and the shared counter is still 0 at the
    // end.
    item->savedCounter = 4;
    // The crop is in pixels: at scale 2 the result is 16 by 10, not 32 by 20. The size also proves
    // that the edited picture was written rather than the original.
    item->document.crop = Rect(2, 2, 16, 10);
    Exporter::resave(*item);
    const QByteArray bytes = read(path(c.name));
    EXPECT_EQ(formatOfBytes(bytes), c.format);
    // The PDF is checked by its opening bytes only; the other formats are decoded to measure the
    // picture.
    if (c.format != ImageFormat::pdf) {
      const auto decoded = ImageEncoder::decode(bytes);
      ASSERT_TRUE(std::holds_alternative<QImage>(decoded));
      EXPECT_EQ(std::get<QImage>(decoded).size(), QSize(16, 10)) << "the edited picture";
    }
    EXPECT_EQ(item->savedURL, path(c.name));
    EXPECT_EQ(item->savedCounter, 4);
    ASSERT_TRUE(QFile::remove(path(c.name)));
  }
  EXPECT_EQ(Preferences::shared().fileCounter(), 0);
  EXPECT_TRUE(files().isEmpty()) << "no temporary file is left behind";
}

TEST_F(ExporterSaveAsTest, ResaveLeavesEveryOtherFileAsItWas) {
  // An extension that names no image format, a recording, and a picture that cannot be encoded.
  const auto edited = [](std::shared_ptr<CaptureItem> item, const QString& file) {
    item->savedURL = file;
    item->document.crop = Rect(0, 0, 5, 5);
    return item;
  };
  std::shared_ptr<CaptureItem> video = recording(CaptureKind::recording);
  const struct {
    const char* what;
    QString file;
    // In "shot 03.04.05@2x" the text after the last dot is "05@2x", which names no format, so a
    // dotted time is not taken for an extension. The last row has a valid extension but a null
    // image, so there it is the encoding that fails, and the old file must survive that.
    std::shared_ptr<CaptureItem> item;
  } cases[] = {
      {"tiff", path("shot.tiff"), edited(still(), path("shot.tiff"))},
      {"no extension", path("shot"), edited(still(), path("shot"))},
      {"a dotted name", path("shot 03.04.05@2x"), edited(still(), path("shot 03.04.05@2x"))},
      {"a recording", path("saved.png"), edited(video, path("saved.png"))},
      {"nothing to encode", path("empty.png"),
       [&] {
         auto item = still(1, QImage());
         item->savedURL = path("empty.png");
         return item;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.file, "left alone");
    Exporter::resave(*c.item);
    EXPECT_EQ(read(c.file), "left alone");
    EXPECT_EQ(c.item->savedURL, c.file);
  }

  // Never saved, or its file deleted: nothing is made.
  const QStringList before = files();
  Exporter::resave(*still());
  Exporter::resave(*edited(still(), path("deleted.png")));
  EXPECT_EQ(files(), before);
}

TEST_F(ExporterSaveAsTest, SaveAsProposesTheSaveFolderTheItemsNameAndThePreferredFormat) {
  // No answer is set, so each dialog is cancelled and only the proposals are of interest.
  ScriptedSaveAs dialog;
  Preferences::shared().setImageFormat(ImageFormat::jpeg);
  Preferences::shared().setFileCounter(6);
  QWidget window;
  Exporter::saveAs(still(2), &window);
  Exporter::saveAs(recording(CaptureKind::recording), nullptr);
  Exporter::saveAs(recording(CaptureKind::gif), nullptr);
  const QString folder = Preferences::shared().saveFolder();
  // A still is proposed without an extension, with its format given separately, and at scale 2 its
  // name ends in "@2x". A recording's name already has its extension, and it offers no format
  // because its file is copied, not encoded.
  EXPECT_EQ(dialog.proposals, (std::vector<Exporter::SaveAsProposal>{
                                  {folder, "Pictavo 2026-01-02 at 03.04.05@2x", ImageFormat::jpeg},
                                  {folder, "Pictavo Recording 2026-01-02 at 03.04.05.mp4", std::nullopt},
                                  {folder, "Pictavo Recording 2026-01-02 at 03.04.05.gif", std::nullopt},
                              }));
  EXPECT_EQ(dialog.windows, (std::vector<QWidget*>{&window, nullptr, nullptr}));
  EXPECT_TRUE(dialog.alerts.empty()) << "cancelled: nothing written, nothing said";
  EXPECT_EQ(files(), QStringList({"clip.gif", "clip.mp4"}));
}

TEST_F(ExporterSaveAsTest, SaveAsWritesTheFormatPickedOverAnyFileThere) {
  ScriptedSaveAs dialog;
  Preferences::shared().setFileCounter(3);
  for (const ImageFormat format : allCases<ImageFormat>()) {
    SCOPED_TRACE(rawValue(format).toStdString());
    const QString chosen = path(QStringLiteral("copy.") + fileExtension(format));
    // A file already at the chosen place has to be replaced.
    write(chosen, "replaced");
    const std::shared_ptr<CaptureItem> item = still(2);
    // The item counts as saved elsewhere before. Save As moves it to the chosen file but keeps its
    // number 3 and takes no new one from the counter. The file first.png never exists, so it is
    // missing from the final list.
    item->savedURL = path("first.png");
    item->savedCounter = 3;
    dialog.answer = Exporter::SaveAsChoice{chosen, format};
    Exporter::saveAs(item, nullptr);
    EXPECT_EQ(formatOfBytes(read(chosen)), format);
    EXPECT_EQ(item->savedURL, chosen);
    EXPECT_EQ(item->savedCounter, 3);
  }
  EXPECT_TRUE(dialog.alerts.empty());
  EXPECT_EQ(Preferences::shared().fileCounter(), 3);
  EXPECT_EQ(Preferences::shared().imageFormat(), ImageFormat::png) << "the preference is not changed";
  EXPECT_EQ(files(), QStringList({"copy.heic", "copy.jpg", "copy.pdf", "copy.png"}));
}

TEST_F(ExporterSaveAsTest, SaveAsOfARecordingCopiesItsFileOverTheChosenOne) {
  ScriptedSaveAs dialog;
  const struct {
    CaptureKind kind;
    QByteArray bytes;
  } cases[] = {{CaptureKind::recording, "movie bytes"}, {CaptureKind::gif, "GIF89a bytes"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rawValue(c.kind).toStdString());
    // Written anew in each round, so the GIF round cannot pass on what the movie round left. The
    // name has no extension, which shows that a recording's bytes are copied whatever the name
    // says.
    write(path("chosen"), "an older file");
    const std::shared_ptr<CaptureItem> item = recording(c.kind);
    dialog.answer = Exporter::SaveAsChoice{path("chosen"), std::nullopt};
    Exporter::saveAs(item, nullptr);
    EXPECT_EQ(read(path("chosen")), c.bytes);
    EXPECT_EQ(item->savedURL, path("chosen"));
  }
  EXPECT_TRUE(dialog.alerts.empty());
  EXPECT_EQ(read(path("clip.mp4")), "movie bytes");
  EXPECT_EQ(files(), QStringList({"chosen", "clip.gif", "clip.mp4"}));
}

TEST_F(ExporterSaveAsTest, SaveAsOfARecordingOntoItsOwnFileLeavesItThere) {
  ScriptedSaveAs dialog;
  // The folder must really exist, because the system walks through it to resolve
  // "sub/../clip.mp4".
  ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
  const std::shared_ptr<CaptureItem> item = recording(CaptureKind::recording);
  // A hard link: a second name for the same file, which no comparison of paths can recognise.
  ASSERT_EQ(::link(QFile::encodeName(path("clip.mp4")).constData(),
                   QFile::encodeName(path("sub/linked.mp4")).constData()),
            0);
  // Gives the file's inode number, or 0 when there is no such file. The bytes would look the same
  // after the file had been replaced by a copy; the inode would not.
  const auto inode = [](const QString& file) {
    struct stat info {};
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
  };
  const ino_t recorded = inode(path("clip.mp4"));
  // The same file by its own path, by a roundabout path, and by a second name.
  for (const QString& same : {path("clip.mp4"), path("sub/../clip.mp4"), path("sub/linked.mp4")}) {
    SCOPED_TRACE(same.toStdString());
    dialog.answer = Exporter::SaveAsChoice{same, std::nullopt};
    Exporter::saveAs(item, nullptr);
    EXPECT_EQ(read(path("clip.mp4")), "movie bytes");
    EXPECT_EQ(inode(same), recorded) << "the recording's own file, not a copy put in its place";
    EXPECT_EQ(item->savedURL, same) << "reported as saved";
  }
  EXPECT_TRUE(dialog.alerts.empty());
  EXPECT_EQ(files(), QStringList({"clip.gif", "clip.mp4"}));
}

TEST_F(ExporterSaveAsTest, AFailedSaveAsIsShownInTheAlertAndChangesNothing) {
  ScriptedSaveAs dialog;
  QWidget window;
  std::shared_ptr<CaptureItem> gone = recording(CaptureKind::recording);
  // Points to a file that was never written, while the item is otherwise an ordinary recording.
  gone->videoURL = path("gone.mp4");
  const struct {
    const char* what;
    std::shared_ptr<CaptureItem> item;
    QString chosen;
    QString text;
  } cases[] = {
      {"a folder that is missing", still(), path("Missing/copy.png"),
       "Couldn't save to “Missing”: No such file or directory"},
      {"nothing to encode", still(1, QImage()), path("copy.png"),
       QStringLiteral("Couldn't save to “%1”: The image could not be encoded.")
           .arg(QFileInfo(dir_.path()).fileName())},
      {"a recording whose file is gone", gone, path("copy.mp4"),
       QStringLiteral("Couldn't save to “%1”: No such file or directory")
           .arg(QFileInfo(dir_.path()).fileName())},
      {"a folder in the file's place", recording(CaptureKind::gif), dir_.path(),
       QStringLiteral("Couldn't save to “%1”: Is a directory")
           .arg(QFileInfo(dir_.path()).absoluteDir().dirName())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before each attempt to prove that a failed Save As leaves the earlier saved path alone.
    c.item->savedURL = path("earlier.png");
    dialog.alerts.clear();
    dialog.answer = Exporter::SaveAsChoice{c.chosen, ImageFormat::png};
    Exporter::saveAs(c.item, &window);
    // Exactly one alert, shown over the window that was passed to saveAs().
    EXPECT_EQ(dialog.alerts, (std::vector<std::pair<QString, QWidget*>>{{c.text, &window}}));
    EXPECT_EQ(c.item->savedURL, path("earlier.png"));
  }
  EXPECT_FALSE(QFile::exists(path("copy.png")));
  EXPECT_FALSE(QFile::exists(path("copy.mp4")));
  EXPECT_EQ(files(), QStringList({"clip.gif", "clip.mp4"})) << "no temporary file is left behind";
}

}  // namespace
}  // namespace tovi
