// The built application recording on an X server of the test's own, ended in the middle of
// a recording three ways. SIGTERM (what a logout sends) saves and files the recording as
// Stop would before the program ends. A kill -9, or the X server going away, leaves the
// recording in the temporary folder (the lost server ends the program with status 1, not a
// crash); the next start delivers it into the save folder and the history.
#include "MediaTools.h"
#include "Platform/DefaultsStore.h"
#include "Support/HistoryKinds.h"
#include "Support/PictavoProcess.h"
#include "Support/PrivateXServer.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/Preferences.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <signal.h>
#include <unistd.h>

#include <memory>

namespace tovi {
namespace {

// The area recorded, in root pixels.
const QRect area(60, 60, 320, 200);

class InterruptedRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(home_.finishOnboarding());
    {
      Preferences prefs(home_.standardSuite());
      prefs.setRecordCountdown(false);
      prefs.setRecordFPS(15);
    }
    ASSERT_TRUE(QDir().mkpath(sharedTemporaryFolder()));
    startServer();
  }
  void TearDown() override {
    if (pictavo_.state() != QProcess::NotRunning) {
      pictavo_.kill();
      pictavo_.waitForFinished();
    }
  }

  void startServer() {
    server_ = std::make_unique<test::PrivateXServer>(QStringLiteral("1024x768x24"));
    ASSERT_FALSE(server_->display().isEmpty());
    client_ = std::make_unique<test::RawClient>(server_->display().toLatin1().constData());
    // Something to record.
    client_->show(Rect(area.x(), area.y(), area.width(), area.height()), 0x204060, nullptr, true);
  }
  void startPictavo() {
    test::startPictavo(
        pictavo_, home_.filePath(QStringLiteral(".config")), home_.runtime(), {},
        {QStringLiteral("HOME=") + home_.path(),
         QStringLiteral("XDG_DATA_HOME=") + home_.filePath(QStringLiteral(".local/share")),
         QStringLiteral("DISPLAY=") + server_->display(), QStringLiteral("TMPDIR=") + sharedTemporaryFolder(),
         // A crash the sanitizer catches ends the process with its own status.
         QStringLiteral("ASAN_OPTIONS=intercept_tls_get_addr=0:exitcode=86")});
    ASSERT_TRUE(pictavo_.waitForStarted());
  }
  // xdotool on the test's own server.
  void xdotool(const QStringList& arguments) const {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), server_->display());
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(test::eventBound);
  }
  // The record keys (typed again until the overlay shows, as the keys may still be
  // registering), a drag over the area and Return; then waits until the recording has
  // written its first fragment. False when it never did.
  bool startRecording() {
    const qint64 pid = pictavo_.processId();
    const bool overlay = test::waitUntil([&] {
      xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+r")});
      return test::waitUntil([&] { return client_->showsFullScreenWindowOf(pid); }, 5000);
    });
    if (!overlay) return false;
    xdotool({"mousemove", QString::number(area.left()), QString::number(area.top()), "mousedown", "1",
             "mousemove", QString::number(area.center().x()), QString::number(area.center().y()), "mousemove",
             QString::number(area.right() + 1), QString::number(area.bottom() + 1), "mouseup", "1"});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // A fragment is written at every key frame, at least one a second.
    return test::waitUntil(
        [&] { return recordingBytes() > 4000 && test::frameTimes(temporary()).size() > 15; });
  }

  // The temporary folder every user shares, and this user's own folder in it.
  QString sharedTemporaryFolder() const { return home_.filePath(QStringLiteral("tmp")); }
  QString temporaryFolder() const {
    return QDir(sharedTemporaryFolder()).filePath(QStringLiteral("org.pictavo.Pictavo-%1").arg(::geteuid()));
  }
  // The recording in the temporary folder; empty when there is none.
  QString temporary() const {
    const QStringList found =
        QDir(temporaryFolder()).entryList({QStringLiteral("Pictavo-Recording-*.mp4")}, QDir::Files);
    return found.size() == 1 ? QDir(temporaryFolder()).filePath(found.front()) : QString();
  }
  qint64 recordingBytes() const { return temporary().isEmpty() ? 0 : QFileInfo(temporary()).size(); }
  QStringList saved() const {
    return QDir(home_.filePath(QStringLiteral("Desktop"))).entryList({QStringLiteral("*.mp4")}, QDir::Files);
  }
  QString database() const {
    return home_.filePath(QStringLiteral(".local/share/Pictavo/History/history.sqlite"));
  }

  // After a restart on a new server: the recording reaches the save folder and the
  // history, and plays at least as far as `frames` frames.
  void expectRecovered(std::size_t frames) {
    startServer();
    startPictavo();
    ASSERT_TRUE(test::waitUntil([&] { return saved().size() == 1; })) << "nothing was recovered";
    const QString file = home_.filePath(QStringLiteral("Desktop/") + saved().front());
    EXPECT_GE(test::frameTimes(file).size(), frames);
    EXPECT_TRUE(test::waitUntil([&] {
      return test::historyKinds(database()) == QStringList{QStringLiteral("recording")};
    })) << test::historyKinds(database()).join(QLatin1Char(',')).toStdString();
    // Delivered once: nothing of it is left to recover again.
    EXPECT_TRUE(test::waitUntil([&] {
      return QDir(temporaryFolder()).entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty();
    }));
  }

  test::NewUserHome home_;
  std::unique_ptr<test::PrivateXServer> server_;
  std::unique_ptr<test::RawClient> client_;
  QProcess pictavo_;
};

TEST_F(InterruptedRecording, ALostXServerEndsTheProgramWithStatusOneAndTheNextStartRecoversIt) {
  startPictavo();
  ASSERT_TRUE(startRecording()) << "the recording never started";
  const QString file = temporary();
  client_.reset();
  server_.reset();
  ASSERT_TRUE(pictavo_.waitForFinished(test::eventBound));
  EXPECT_EQ(pictavo_.exitStatus(), QProcess::NormalExit) << "ended by a signal";
  EXPECT_EQ(pictavo_.exitCode(), 1);
  // The file was completed before the end: it plays through.
  const std::size_t frames = test::frameTimes(file).size();
  EXPECT_GT(frames, 15u);
  EXPECT_TRUE(saved().isEmpty());

  expectRecovered(frames);
}

TEST_F(InterruptedRecording, AKilledProgramLeavesTheRecordingForTheNextStart) {
  startPictavo();
  ASSERT_TRUE(startRecording()) << "the recording never started";
  const QString file = temporary();
  ::kill(pid_t(pictavo_.processId()), SIGKILL);
  ASSERT_TRUE(pictavo_.waitForFinished(test::eventBound));
  // What reached the disk plays: every fragment written before the kill.
  const std::size_t frames = test::frameTimes(file).size();
  EXPECT_GT(frames, 15u);

  expectRecovered(frames);
}

TEST_F(InterruptedRecording, SIGTERMSavesAndFilesTheRecordingBeforeTheProgramEnds) {
  startPictavo();
  ASSERT_TRUE(startRecording()) << "the recording never started";
  ::kill(pid_t(pictavo_.processId()), SIGTERM);
  ASSERT_TRUE(pictavo_.waitForFinished(test::eventBound));
  EXPECT_EQ(pictavo_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(pictavo_.exitCode(), 0);
  ASSERT_EQ(saved().size(), 1);
  EXPECT_GT(test::frameTimes(home_.filePath(QStringLiteral("Desktop/") + saved().front())).size(), 15u);
  EXPECT_EQ(test::historyKinds(database()), QStringList{QStringLiteral("recording")});
  // Delivered: nothing is left to recover, nor anything else of it in the temporary folder;
  // its bytes are in the save folder and the history, once each.
  EXPECT_EQ(QDir(temporaryFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
  const QStringList filed = QDir(home_.filePath(QStringLiteral(".local/share/Pictavo/History")))
                                .entryList({QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(filed.size(), 1);
  const QDir month(home_.filePath(QStringLiteral(".local/share/Pictavo/History/")) + filed.front());
  EXPECT_EQ(month.entryList({QStringLiteral("*.mp4")}, QDir::Files).size(), 1);
}

}  // namespace
}  // namespace tovi
