// The built application started where no X server answers: one line that names the display
// it tried, and status 1, instead of Qt's abort.
#include "Support/EventBound.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace tovi {
namespace {

struct Finished {
  int exitCode = -1;
  QProcess::ExitStatus exitStatus = QProcess::CrashExit;
  QString errors;
  QString output;
};

// Runs the application with `display` as DISPLAY (unset when empty) and Qt left to choose
// its platform as it would for a user.
Finished startWithDisplay(const QString& display, const QStringList& arguments = {}) {
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.remove(QStringLiteral("DISPLAY"));
  if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(PICTAVO_BINARY), arguments);
  EXPECT_TRUE(process.waitForFinished(test::eventBound));
  return {process.exitCode(), process.exitStatus(), QString::fromLocal8Bit(process.readAllStandardError()),
          QString::fromLocal8Bit(process.readAllStandardOutput())};
}

// A display number no X server on this machine uses, held for as long as this lives by a
// lock file with this process's id, as a server holds its own: an X server starting
// meanwhile (other tests start them all the time) takes another number.
class UnusedDisplay {
 public:
  UnusedDisplay() {
    for (int n = 90; name_.isEmpty(); ++n) {
      if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) continue;
      const QByteArray lock = QFile::encodeName(QStringLiteral("/tmp/.X%1-lock").arg(n));
      const int fd = ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
      if (fd < 0) continue;
      // The servers' own format: the id right-aligned in ten characters.
      const QByteArray pid = QByteArray::number(::getpid()).rightJustified(10) + '\n';
      const bool written = ::write(fd, pid.constData(), std::size_t(pid.size())) == pid.size();
      ::close(fd);
      if (!written) {
        ::unlink(lock.constData());
        continue;
      }
      lock_ = lock;
      name_ = QStringLiteral(":%1").arg(n);
    }
  }
  ~UnusedDisplay() { ::unlink(lock_.constData()); }
  UnusedDisplay(const UnusedDisplay&) = delete;
  UnusedDisplay& operator=(const UnusedDisplay&) = delete;

  const QString& name() const { return name_; }

 private:
  QByteArray lock_;
  QString name_;
};

TEST(PictavoWithoutDisplay, SaysWhichDisplayItNeedsAndExitsWithOne) {
  const UnusedDisplay unused;
  const QString nobody = unused.name();
  const struct {
    const char* what;
    QString display;
    QString says;
  } cases[] = {
      {"DISPLAY unset", QString(), QStringLiteral("Pictavo needs an X11 display, and DISPLAY is not set.\n")},
      {"no server at the display", nobody,
       QStringLiteral("Pictavo needs an X11 display, and none answers at %1.\n").arg(nobody)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Finished run = startWithDisplay(c.display);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, c.says);
  }
}

TEST(PictavoWithoutDisplay, AnswersHelpAndVersionAndExitsWithZero) {
  const struct {
    QStringList arguments;
    QString startsWith;
  } cases[] = {
      {{"--help"}, "Usage: pictavo [OPTION]\n"},
      {{"-h"}, "Usage: pictavo [OPTION]\n"},
      {{"--launched-at-login", "--help"}, "Usage: pictavo [OPTION]\n"},
      {{"--version"}, "Pictavo " PICTAVO_VERSION "\n"},
      {{"--bogus", "--version"}, "Pictavo " PICTAVO_VERSION "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Finished run = startWithDisplay(QString(), c.arguments);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.startsWith(c.startsWith)) << run.output.toStdString();
    EXPECT_EQ(run.errors, QString());
  }
  EXPECT_EQ(startWithDisplay(QString(), {"--version"}).output, QStringLiteral("Pictavo " PICTAVO_VERSION "\n"));
}

}  // namespace
}  // namespace tovi
