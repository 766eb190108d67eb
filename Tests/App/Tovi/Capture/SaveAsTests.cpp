// Save As through a stand-in dialog and alert: the proposal, the bytes written match the
// format picked, recordings are copied over what the user chose, a recording saved onto
// its own file survives, and failures reach the alert.
#include "Tovi/Capture/SaveAs.h"

#include "ExporterTestSupport.h"
#include "Support/FakeNotifier.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Capture/Resave.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace tovi {
namespace {

using test::formatOfBytes;
using test::still;
const auto read = &test::readFile;
const auto write = &test::writeFile;

// Save As's dialog and alert, answered by the test.
class ScriptedSaveAs {
 public:
  // setUi installs the new callbacks and hands back the previous ones, which the destructor puts
  // back. The callbacks capture this, so the object must stay where it is and live through each
  // save. original_ is declared last, so the lists they write to exist by the time they are
  // installed.
  ScriptedSaveAs()
      : original_(SaveAs::setUi(
            {[this](const SaveAs::Proposal& proposal, QWidget* window, SaveAs::Ui::Done done) {
               proposals.push_back(proposal);
               windows.push_back(window);
               // Answering inside the callback lets the whole save finish before saveAs returns,
               // so tests can check files right after the call.
               done(answer);
             },
             [this](const QString& text, QWidget* window) { alerts.emplace_back(text, window); }})) {}
  ~ScriptedSaveAs() { SaveAs::setUi(original_); }

  // What the dialog answers; none: cancelled.
  std::optional<SaveAs::Choice> answer;
  // One entry for each dialog opened, in step with windows, which holds the window it was opened
  // over.
  std::vector<SaveAs::Proposal> proposals;
  std::vector<QWidget*> windows;
  std::vector<std::pair<QString, QWidget*>> alerts;
  // What the user was told of the copies written.
  QStringList toasts;
  test::FakeNotifier notifier{&toasts};

 private:
  SaveAs::Ui original_;
};

class SaveAsTest : public test::SavedFileTest {};

// No answer is set, so all three dialogs are cancelled. A still is proposed without extension and
// with the preferred format; a recording has its extension in the name already and no format to
// choose.
TEST_F(SaveAsTest, SaveAsProposesTheSaveFolderTheItemsNameAndThePreferredFormat) {
  ScriptedSaveAs dialog;
  test::standardPreferences().setImageFormat(ImageFormat::jpeg);
  test::standardPreferences().setFileCounter(6);
  QWidget window;
  SaveAs::saveAs(still(2), &window, settings(), dialog.notifier);
  SaveAs::saveAs(recording(CaptureKind::recording), nullptr, settings(), dialog.notifier);
  SaveAs::saveAs(recording(CaptureKind::gif), nullptr, settings(), dialog.notifier);
  const QString folder = test::standardPreferences().saveFolder();
  EXPECT_EQ(dialog.proposals, (std::vector<SaveAs::Proposal>{
                                  {folder, "Pictavo 2026-01-02 at 03.04.05@2x", ImageFormat::jpeg},
                                  {folder, "Pictavo Recording 2026-01-02 at 03.04.05.mp4", std::nullopt},
                                  {folder, "Pictavo Recording 2026-01-02 at 03.04.05.gif", std::nullopt},
                              }));
  EXPECT_EQ(dialog.windows, (std::vector<QWidget*>{&window, nullptr, nullptr}));
  EXPECT_TRUE(dialog.alerts.empty()) << "cancelled: nothing written, nothing said";
  EXPECT_EQ(files(), QStringList({"clip.gif", "clip.mp4"}));
}

TEST_F(SaveAsTest, SaveAsWritesTheFormatPickedOverAnyFileThere) {
  ScriptedSaveAs dialog;
  test::standardPreferences().setFileCounter(3);
  // Runs over all formats, so a format added to ImageFormat is tested here too and must then join
  // the list of files at the end.
  for (const ImageFormat format : allCases<ImageFormat>()) {
    SCOPED_TRACE(rawValue(format).toStdString());
    const QString chosen = path(QStringLiteral("copy.") + fileExtension(format));
    write(chosen, "replaced");
    const std::shared_ptr<CaptureItem> item = still(2);
    // Stands for an earlier save at another path, with its number: the item must end up pointing
    // at the new file while both counters stay at 3. No such file is made, so it isn't in the list
    // at the end.
    item->savedURL = path("first.png");
    item->savedCounter = 3;
    dialog.answer = SaveAs::Choice{chosen, format};
    SaveAs::saveAs(item, nullptr, settings(), dialog.notifier);
    EXPECT_EQ(formatOfBytes(read(chosen)), format);
    EXPECT_EQ(item->savedURL, chosen);
    EXPECT_EQ(item->savedCounter, 3);
  }
  EXPECT_TRUE(dialog.alerts.empty());
  EXPECT_EQ(test::standardPreferences().fileCounter(), 3);
  EXPECT_EQ(test::standardPreferences().imageFormat(), ImageFormat::png) << "the preference is not changed";
  EXPECT_EQ(files(), QStringList({"copy.heic", "copy.jpg", "copy.pdf", "copy.png"}));
}

// Whatever name the dialog answers with, the file's extension names its format, so the
// editor's close rewrites it with later marks.
TEST_F(SaveAsTest, SaveAsSettlesTheExtensionSaysWhereAndLaterMarksReachTheFile) {
  ScriptedSaveAs dialog;
  // The first two names end in no image format, 05 in the second not being one, so they get the
  // extension of the pick. The third keeps .PNG, and that beats the JPEG picked.
  const struct {
    const char* answered;
    ImageFormat picked;
    const char* written;
    ImageFormat format;
  } cases[] = {
      {"plain", ImageFormat::jpeg, "plain.jpg", ImageFormat::jpeg},
      {"at 03.04.05", ImageFormat::heic, "at 03.04.05.heic", ImageFormat::heic},
      {"typed.PNG", ImageFormat::jpeg, "typed.PNG", ImageFormat::png},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answered);
    dialog.toasts.clear();
    const std::shared_ptr<CaptureItem> item = still(1);
    dialog.answer = SaveAs::Choice{path(QString::fromUtf8(c.answered)), c.picked};
    SaveAs::saveAs(item, nullptr, settings(), dialog.notifier);
    const QString written = path(QString::fromUtf8(c.written));
    EXPECT_EQ(formatOfBytes(read(written)), c.format);
    EXPECT_EQ(item->savedURL, written);
    EXPECT_EQ(dialog.toasts, QStringList{"toast Saved | " + QString::fromUtf8(c.written) +
                                         " | arrow.down.circle.fill | 1.8"});

    // A mark made afterwards reaches the file when the editor closes.
    item->document.crop = Rect(0, 0, 5, 5);
    // Resave goes by the extension in savedURL and leaves a file alone if that names no format;
    // this is why the extension has to be settled when saving.
    Resave::resave(*item);
    const auto decoded = ImageEncoder::decode(read(written));
    ASSERT_TRUE(decoded.hasValue());
    EXPECT_EQ(decoded.value().size(), QSize(5, 5));
  }
  EXPECT_FALSE(QFile::exists(path("plain"))) << "no file without its extension";
  EXPECT_TRUE(dialog.alerts.empty());
}

TEST_F(SaveAsTest, SaveAsOfARecordingCopiesItsFileOverTheChosenOne) {
  ScriptedSaveAs dialog;
  const struct {
    CaptureKind kind;
    QByteArray bytes;
  } cases[] = {{CaptureKind::recording, "movie bytes"}, {CaptureKind::gif, "GIF89a bytes"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rawValue(c.kind).toStdString());
    // Put back for each kind, so the second copy doesn't simply find the result of the first.
    write(path("chosen"), "an older file");
    const std::shared_ptr<CaptureItem> item = recording(c.kind);
    // With no format the path is taken as it is: chosen gets no extension added.
    dialog.answer = SaveAs::Choice{path("chosen"), std::nullopt};
    SaveAs::saveAs(item, nullptr, settings(), dialog.notifier);
    EXPECT_EQ(read(path("chosen")), c.bytes);
    EXPECT_EQ(item->savedURL, path("chosen"));
  }
  EXPECT_TRUE(dialog.alerts.empty());
  // Copied, not moved: the recording's file still has its bytes.
  EXPECT_EQ(read(path("clip.mp4")), "movie bytes");
  EXPECT_EQ(files(), QStringList({"chosen", "clip.gif", "clip.mp4"}));
}

TEST_F(SaveAsTest, SaveAsOfARecordingOntoItsOwnFileLeavesItThere) {
  ScriptedSaveAs dialog;
  ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
  const std::shared_ptr<CaptureItem> item = recording(CaptureKind::recording);
  // A hard link gives the file a second name that no comparison of paths would reveal; the two
  // names share an inode number.
  ASSERT_EQ(::link(QFile::encodeName(path("clip.mp4")).constData(),
                   QFile::encodeName(path("sub/linked.mp4")).constData()),
            0);
  // Gives 0 if stat fails, so a file that has gone missing can't match the recorded number.
  const auto inode = [](const QString& file) {
    struct stat info {};
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
  };
  const ino_t recorded = inode(path("clip.mp4"));
  // The same file by its own path, by a roundabout path, and by a second name.
  for (const QString& same : {path("clip.mp4"), path("sub/../clip.mp4"), path("sub/linked.mp4")}) {
    SCOPED_TRACE(same.toStdString());
    dialog.answer = SaveAs::Choice{same, std::nullopt};
    SaveAs::saveAs(item, nullptr, settings(), dialog.notifier);
    EXPECT_EQ(read(path("clip.mp4")), "movie bytes");
    // The bytes alone would prove little, as a copy has the same ones; a file put in place of the
    // old one would have another inode.
    EXPECT_EQ(inode(same), recorded) << "the recording's own file, not a copy put in its place";
    EXPECT_EQ(item->savedURL, same) << "reported as saved";
  }
  EXPECT_TRUE(dialog.alerts.empty());
  // The link in sub isn't listed, as files() covers the folder itself.
  EXPECT_EQ(files(), QStringList({"clip.gif", "clip.mp4"}));
}

TEST_F(SaveAsTest, AFailedSaveAsIsShownInTheAlertAndChangesNothing) {
  ScriptedSaveAs dialog;
  QWidget window;
  std::shared_ptr<CaptureItem> gone = recording(CaptureKind::recording);
  // Points the item at a file that was never made, so the copy fails on its source.
  gone->videoURL = path("gone.mp4");
  // The alert names the folder of the chosen path, not the file: Missing/copy.png gives Missing.
  // When the chosen path is the test folder itself, the folder named is the one above it.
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
    // A path from an earlier save, which a failure must not touch.
    c.item->savedURL = path("earlier.png");
    // Cleared so that each case must give exactly one alert, over the window passed in.
    dialog.alerts.clear();
    dialog.answer = SaveAs::Choice{c.chosen, ImageFormat::png};
    SaveAs::saveAs(c.item, &window, settings(), dialog.notifier);
    EXPECT_EQ(dialog.alerts, (std::vector<std::pair<QString, QWidget*>>{{c.text, &window}}));
    EXPECT_EQ(c.item->savedURL, path("earlier.png"));
  }
  EXPECT_FALSE(QFile::exists(path("copy.png")));
  EXPECT_FALSE(QFile::exists(path("copy.mp4")));
  EXPECT_EQ(files(), QStringList({"clip.gif", "clip.mp4"})) << "no temporary file is left behind";
}

}  // namespace
}  // namespace tovi
