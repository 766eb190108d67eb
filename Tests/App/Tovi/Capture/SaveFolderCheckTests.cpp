// Whether a save folder can take a file now, said when a recording starts; and a full
// disk named in the words of a failed save or a recording cut short.
#include "Tovi/Capture/SaveFolderCheck.h"

#include "Tovi/Capture/Exporter.h"
#include "Tovi/Common/Notifier.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace tovi {
namespace {

// Keeps the toasts it is told, each on the screen for at least seven seconds.
class ToastsKept : public Notifier {
 public:
  struct Shown {
    QString title;
    std::optional<QString> detail;
  };
  std::vector<Shown> shown;

  void toast(const QString& title, const std::optional<QString>& detail, const QString&,
             double seconds) override {
    shown.push_back({title, detail});
    EXPECT_GE(seconds, 7);
  }
  void dismiss(const QString& title) override { ADD_FAILURE() << title.toStdString(); }
  void report(const CaptureError& error) override { ADD_FAILURE() << error.reason.toStdString(); }
};

// The mount point of the disk that holds `path`, as `df` names it.
QString mountOf(const QString& path) { return QStorageInfo(path).rootPath(); }

TEST(SaveFolderCheck, SaysWhyNothingCanBeWrittenIntoAFolder) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QFile file(home.filePath("a file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  struct Case {
    const char* name;
    QString folder;
    std::optional<QString> problem;
    qint64 needed = SaveFolderCheck::minimumFree;
  };
  const Case cases[] = {
      {"a folder of ours", home.path(), std::nullopt},
      {"a folder not made yet", home.filePath("Shots/2026"), std::nullopt},
      {"a file where the folder should be", home.filePath("a file"), "Not a directory"},
      {"a folder under a file", home.filePath("a file/Shots"), "Not a directory"},
      // Nobody, root included, makes a folder here.
      {"a place nobody may write", "/proc/Shots", "Permission denied"},
      {"more needed than the disk has", home.path(),
       QStringLiteral("No space left on the disk at “%1”").arg(mountOf(home.path())),
       std::numeric_limits<qint64>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<QString> problem = SaveFolderCheck::problem(c.folder, c.needed);
    if (!c.problem) {
      EXPECT_EQ(problem, std::nullopt);
      EXPECT_TRUE(QFileInfo(c.folder).isDir());
      // The file that tried the folder is gone again.
      EXPECT_EQ(QDir(c.folder).entryList(QDir::Files | QDir::Hidden), QDir(c.folder).entryList(QDir::Files));
    } else {
      ASSERT_TRUE(problem);
      EXPECT_TRUE(problem->startsWith(*c.problem)) << problem->toStdString();
    }
  }
}

TEST(SaveFolderCheck, AFullDiskIsNamedInsteadOfTheSystemsBareWords) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString disk = QStringLiteral("No space left on the disk at “%1” (").arg(mountOf(home.path()));

  const QString recording = SaveFolderCheck::namingFullDisk(QStringLiteral("No space left on device"),
                                                            home.filePath("Pictavo-Recording-1.mp4"));
  EXPECT_TRUE(recording.startsWith(disk)) << recording.toStdString();
  EXPECT_TRUE(recording.endsWith(QStringLiteral(" free)"))) << recording.toStdString();
  EXPECT_EQ(SaveFolderCheck::namingFullDisk(QStringLiteral("Permission denied"), home.path()),
            "Permission denied");

  // A save into a missing folder on that disk names the disk too.
  const Exporter::SaveError full{home.filePath("Shots"), QStringLiteral("No space left on device")};
  EXPECT_TRUE(full.errorDescription().startsWith(QStringLiteral("Couldn't save to “Shots”: ") + disk))
      << full.errorDescription().toStdString();
}

TEST(SaveFolderCheck, ARecordingThatCannotBeSavedIsToldOnceWhenItStarts) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QFile file(home.filePath("Shots"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ToastsKept toasts;
  const std::vector<ToastsKept::Shown>& shown = toasts.shown;

  SaveFolderCheck::warnBeforeRecording(home.path(), toasts);
  EXPECT_TRUE(shown.empty());
  SaveFolderCheck::warnBeforeRecording(home.filePath("Shots"), toasts);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "The recording can't be saved to “Shots”");
  ASSERT_TRUE(shown[0].detail);
  EXPECT_TRUE(shown[0].detail->startsWith("Not a directory.")) << shown[0].detail->toStdString();
  EXPECT_TRUE(shown[0].detail->contains("kept in the history")) << shown[0].detail->toStdString();
  EXPECT_TRUE(shown[0].detail->contains("Settings › Saving")) << shown[0].detail->toStdString();
}

}  // namespace
}  // namespace tovi
