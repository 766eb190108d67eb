/*
 * Carries out the replacing and creating operations on two routes. Written or copied bytes pass
 * through Staged, which keeps its first error, so later steps do nothing and publishing reports
 * it. From there publishOver() replaces a fixed path, while publishNew() tries names through
 * onFreeName() without writing the bytes again. Linking and moving write no bytes themselves: they
 * rename an existing file or a fresh link to it, and linking falls back to a staged copy where it
 * cannot be used.
 */
#include "ToviKit/Files/AtomicFile.h"

#include "ToviKit/Files/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace tovi::AtomicFile {

namespace {

// Must be called straight after the failing call, since a later one such as close() may overwrite
// errno.
std::error_code lastError() { return {errno, std::generic_category()}; }

// Writes all of `bytes`, however the kernel splits it.
std::error_code writeAll(int fd, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, std::size_t(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    // A write may take only part: if 4 of 10 bytes go out, the next round starts 4 bytes on with 6
    // left.
    data += n;
    size -= n;
  }
  return {};
}

// Gives `from` the name `to` unless something already has it (file_exists then).
std::error_code rename(const QByteArray& from, const QByteArray& to, bool replace) {
  if (replace) return ::rename(from.constData(), to.constData()) == 0 ? std::error_code() : lastError();
  // The kernel checks and renames in one step, so a file that appears at the last moment is not
  // overwritten.
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return {};
  // Only a missing flag or system call leads to the fallback. Any other error is final here,
  // including EEXIST, which callers recognise as file_exists.
  if (errno != EINVAL && errno != ENOSYS) return lastError();
  // File systems without the flag: a hard link refuses a taken name as well.
  if (::link(from.constData(), to.constData()) != 0) return lastError();
  ::unlink(from.constData());
  return {};
}

// A rename lasts through a crash only once the folder holding the new name is flushed.
std::error_code syncFolderOf(const QString& path) {
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lastError();
  const std::error_code error = ::fsync(fd) == 0 ? std::error_code() : lastError();
  ::close(fd);
  return error;
}

// A new file at `path` that `access` may read; its descriptor.
Result<int, std::error_code> createNew(const QString& path, Access access) {
  // Both branches refuse a name that exists, so a staged file never writes into someone else's.
  if (access == Access::ownerOnly) return PrivateFiles::create(path);
  // The usual mode for new files (the umask applies), unlike mkstemp's 0600.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return lastError();
  return fd;
}

// A hidden file in the destination's folder that is removed again unless it was given
// its name.
class Staged {
 public:
  explicit Staged(const QString& destination, Access access = Access::usual) {
    // Staging beside the destination keeps both names on one file system, which rename() requires.
    const QString folder = QFileInfo(destination).absolutePath();
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
      const QString path = folder + QStringLiteral("/.pictavo-") +
                           QString::number(QRandomGenerator::system()->generate64(), 16);
      const Result<int, std::error_code> created = createNew(path, access);
      if (created) {
        fd_ = created.value();
        path_ = QFile::encodeName(path);
        return;
      }
      error_ = created.error();
      if (error_ != std::errc::file_exists) return;
    }
  }
  ~Staged() {
    // The two members track what is left to clean up: finish() resets fd_ once it is closed, and
    // publish() empties path_ once the file has its final name.
    if (fd_ >= 0) ::close(fd_);
    if (!path_.isEmpty()) ::unlink(path_.constData());
  }
  // A copy would close the same descriptor and unlink the same file a second time.
  Staged(const Staged&) = delete;
  Staged& operator=(const Staged&) = delete;

  std::error_code error() const { return error_; }

  void write(const char* data, qsizetype size) {
    // After an error nothing more is written, so the first cause is the one reported.
    if (!error_) error_ = writeAll(fd_, data, size);
  }
  void fail(std::error_code error) {
    if (!error_) error_ = error;
  }

  // Flushes the file to disk and closes it.
  void finish() {
    // Covers both a file that could not be created and a second call.
    if (fd_ < 0) return;
    // The flush comes before any rename, so the final name cannot point at bytes that are not yet
    // on disk.
    if (!error_ && ::fsync(fd_) != 0) error_ = lastError();
    // Closing can still report a failed write, so its result counts. The descriptor is given up
    // even then, because Linux releases it on error too and the destructor must not close it
    // again.
    if (::close(fd_) != 0 && !error_) error_ = lastError();
    fd_ = -1;
  }

  // Gives the finished file the name `path`, replacing or not, for good.
  std::error_code publish(const QString& path, bool replace) {
    if (error_) return error_;
    // A failed rename keeps path_, so the same staged file can be tried under another name.
    if (const std::error_code error = rename(path_, QFile::encodeName(path), replace)) return error;
    // The file is no longer temporary, so the destructor must leave it alone, even if flushing the
    // folder fails next.
    path_.clear();
    return syncFolderOf(path);
  }

 private:
  QByteArray path_;
  int fd_ = -1;
  std::error_code error_;
};

// Tries `attempt` on `path`, then on names from `nextPath` for as long as they are taken.
template <typename Attempt>
Outcome onFreeName(QString path, const NextPath& nextPath, Attempt attempt) {
  for (int n = 1;; ++n) {
    const std::error_code error = attempt(path);
    if (!error) return path;
    // Only a taken name is worth another try. The last permitted attempt returns file_exists
    // without asking for a further name.
    if (error != std::errc::file_exists || n == maxAttempts) return error;
    path = nextPath();
  }
}

Outcome publishNew(Staged& staged, QString first, const NextPath& nextPath) {
  // Flushed and closed once, before the loop over names, so a taken name costs only another
  // rename.
  staged.finish();
  if (staged.error()) return staged.error();
  return onFreeName(std::move(first), nextPath,
                    [&](const QString& path) { return staged.publish(path, false); });
}

Result<void, std::error_code> publishOver(Staged& staged, const QString& path) {
  staged.finish();
  // publish() returns any error left by staging or finishing before it touches the destination.
  if (const std::error_code error = staged.publish(path, true)) return error;
  return {};
}

int openForReading(const QString& source) {
  return ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
}

// Writes everything that can be read from `in` into `staged`, then closes `in`.
void stageContents(Staged& staged, int in) {
  std::vector<char> buffer(1 << 20);
  // Stops at end of file, on a read error, or at once if staging had already failed; `in` is
  // closed in each case.
  while (!staged.error()) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    // Recording the read error in `staged` keeps a partial copy from being published.
    if (n < 0) staged.fail(lastError());
    if (n <= 0) break;
    staged.write(buffer.data(), n);
  }
  ::close(in);
}

}  // namespace

Result<void, std::error_code> replace(QByteArrayView bytes, const QString& path, Access access) {
  Staged staged(path, access);
  staged.write(bytes.data(), bytes.size());
  return publishOver(staged, path);
}

Result<void, std::error_code> replaceWithCopy(const QString& source, const QString& path, Access access) {
  // Opened first, so an unreadable source fails before a temporary file is made.
  const int in = openForReading(source);
  if (in < 0) return lastError();
  Staged staged(path, access);
  stageContents(staged, in);
  return publishOver(staged, path);
}

Result<void, std::error_code> replaceWithLink(const QString& source, const QString& path, Access access) {
  const QString folder = QFileInfo(path).absolutePath();
  const QByteArray from = QFile::encodeName(source);
  if (access == Access::ownerOnly) {
    struct stat info {};
    if (::stat(from.constData(), &info) != 0) return lastError();
    // A link shares its source's owner and mode, so a source that belongs to another user is
    // copied too, giving a file owned by this one.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 || info.st_uid != ::geteuid())
      return replaceWithCopy(source, path, access);
  }
  for (int attempt = 0; attempt < maxAttempts; ++attempt) {
    const QByteArray staged =
        QFile::encodeName(folder + QStringLiteral("/.pictavo-") +
                          QString::number(QRandomGenerator::system()->generate64(), 16));
    // link() cannot replace an existing file, so the link is made under a temporary name and then
    // renamed over `path`.
    if (::link(from.constData(), staged.constData()) != 0) {
      // The random name was taken; draw another.
      if (errno == EEXIST) continue;
      // Another file system, or one without hard links.
      if (errno == EXDEV || errno == EPERM || errno == EMLINK || errno == ENOTSUP)
        return replaceWithCopy(source, path, access);
      return lastError();
    }
    if (const std::error_code error = rename(staged, QFile::encodeName(path), true)) {
      ::unlink(staged.constData());
      return error;
    }
    if (const std::error_code error = syncFolderOf(path)) return error;
    return {};
  }
  return std::make_error_code(std::errc::file_exists);
}

Result<void, std::error_code> replaceByMoving(const QString& source, const QString& path) {
  const QByteArray from = QFile::encodeName(source);
  const int fd = openForReading(source);
  if (fd < 0) return lastError();
  // Flushing needs a descriptor, and a read-only one is enough. Each later step runs only if the
  // one before it succeeded.
  std::error_code error = ::fsync(fd) == 0 ? std::error_code() : lastError();
  ::close(fd);
  if (!error) error = rename(from, QFile::encodeName(path), true);
  if (!error) error = syncFolderOf(path);
  if (error) return error;
  return {};
}

Outcome create(QByteArrayView bytes, const NextPath& nextPath) {
  // The first name serves twice: its folder decides where the file is staged, and it is the first
  // name tried. Later names must therefore lie in the same folder.
  QString first = nextPath();
  Staged staged(first);
  staged.write(bytes.data(), bytes.size());
  return publishNew(staged, std::move(first), nextPath);
}

Outcome copy(const QString& source, const NextPath& nextPath) {
  const int in = openForReading(source);
  if (in < 0) return lastError();
  QString first = nextPath();
  Staged staged(first);
  stageContents(staged, in);
  return publishNew(staged, std::move(first), nextPath);
}

Outcome move(const QString& source, const NextPath& nextPath) {
  const QByteArray from = QFile::encodeName(source);
  // There is nothing to stage: each attempt renames the source itself, and a taken name leaves it
  // where it was.
  return onFreeName(nextPath(), nextPath, [&](const QString& path) {
    if (const std::error_code error = rename(from, QFile::encodeName(path), false)) return error;
    return syncFolderOf(path);
  });
}

}  // namespace tovi::AtomicFile
