#pragma once

#include "ToviKit/Model/Result.h"

#include <QString>

#include <system_error>

// Files and folders only their owner can reach: what Pictavo keeps to itself (the history,
// the settings) and everything it writes in the temporary folder, which every user of the
// machine shares. Captures saved for the user are not made here: they keep the user's
// umask, as every program's files do.
//
//   if (auto folder = PrivateFiles::makeFolder(path); !folder) return folder.error();
//   auto fd = PrivateFiles::create(QDir(path).filePath(name));
//   if (!fd) return fd.error();
namespace tovi::PrivateFiles {

// Makes the folder `path` open to its owner alone (0700); missing parents get the usual
// mode. A folder already there must be this user's own and closed to others: anything
// else at that name (another user's folder, a link, a file, a folder others can enter)
// may have been put there first by someone else and is refused with permission_denied.
Result<void, std::error_code> makeFolder(const QString& path);

// Creates the file `path` for writing, readable and writable by its owner alone (0600)
// whatever the umask, before its first byte; never opens a file or link already there
// (file_exists; is_a_directory for a folder). The open descriptor, for the caller to close.
Result<int, std::error_code> create(const QString& path);

// Takes the permissions of group and others off the file or folder at `path` when it is
// this user's and has any. A link is left alone, as is whatever is gone.
Result<void, std::error_code> closeToOthers(const QString& path);

}  // namespace tovi::PrivateFiles
