#pragma once

#include "Platform/DefaultsStore.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// Starts the built application (for tests whose target defines PICTAVO_BINARY) with its
// configuration in `configHome` and, when given, its runtime folder in `runtimeDir`; its
// output goes to the test's.
namespace tovi::test {

inline void startPictavo(QProcess& process, const QString& configHome, const QString& runtimeDir,
                         const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QString::fromLatin1(DefaultsStore::directoryVariable));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  if (!runtimeDir.isEmpty()) environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
  environment.insert(QStringLiteral("LSAN_OPTIONS"),
                     QStringLiteral("suppressions=" PICTAVO_LSAN_SUPPRESSIONS ":print_suppressions=0"));
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(QStringLiteral(PICTAVO_BINARY), arguments);
}

}  // namespace tovi::test
