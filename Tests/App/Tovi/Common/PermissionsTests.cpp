// Permissions, the settings programs behind them, and the relaunch.
#include "Tovi/Common/Permissions.h"

#include "Support/EventBound.h"
#include "Support/SoundServer.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

namespace tovi {
namespace {

// Compared member by member, which lets a test check a whole list of launches, their order
// included, in one expectation.
struct Launch {
  QString program;
  QStringList arguments;
  friend bool operator==(const Launch&, const Launch&) = default;
};

// Records what would be started, answering `starts`, for as long as it lives.
class Launches {
 public:
  explicit Launches(bool starts = true) {
    // The stored function points at this object, so it must stay where it is and be taken out
    // again before its list goes. The destructor's body does that while the members still exist.
    Permissions::setLauncher([this, starts](const QString& program, const QStringList& arguments) {
      list.push_back({program, arguments});
      return starts;
    });
  }
  ~Launches() { Permissions::setLauncher({}); }
  std::vector<Launch> list;
};

// Runs the event loop with `action` on its first turn; the loop's exit code, or 7 when
// nothing ended it within a second.
int runLoop(const std::function<void()>& action) {
  // The action waits for the loop because quitting has no effect before exec() is running. A quit
  // gives 0, which is how callers tell it from the 7 of the timer below.
  QTimer::singleShot(0, action);
  QTimer::singleShot(1000, [] { QCoreApplication::exit(7); });
  return QCoreApplication::exec();
}

// PATH pointing at a folder of stand-in programs, for as long as it lives.
class Programs {
 public:
  // The old PATH is saved before the body replaces it. The new one holds this folder alone, so
  // programs really installed on the machine cannot change a result.
  explicit Programs(const QStringList& names) : path_(qgetenv("PATH")) {
    for (const QString& name : names) {
      QFile file(dir.filePath(name));
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("#!/bin/sh\n");
      file.close();
      // Without the execute bit a PATH lookup would pass the file over.
      file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", dir.path().toLocal8Bit());
  }
  ~Programs() { qputenv("PATH", path_); }
  QString path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;

 private:
  QByteArray path_;
};

TEST(Permissions, RelaunchStartsAShellThatReopensThisProgramThenQuits) {
  Launches launches;
  EXPECT_EQ(runLoop(Permissions::relaunch), 0);
  // With "sh -c", the first argument after the command text becomes $0. The path thus reaches exec
  // as one quoted word and is never parsed as shell code.
  const Launch expected{"/bin/sh", {"-c", "sleep 0.7; exec \"$0\"", QCoreApplication::applicationFilePath()}};
  EXPECT_EQ(launches.list, std::vector<Launch>{expected});
}

TEST(Permissions, RelaunchThatCannotStartKeepsTheApplicationRunning) {
  Launches launches(false);
  // A launcher that answers false must leave the loop running, so the timer ends it with 7. The
  // launch was still tried once.
  EXPECT_EQ(runLoop(Permissions::relaunch), 7);
  EXPECT_EQ(launches.list.size(), 1u);
}

TEST(Permissions, TheRelaunchCommandTakesThePathLiterally) {
  Launch command;
  {
    Launches launches;
    runLoop(Permissions::relaunch);
    ASSERT_EQ(launches.list.size(), 1u);
    command = launches.list.front();
  }
  // A program whose name the shell would split, unquote or expand if it were spliced in.
  QTemporaryDir dir;
  // Spliced into the command, the $(touch pwned) part would run and leave a file behind; the last
  // check looks for it.
  const QString program = dir.filePath(QStringLiteral("re open \"x\" $(touch pwned) `id`"));
  QFile script(program);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\necho reopened > \"$(dirname \"$0\")/marker\"\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  // Only the $0 argument is exchanged; the shell and its command text stay as relaunch() built
  // them.
  command.arguments.last() = program;
  QProcess shell;
  // A relative "touch pwned" would land in this folder, where the last check looks.
  shell.setWorkingDirectory(dir.path());
  shell.start(command.program, command.arguments);
  ASSERT_TRUE(shell.waitForFinished(test::eventBound));
  EXPECT_EQ(shell.exitCode(), 0);
  QFile marker(dir.filePath(QStringLiteral("marker")));
  ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
  EXPECT_EQ(marker.readAll(), "reopened\n");
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

TEST(Permissions, SettingsOpenTheFirstInstalledProgram) {
  Launches launches;
  {
    // Four requests give two launches: screen capture and accessibility have no program to open
    // here.
    Programs programs({"pavucontrol", "xfce4-keyboard-settings"});
    Permissions::open(Permissions::Pane::microphone);
    Permissions::open(Permissions::Pane::screenCapture);
    Permissions::open(Permissions::Pane::accessibility);
    Permissions::openKeyboardShortcuts();
    EXPECT_EQ(launches.list, (std::vector<Launch>{{programs.path("pavucontrol"), {"--tab=4"}},
                                                  {programs.path("xfce4-keyboard-settings"), {}}}));
  }
  {
    // Both programs could show sound settings, and gnome-control-center is preferred.
    Programs programs({"gnome-control-center", "pavucontrol"});
    launches.list.clear();
    Permissions::open(Permissions::Pane::microphone);
    EXPECT_EQ(launches.list, (std::vector<Launch>{{programs.path("gnome-control-center"), {"sound"}}}));
  }
  {
    Programs none({});
    launches.list.clear();
    Permissions::open(Permissions::Pane::microphone);
    Permissions::openKeyboardShortcuts();
    EXPECT_TRUE(launches.list.empty());
  }
}

TEST(Permissions, TheMicrophoneIsGrantedWithoutAskingWhereThereIsOne) {
  Launches launches;
  // This has to come before the server starts, as the same request succeeds afterwards. The server
  // object then has to live through the remaining checks.
  EXPECT_FALSE(QCoro::waitFor(Permissions::requestMicrophone())) << "no sound server yet";
  const test::SoundServer server(test::SoundServer::microphoneTone(880));
  ASSERT_TRUE(server.running());
  EXPECT_TRUE(QCoro::waitFor(Permissions::requestMicrophone()));
  EXPECT_TRUE(Permissions::granted(Permissions::Pane::microphone));
  EXPECT_TRUE(launches.list.empty());
}

// Holds only in a process without an X server; PermissionsOnX11 expects the opposite of the same
// two panes.
TEST(Permissions, WithoutAnXServerNothingCanBeCapturedOrDriven) {
  EXPECT_FALSE(Permissions::granted(Permissions::Pane::screenCapture));
  EXPECT_FALSE(Permissions::granted(Permissions::Pane::accessibility));
}

}  // namespace
}  // namespace tovi
