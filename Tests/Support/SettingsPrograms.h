#pragma once

#include "Tovi/Common/Permissions.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

// Stand-in desktop settings programs on PATH, and the launches the application makes of
// them instead of starting them.
namespace tovi::test {

class SettingsPrograms {
 public:
  SettingsPrograms() : path_(qgetenv("PATH")) {
    QFile program(dir_.filePath(QStringLiteral("gnome-control-center")));
    program.open(QIODevice::WriteOnly);
    program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    qputenv("PATH", dir_.path().toLocal8Bit());
    Permissions::setLauncher([this](const QString& program, const QStringList& arguments) {
      launches << QFileInfo(program).fileName() + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
      return true;
    });
  }
  ~SettingsPrograms() {
    Permissions::setLauncher({});
    qputenv("PATH", path_);
  }
  QStringList launches;

 private:
  QTemporaryDir dir_;
  QByteArray path_;
};

}  // namespace tovi::test
