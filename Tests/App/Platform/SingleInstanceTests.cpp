// One instance per socket: a later claim asks the first to reopen and gets nothing, one
// that never answers is said not to respond, and a socket left by a process that is gone is
// taken over. Only this user's processes are heard or asked, and a caller gets a few bytes
// and a few seconds.
#include "Platform/SingleInstance.h"

#include "Support/X11Helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tovi {
namespace {

// How long a step may take on a loaded machine before the test gives up on it.
constexpr int patienceMs = test::eventBound;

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
  const auto first = SingleInstance::claim(path);
  ASSERT_TRUE(first);
  int reopens = 0;
  QObject::connect(first.value().get(), &SingleInstance::reopenRequested, [&] { ++reopens; });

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

  // In this process too no second instance, though the instance cannot take the request
  // while the claim waits on its thread: it does not respond, and hears it afterwards.
  const auto again = SingleInstance::claim(path);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), SingleInstance::Elsewhere::notResponding);
  EXPECT_TRUE(test::waitUntil([&] { return reopens == 2; }, patienceMs));
}

TEST(SingleInstance, AnythingButTheRequestIsIgnored) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("instance"));
  const auto first = SingleInstance::claim(path);
  ASSERT_TRUE(first);
  int reopens = 0;
  QObject::connect(first.value().get(), &SingleInstance::reopenRequested, [&] { ++reopens; });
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

// An instance that holds the socket but takes no request (a stopped process: the system
// queues the connection, nobody reads it) is not asked for ever, nor taken for one that
// is gone: the later claim says it does not respond, and leaves its socket alone.
TEST(SingleInstance, AnInstanceThatNeverAnswersIsSaidNotToRespond) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("instance"));
  QProcess stuck;
  stuck.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"),
               QStringLiteral("import socket,sys,time; s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); "
                              "s.listen(); print('listening', flush=True); time.sleep(300)"),
               path});
  ASSERT_TRUE(
      test::waitUntil([&] { return stuck.readAllStandardOutput().contains("listening"); }, patienceMs));
  const auto claimed = SingleInstance::claim(path);
  ASSERT_FALSE(claimed);
  EXPECT_EQ(claimed.error(), SingleInstance::Elsewhere::notResponding);
  EXPECT_TRUE(QFile::exists(path)) << "its socket is still there";
  EXPECT_EQ(stuck.state(), QProcess::Running);
  stuck.kill();
  stuck.waitForFinished();
}

// Runs `script` in Python as another user (nobody), as a second person on the machine would.
void runAsAnotherUser(QProcess& process, const QString& script, const QStringList& arguments) {
  process.start(QStringLiteral("/usr/bin/setpriv"),
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                            script} +
                    arguments);
}

// Runs `script` in Python as this user.
void runAsThisUser(QProcess& process, const QString& script, const QStringList& arguments) {
  process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
}

// What `process` wrote once it has ended (a bounded wait for its end).
QString outputAtEnd(QProcess& process) {
  EXPECT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, patienceMs));
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

// A folder every user may write in, as the temporary folder is, with sticky names.
class SharedFolder {
 public:
  SharedFolder() {
    valid_ = dir_.isValid() && QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                                      QFile::ExeOwner | QFile::ReadOther |
                                                                      QFile::ExeOther) &&
             QDir().mkpath(path()) && ::chmod(QFile::encodeName(path()).constData(), 01777) == 0;
  }
  bool isValid() const { return valid_; }
  QString path() const { return dir_.filePath(QStringLiteral("shared")); }
  QString filePath(const QString& name) const { return path() + QLatin1Char('/') + name; }

 private:
  QTemporaryDir dir_;
  bool valid_ = false;
};

// Sets an environment variable for the scope; an empty value unsets it.
class Variable {
 public:
  Variable(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    if (value.isEmpty())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
  ~Variable() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  QByteArray old_;
  bool had_;
};

bool runsAsRoot() { return ::geteuid() == 0; }

TEST(SingleInstance, TheSocketIsInTheRuntimeFolderElseInAPrivateFolderOfOurs) {
  EXPECT_EQ(SingleInstance::defaultPath(),
            (Result<QString, std::error_code>(qEnvironmentVariable("XDG_RUNTIME_DIR") +
                                              QStringLiteral("/org.pictavo.Pictavo.instance"))));

  SharedFolder temporary;
  ASSERT_TRUE(temporary.isValid());
  const Variable runtime("XDG_RUNTIME_DIR", {});
  const Variable tmp("TMPDIR", QFile::encodeName(temporary.path()));
  const QString folder = temporary.filePath(QStringLiteral("org.pictavo.Pictavo-%1").arg(::geteuid()));
  EXPECT_EQ(SingleInstance::defaultPath(),
            (Result<QString, std::error_code>(folder + QStringLiteral("/instance"))));
  struct stat info;
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, ::geteuid());
}

// Without a runtime folder the socket's place is predictable: another user who makes the
// folder first does not get to answer for Pictavo, nor make it leave.
TEST(SingleInstance, AFolderAnotherUserMadeFirstIsRefused) {
  if (!runsAsRoot()) GTEST_SKIP() << "needs to run as root to act as another user";
  SharedFolder temporary;
  ASSERT_TRUE(temporary.isValid());
  const QString folder = temporary.filePath(QStringLiteral("org.pictavo.Pictavo-%1").arg(::geteuid()));
  QProcess squatter;
  runAsAnotherUser(squatter, QStringLiteral("import os,sys; os.mkdir(sys.argv[1], 0o777); os.chmod(sys.argv[1], 0o777)"),
                   {folder});
  ASSERT_EQ(outputAtEnd(squatter), QString());
  ASSERT_EQ(squatter.exitCode(), 0);

  const Variable runtime("XDG_RUNTIME_DIR", {});
  const Variable tmp("TMPDIR", QFile::encodeName(temporary.path()));
  EXPECT_EQ(SingleInstance::defaultPath(),
            (Result<QString, std::error_code>(std::make_error_code(std::errc::permission_denied))));
  EXPECT_TRUE(QDir(folder).isEmpty()) << "nothing of ours goes in there";
}

// A socket another user listens on is neither asked to reopen nor taken for an instance
// of ours: the claim goes on without it.
TEST(SingleInstance, AnotherUsersListenerIsNotAsked) {
  if (!runsAsRoot()) GTEST_SKIP() << "needs to run as root to act as another user";
  SharedFolder shared;
  ASSERT_TRUE(shared.isValid());
  const QString path = shared.filePath(QStringLiteral("instance"));
  QProcess squatter;
  runAsAnotherUser(squatter,
                   QStringLiteral("import os,socket,sys\n"
                                  "s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); os.chmod(sys.argv[1], 0o777)\n"
                                  "s.listen(); print('listening', flush=True)\n"
                                  "s.settimeout(60); c,_=s.accept(); c.settimeout(60)\n"
                                  "print(repr(c.recv(100)))"),
                   {path});
  ASSERT_TRUE(test::waitUntil([&] { return squatter.readAllStandardOutput().contains("listening"); }, patienceMs));
  EXPECT_TRUE(SingleInstance::claim(path)) << "this launch goes on";
  EXPECT_EQ(outputAtEnd(squatter), QStringLiteral("b''")) << "nothing was sent to it";
}

// A caller of another user (who could reach the socket through a runtime folder opened up)
// is hung up on unheard; this user's own request still reopens.
TEST(SingleInstance, AnotherUsersRequestIsNotHeard) {
  if (!runsAsRoot()) GTEST_SKIP() << "needs to run as root to act as another user";
  SharedFolder shared;
  ASSERT_TRUE(shared.isValid());
  const QString path = shared.filePath(QStringLiteral("instance"));
  const auto first = SingleInstance::claim(path);
  ASSERT_TRUE(first);
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
  int reopens = 0;
  QObject::connect(first.value().get(), &SingleInstance::reopenRequested, [&] { ++reopens; });
  QProcess other;
  runAsAnotherUser(other,
                   QStringLiteral("import socket,sys\n"
                                  "s=socket.socket(socket.AF_UNIX); s.settimeout(60); s.connect(sys.argv[1])\n"
                                  "try:\n  s.sendall(b'reopen\\n'); print(repr(s.recv(100)))\n"
                                  "except OSError: print(\"b''\")"),
                   {path});
  EXPECT_EQ(outputAtEnd(other), QStringLiteral("b''")) << "hung up on";
  // It ended once hung up on, which comes after a request is taken.
  EXPECT_EQ(reopens, 0);
  QProcess ours;
  sendFromAnotherProcess(ours, path, "reopen\n");
  ASSERT_TRUE(test::waitUntil([&] { return reopens >= 1; }, patienceMs));
  EXPECT_EQ(reopens, 1);
}

// A caller that sends more than any request, or nothing at all, is hung up on, and the
// instance goes on answering others meanwhile.
TEST(SingleInstance, AnOversizedOrSilentCallerIsHungUpOn) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("instance"));
  const auto first = SingleInstance::claim(path);
  ASSERT_TRUE(first);
  int reopens = 0;
  QObject::connect(first.value().get(), &SingleInstance::reopenRequested, [&] { ++reopens; });

  QProcess silent;
  runAsThisUser(silent,
                QStringLiteral("import socket,sys\n"
                               "s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); print('connected', flush=True)\n"
                               "s.settimeout(120); got=s.recv(1)\n"
                               "print(repr(got))"),
                {path});
  ASSERT_TRUE(test::waitUntil([&] { return silent.readAllStandardOutput().contains("connected"); }, patienceMs));
  QProcess oversized;
  runAsThisUser(oversized,
                QStringLiteral("import socket,sys\n"
                               "s=socket.socket(socket.AF_UNIX); s.settimeout(120); s.connect(sys.argv[1])\n"
                               "try:\n  s.sendall(b'x' * (1 << 24) + b'\\n'); print('all sent')\n"
                               "except OSError: print('cut short')"),
                {path});
  // Meanwhile another launch's request is heard.
  QProcess later;
  sendFromAnotherProcess(later, path, "reopen\n");
  ASSERT_TRUE(test::waitUntil([&] { return reopens >= 1; }, patienceMs));

  EXPECT_EQ(outputAtEnd(oversized), QStringLiteral("cut short")) << "not read to its end";
  EXPECT_EQ(outputAtEnd(silent), QStringLiteral("b''"));
  EXPECT_EQ(reopens, 1);
}

}  // namespace
}  // namespace tovi
