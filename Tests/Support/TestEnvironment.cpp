#include "Support/TestEnvironment.h"

#include "Support/ChildRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace tovi::test {

namespace {

std::unique_ptr<QTemporaryDir>& root() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}

void setEnv(const char* name, const QString& value) {
  ::setenv(name, value.toLocal8Bit().constData(), 1);
}

// The shared X server ctest handed this test ("id:2,slots:1"); the first when the test was
// started by hand.
QString sharedServerId() {
  static const QRegularExpression id(QStringLiteral("^id:(\\d+),"));
  const QRegularExpressionMatch match = id.match(qEnvironmentVariable("CTEST_RESOURCE_GROUP_0_XSERVER"));
  return match.hasMatch() ? match.captured(1) : QStringLiteral("0");
}

bool makePrivateDir(const QString& path) {
  return QDir().mkpath(path) &&
         QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

bool prepareEnvironment(bool x11, QString* error) {
  root() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pictavo-test-XXXXXX"));
  if (!root()->isValid()) {
    *error = QStringLiteral("cannot make a temporary folder: ") + root()->errorString();
    return false;
  }
  const QString base = root()->path();
  const struct {
    const char* variable;
    const char* folder;
  } folders[] = {{"HOME", "home"},           {"XDG_CONFIG_HOME", "home/.config"},
                 {"XDG_DATA_HOME", "home/.local/share"}, {"XDG_CACHE_HOME", "home/.cache"},
                 {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto& f : folders) {
    const QString path = base + QLatin1Char('/') + QLatin1String(f.folder);
    if (!makePrivateDir(path)) {
      *error = QStringLiteral("cannot make ") + path;
      return false;
    }
    setEnv(f.variable, path);
  }

  setEnv("TZ", QStringLiteral("UTC"));
  ::tzset();
  setEnv("LANG", QStringLiteral("C.UTF-8"));
  setEnv("LC_ALL", QStringLiteral("C.UTF-8"));
  setEnv("FONTCONFIG_FILE", QStringLiteral(PICTAVO_FONTCONFIG_FILE));
  setEnv("QT_MEDIA_BACKEND", QStringLiteral("ffmpeg"));
  // No session bus: the caller's bus (or an autolaunched one) can stall Qt's accessibility
  // bridge on a window's first text. A test that needs a bus starts its own and hands it to
  // the child it runs in, which keeps it.
  if (!inChild())
    setEnv("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + base + QStringLiteral("/runtime/no-bus"));
  ::unsetenv("QT_SCALE_FACTOR");

  if (!x11) {
    setEnv("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    ::unsetenv("DISPLAY");
    return true;
  }
  QFile file(QStringLiteral(PICTAVO_TEST_XSERVER_DIR "/") + sharedServerId() + QStringLiteral("/display"));
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("no shared X server: ") + file.fileName() + QStringLiteral(" is missing");
    return false;
  }
  setEnv("DISPLAY", QString::fromLatin1(file.readAll()).trimmed());
  setEnv("QT_QPA_PLATFORM", QStringLiteral("xcb"));
  return true;
}

void cleanUpEnvironment() { root().reset(); }

QString homeDir() { return qEnvironmentVariable("HOME"); }

QString sourceDir() { return QStringLiteral(PICTAVO_SOURCE_DIR); }

QString fixturesDir() { return sourceDir() + QStringLiteral("/Tests/fixtures"); }

}  // namespace tovi::test
