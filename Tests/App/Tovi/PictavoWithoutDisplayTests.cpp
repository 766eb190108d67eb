// The built application started where no X server answers: one line that names the display
// it tried, and status 1, instead of Qt's abort.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovi {
namespace {

struct Finished {
  int exitCode = -1;
  QProcess::ExitStatus exitStatus = QProcess::CrashExit;
  QString errors;
};

// Runs the application with `display` as DISPLAY (unset when empty) and Qt left to choose
// its platform as it would for a user.
Finished startWithDisplay(const QString& display) {
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.remove(QStringLiteral("DISPLAY"));
  if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(PICTAVO_BINARY), {});
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitCode(), process.exitStatus(), QString::fromLocal8Bit(process.readAllStandardError())};
}

// A display number no X server on this machine uses.
QString unusedDisplay() {
  for (int n = 90;; ++n) {
    if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
        !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
      return QStringLiteral(":%1").arg(n);
  }
}

TEST(PictavoWithoutDisplay, SaysWhichDisplayItNeedsAndExitsWithOne) {
  const QString nobody = unusedDisplay();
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

}  // namespace
}  // namespace tovi
