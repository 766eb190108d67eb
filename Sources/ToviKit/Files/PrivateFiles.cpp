#include "ToviKit/Files/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace tovi::PrivateFiles {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

constexpr mode_t others = S_IRWXG | S_IRWXO;

}  // namespace

Result<void, std::error_code> makeFolder(const QString& path) {
  std::error_code error;
  std::filesystem::create_directories(QFile::encodeName(QFileInfo(path).absolutePath()).toStdString(), error);
  if (error) return error;
  const QByteArray name = QFile::encodeName(path);
  const bool made = ::mkdir(name.constData(), S_IRWXU) == 0;
  if (!made && errno != EEXIST) return lastError();
  // Looked at through a descriptor that cannot be a link, so what is checked is what is
  // changed.
  const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A link or a file where the folder should be.
    if (errno == ELOOP || errno == ENOTDIR) return std::make_error_code(std::errc::permission_denied);
    return lastError();
  }
  struct stat info;
  std::error_code refused;
  if (::fstat(fd, &info) != 0) {
    refused = lastError();
  } else if (info.st_uid != ::geteuid() || (!made && (info.st_mode & others) != 0)) {
    refused = std::make_error_code(std::errc::permission_denied);
  } else if (made && ::fchmod(fd, S_IRWXU) != 0) {
    // A umask that takes the owner's own bits away, or gives nothing else away.
    refused = lastError();
  }
  ::close(fd);
  if (refused) return refused;
  return {};
}

Result<int, std::error_code> create(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    const std::error_code error = lastError();
    // Said as what it is: a folder in the way is no file that exists.
    struct stat info;
    if (error == std::errc::file_exists && ::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode))
      return std::make_error_code(std::errc::is_a_directory);
    return error;
  }
  // The umask can only take bits away; the owner keeps reading and writing all the same.
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    const std::error_code error = lastError();
    ::close(fd);
    ::unlink(name.constData());
    return error;
  }
  return fd;
}

Result<void, std::error_code> closeToOthers(const QString& path) {
  // Non-blocking: a pipe put there must not hold the open up.
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP) return {};
    return lastError();
  }
  struct stat info;
  std::error_code error;
  if (::fstat(fd, &info) != 0)
    error = lastError();
  else if (info.st_uid == ::geteuid() && (info.st_mode & others) != 0 &&
           ::fchmod(fd, info.st_mode & 07700) != 0)
    error = lastError();
  ::close(fd);
  if (error) return error;
  return {};
}

}  // namespace tovi::PrivateFiles
