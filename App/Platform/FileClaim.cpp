#include "Platform/FileClaim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovi {

QString FileClaim::markerOf(const QString& path) { return path + QStringLiteral(".lock"); }

std::unique_ptr<FileClaim> FileClaim::claim(const QString& path) {
  const int fd =
      ::open(QFile::encodeName(markerOf(path)).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  // A marker its owner removed between the open and the lock is a released one.
  struct stat held {};
  struct stat named {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 ||
      ::stat(QFile::encodeName(markerOf(path)).constData(), &named) != 0 || held.st_ino != named.st_ino ||
      held.st_dev != named.st_dev) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileClaim>(new FileClaim(path, fd));
}

std::vector<std::unique_ptr<FileClaim>> FileClaim::abandoned(const QString& folder, const QString& pattern) {
  const QDir dir(folder);
  // The markers' ages order the files: the one begun first comes first.
  const QFileInfoList markers =
      dir.entryInfoList({markerOf(pattern)}, QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
  std::vector<std::unique_ptr<FileClaim>> claims;
  for (const QFileInfo& marker : markers) {
    // Another user's marker in a shared folder cannot be opened, and is left alone.
    if (marker.ownerId() != ::getuid()) continue;
    const QString path = marker.absoluteFilePath().chopped(markerOf(QString()).size());
    if (auto claimed = claim(path)) claims.push_back(std::move(claimed));
  }
  return claims;
}

FileClaim::~FileClaim() {
  if (fd_ >= 0) ::close(fd_);
}

void FileClaim::release() {
  if (fd_ < 0) return;
  // Removed while still locked, so no other process takes the marker up in between.
  QFile::remove(markerOf(path_));
  ::close(fd_);
  fd_ = -1;
}

}  // namespace tovi
