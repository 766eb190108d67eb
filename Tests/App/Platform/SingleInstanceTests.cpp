// One instance per socket: a later claim asks the first to reopen and gets nothing;
// a socket left by a process that is gone is taken over.
#include "Platform/SingleInstance.h"

#include "Support/X11Helpers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// How long a step may take on a loaded machine before the test gives up on it.
constexpr int patienceMs = 30000;

// Sends `message` to the socket at `path` from another process, as a later launch would.
void sendFromAnotherProcess(QProcess& process, const QString& path, const QByteArray& message) {
  process.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); "
                                "s.sendall(sys.argv[2].encode()); s.close()"),
                 path, QString::fromLatin1(message)});
}

TEST(SingleInstance, ALaterClaimAsksTheFirstToReopen) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("instance"));
  const std::unique_ptr<SingleInstance> first = SingleInstance::claim(path);
  ASSERT_TRUE(first);
  int reopens = 0;
  QObject::connect(first.get(), &SingleInstance::reopenRequested, [&] { ++reopens; });

  // The later claim runs in another process, as a second launch would; this one has to
  // answer meanwhile.
  QProcess second;
  sendFromAnotherProcess(second, path, "reopen\n");
  ASSERT_TRUE(test::waitUntil([&] { return reopens == 1; }, patienceMs));
  // The events handled while waiting may have reported its end already, and then
  // waitForFinished would answer false: wait for its state instead.
  ASSERT_TRUE(test::waitUntil([&] { return second.state() == QProcess::NotRunning; }, patienceMs));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);

  // In this process too: no second instance, one more reopen.
  EXPECT_FALSE(SingleInstance::claim(path));
  EXPECT_TRUE(test::waitUntil([&] { return reopens == 2; }, patienceMs));
}

TEST(SingleInstance, AnythingButTheRequestIsIgnored) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("instance"));
  const std::unique_ptr<SingleInstance> first = SingleInstance::claim(path);
  ASSERT_TRUE(first);
  int reopens = 0;
  QObject::connect(first.get(), &SingleInstance::reopenRequested, [&] { ++reopens; });
  QProcess other;
  sendFromAnotherProcess(other, path, "quit\n");
  ASSERT_TRUE(other.waitForFinished(patienceMs));
  ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
  // A request sent after it arrives alone: the other message was read and ignored.
  QProcess later;
  sendFromAnotherProcess(later, path, "reopen\n");
  ASSERT_TRUE(later.waitForFinished(patienceMs));
  ASSERT_TRUE(test::waitUntil([&] { return reopens >= 1; }, patienceMs));
  EXPECT_EQ(reopens, 1);
}

TEST(SingleInstance, ASocketLeftBehindIsTakenOver) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("instance"));
  // A socket file nobody listens on, as a killed process leaves it.
  QProcess dead;
  dead.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])"), path});
  ASSERT_TRUE(dead.waitForFinished(patienceMs));
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_TRUE(SingleInstance::claim(path));
}

TEST(SingleInstance, TheDefaultSocketIsInTheRuntimeFolder) {
  EXPECT_EQ(SingleInstance::defaultPath(),
            qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/org.pictavo.Pictavo.instance"));
}

}  // namespace
}  // namespace tovi
