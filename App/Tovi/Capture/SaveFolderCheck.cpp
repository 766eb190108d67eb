#include "Tovi/Capture/SaveFolderCheck.h"

#include "Tovi/Common/Notifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace tovi::SaveFolderCheck {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("SaveFolderCheck", text); }

QString systemReason(int code) { return QString::fromLocal8Bit(std::generic_category().message(code)); }

// The nearest folder of `path` that exists: the disk a missing folder would be made on.
QString existingAncestor(const QString& path) {
  QFileInfo info(QDir::cleanPath(path));
  while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
    info = QFileInfo(info.absolutePath());
  return info.absoluteFilePath();
}

// "No space left on the disk at “/home” (12 KB free)": where the disk holding `path` is
// mounted, and what it has left.
QString fullDisk(const QString& path) {
  const QStorageInfo disk(existingAncestor(path));
  if (!disk.isValid()) return tr("No space left on the disk of “%1”").arg(QDir::cleanPath(path));
  return tr("No space left on the disk at “%1” (%2 free)")
      .arg(disk.rootPath(), QLocale().formattedDataSize(std::max<qint64>(disk.bytesAvailable(), 0)));
}

}  // namespace

std::optional<QString> problem(const QString& folder, qint64 needed) {
  const QFileInfo info(folder);
  if (info.exists() && !info.isDir()) return systemReason(ENOTDIR);
  if (!info.exists() && !QDir().mkpath(folder)) {
    // mkpath keeps its reason to itself: a file on the way, or a place nobody may write.
    const QFileInfo parent(existingAncestor(folder));
    return systemReason(parent.isDir() ? EACCES : ENOTDIR);
  }
  // A file made and removed again: a read-only disk or a folder of someone else says so here.
  const QByteArray probe = QFile::encodeName(QDir(folder).filePath(
      QStringLiteral(".pictavo-write-check-%1").arg(QCoreApplication::applicationPid())));
  const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno != EEXIST) return systemReason(errno);
  } else {
    ::close(fd);
    ::unlink(probe.constData());
  }
  const QStorageInfo disk(folder);
  if (disk.isValid() && disk.bytesAvailable() < needed) return fullDisk(folder);
  return std::nullopt;
}

QString namingFullDisk(const QString& reason, const QString& path) {
  const QString bare = systemReason(ENOSPC);
  if (!reason.contains(bare)) return reason;
  QString named = reason;
  return named.replace(bare, fullDisk(path));
}

void warnBeforeRecording(const QString& folder, Notifier& notifier) {
  const std::optional<QString> why = problem(folder);
  if (!why) return;
  notifier.toast(
      tr("The recording can't be saved to “%1”").arg(QFileInfo(QDir::cleanPath(folder)).fileName()),
      tr("%1. It goes on and is kept in the history; choose another folder in Settings › Saving before you "
         "stop.")
          .arg(*why),
      QStringLiteral("exclamationmark.triangle.fill"), 7);
}

}  // namespace tovi::SaveFolderCheck
