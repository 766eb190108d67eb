#pragma once

#include <QString>

#include <optional>

namespace tovi {

class Notifier;

// Whether captures can be written into a folder now, told before a long piece of work
// (a recording) rather than at its end; and a full disk's bare "No space left on device"
// turned into words that say which disk it is.
namespace SaveFolderCheck {

// Less than this free on the folder's disk counts as full: a minute of recording.
inline constexpr qint64 minimumFree = 64LL * 1024 * 1024;

// Why no file can be written into `folder` now (made when missing, as a save makes it):
// the system's reason, or that its disk has less than `needed` bytes free; none when a
// file can be written.
std::optional<QString> problem(const QString& folder, qint64 needed = minimumFree);

// `reason` as given, unless it holds the system's "No space left on device": then that
// names the disk that holds `path` and how much is free on it.
QString namingFullDisk(const QString& reason, const QString& path);

// When nothing can be saved into `folder`, one toast to `notifier` says so while a recording runs: it
// goes on into the temporary folder and the history, and another folder can be chosen
// before it ends.
void warnBeforeRecording(const QString& folder, Notifier& notifier);

}  // namespace SaveFolderCheck

}  // namespace tovi
