#include "Platform/TemporaryFolder.h"

#include "Platform/DefaultsStore.h"
#include "ToviKit/Files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tovi::TemporaryFolder {

QString usualPath() {
  return QDir(QDir::tempPath())
      .filePath(QString(DefaultsStore::bundleIdentifier) + QStringLiteral("-%1").arg(::geteuid()));
}

Result<QString, std::error_code> forFiles() {
  const QString usual = usualPath();
  if (PrivateFiles::makeFolder(usual)) return usual;
  // Made once and kept for the process: each recording of a run lands in the same place.
  static QString own;
  if (!own.isEmpty() && PrivateFiles::makeFolder(own)) return own;
  QByteArray pattern = QFile::encodeName(usual + QStringLiteral("-XXXXXX"));
  // mkdtemp makes the folder 0700 under a name nobody held.
  if (!::mkdtemp(pattern.data())) return std::error_code(errno, std::generic_category());
  own = QFile::decodeName(pattern);
  return own;
}

bool holds(const QString& path) {
  const Result<QString, std::error_code> folder = forFiles();
  return folder && QFileInfo(path).absolutePath() == QFileInfo(folder.value()).absoluteFilePath();
}

}  // namespace tovi::TemporaryFolder
