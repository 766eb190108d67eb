// The built application's "--check-save" on Qt's offscreen platform with no X server at
// all: a whole check, a file where the folder should be, and a second launch stopped
// before its end.
#include "SaveCheckRun.h"

#include "Support/X11Helpers.h"

namespace tovi {
namespace {

using SaveCheckOffscreen = test::SaveCheckRun;

TEST_F(SaveCheckOffscreen, SavesIntoTheChosenFolderWithoutAnXServer) {
  // With a display set, a pass would say nothing about running without an X server.
  ASSERT_TRUE(qEnvironmentVariableIsEmpty("DISPLAY"));
  // Given with a trailing slash, while the report is compared with the path without one.
  expectACompleteCheck(path(QStringLiteral("shots/")));
}

TEST_F(SaveCheckOffscreen, AFileInPlaceOfTheFolderIsReportedAsNothingSaved) {
  const QString folder = path(QStringLiteral("shots"));
  {
    // Opening for writing creates an empty file, so the path exists but cannot be used as a
    // folder.
    QFile file(folder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  launch(folder);
  // The first launch only records the folder; the capture and the other five report lines come
  // from the second.
  launch(folder);
  const QStringList lines = reportLines();
  ASSERT_EQ(lines.size(), 6) << reportBytes().toStdString();
  expectNoHistoryKept();
  EXPECT_EQ(lines[0], QStringLiteral("run 1: folder chosen ") + folder);
  // The remembered path is reported as the same even though nothing can be saved there.
  EXPECT_EQ(lines[1], QStringLiteral("run 2: folder after relaunch ") + folder + QStringLiteral(" — same: true"));
  EXPECT_EQ(lines[2], QStringLiteral("files right after the capture: []"));
  // Nothing ever appears: the whole naming wait goes by.
  const QRegularExpressionMatch naming = namingLine(lines[3]);
  ASSERT_TRUE(naming.hasMatch()) << lines[3].toStdString();
  EXPECT_GE(naming.captured(1).toDouble(), 25.0);
  EXPECT_EQ(naming.captured(2), QStringLiteral("[]"));
  EXPECT_EQ(lines[4], QStringLiteral("saved: none"));
  EXPECT_EQ(lines[5], QStringLiteral("after a drag, the saved file stays: false"));
  EXPECT_FALSE(scratchSuiteExists());
}

TEST_F(SaveCheckOffscreen, ASecondLaunchStoppedBeforeItsEndLeavesTheNextOneASecondLaunch) {
  const QString folder = path(QStringLiteral("shots"));
  ASSERT_TRUE(QDir().mkpath(folder));
  launch(folder);
  {
    QProcess stopped;
    start(stopped, folder);
    // A file in the folder shows that the second launch has saved its capture but, with its report
    // still unwritten, has not reached its end.
    ASSERT_TRUE(test::waitUntil([&] { return !QDir(folder).isEmpty(); })) << "nothing was saved";
    // On Unix this is SIGKILL, so the process gets no chance to write its report or remove its
    // scratch settings.
    stopped.kill();
    stopped.waitForFinished();
  }
  EXPECT_EQ(reportLines().size(), 1) << "a stopped launch writes nothing";
  // These settings are what carries the first launch over: while they remain, the next launch
  // counts as the second, and a completed second launch removes them.
  EXPECT_TRUE(scratchSuiteExists());

  launch(folder);
  const QStringList lines = reportLines();
  // One line from the first launch and five from this one; the stopped launch added none.
  ASSERT_EQ(lines.size(), 6) << reportBytes().toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("run 2: folder after relaunch ") + folder + QStringLiteral(" — same: true"));
  EXPECT_EQ(lines[5], QStringLiteral("after a drag, the saved file stays: true"));
  EXPECT_FALSE(scratchSuiteExists());
}

}  // namespace
}  // namespace tovi
