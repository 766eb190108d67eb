#pragma once

#include "Platform/DefaultsStore.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// Starts the built application (for tests whose target defines PICTAVO_BINARY) with its
// configuration in `configHome`, when given its runtime folder in `runtimeDir`, and the
// "NAME=value" entries of `environment` besides; its output goes to the test's.
namespace tovi::test {

inline void startPictavo(QProcess& process, const QString& configHome, const QString& runtimeDir,
                         const QStringList& arguments, const QStringList& environment = {}) {
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  variables.remove(QString::fromLatin1(DefaultsStore::directoryVariable));
  variables.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  if (!runtimeDir.isEmpty()) variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
  variables.insert(QStringLiteral("LSAN_OPTIONS"),
                   QStringLiteral("suppressions=" PICTAVO_LSAN_SUPPRESSIONS ":print_suppressions=0"));
  for (const QString& entry : environment)
    variables.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
  process.setProcessEnvironment(variables);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(QStringLiteral(PICTAVO_BINARY), arguments);
}

}  // namespace tovi::test
