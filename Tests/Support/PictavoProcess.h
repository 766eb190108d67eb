#pragma once

#include "Platform/DefaultsStore.h"
#include "Support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Starts the built application (for tests whose target defines PICTAVO_BINARY) with its
// configuration in `configHome`, when given its runtime folder in `runtimeDir`, and the
// "NAME=value" entries of `environment` besides ("NAME=" leaves NAME out); its output goes
// to the test's unless `channels` says otherwise.
namespace tovi::test {

inline void startPictavo(QProcess& process, const QString& configHome, const QString& runtimeDir,
                         const QStringList& arguments, const QStringList& environment = {},
                         QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) {
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  variables.remove(QString::fromLatin1(DefaultsStore::directoryVariable));
  variables.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  if (!runtimeDir.isEmpty()) variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
  // As in the tests' own processes (see TestMain.cpp).
  variables.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("intercept_tls_get_addr=0"));
  variables.insert(QStringLiteral("LSAN_OPTIONS"),
                   QStringLiteral("suppressions=" PICTAVO_LSAN_SUPPRESSIONS ":print_suppressions=0"));
  for (const QString& entry : environment) {
    const QString name = entry.section(QLatin1Char('='), 0, 0);
    const QString value = entry.section(QLatin1Char('='), 1);
    if (value.isEmpty())
      variables.remove(name);
    else
      variables.insert(name, value);
  }
  process.setProcessEnvironment(variables);
  process.setProcessChannelMode(channels);
  endWithTheTest(process);
  process.start(QStringLiteral(PICTAVO_BINARY), arguments);
}

// A new user's empty home, removed afterwards, with a runtime folder of its own (mode 0700).
//
//   test::NewUserHome home;
//   ASSERT_TRUE(home.isValid());
//   home.start(process, {});
class NewUserHome {
 public:
  NewUserHome() {
    if (!dir_.isValid() || !QDir().mkpath(runtime())) return;
    valid_ = QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  bool isValid() const { return valid_; }
  QString path() const { return dir_.path(); }
  QString filePath(const QString& name) const { return dir_.filePath(name); }
  QString runtime() const { return dir_.filePath(QStringLiteral("runtime")); }

  // The application's standard suite in this home, for the test to prepare or read.
  std::shared_ptr<DefaultsStore> standardSuite() const {
    qputenv(DefaultsStore::directoryVariable,
            QFile::encodeName(filePath(QStringLiteral(".config/")) + DefaultsStore::bundleIdentifier));
    std::shared_ptr<DefaultsStore> store = DefaultsStore::standard();
    qunsetenv(DefaultsStore::directoryVariable);
    return store;
  }

  // Marks onboarding finished and this version's news seen, as for a user who has used
  // Pictavo before: no window of ours opens at launch to cover what a test looks at.
  bool finishOnboarding() const {
    const std::shared_ptr<DefaultsStore> store = standardSuite();
    return store && store->set(QStringLiteral("onboardingDone"), true) &&
           store->set(QStringLiteral("lastSeenVersion"), QStringLiteral(PICTAVO_VERSION));
  }

  // Starts the application with this home as $HOME, and its configuration and data in it.
  void start(QProcess& process, const QStringList& arguments) const {
    startPictavo(process, filePath(QStringLiteral(".config")), runtime(), arguments,
                 {QStringLiteral("HOME=") + path(),
                  QStringLiteral("XDG_DATA_HOME=") + filePath(QStringLiteral(".local/share"))});
  }

 private:
  QTemporaryDir dir_;
  bool valid_ = false;
};

}  // namespace tovi::test
