#pragma once

#include "ToviKit/Model/Result.h"

#include <QString>

#include <system_error>

// This user's own folder in the temporary folder, which every user of the machine shares:
// the recordings, their GIFs, trims and small copies are written there, and the
// single-instance socket when there is no runtime folder.
namespace tovi::TemporaryFolder {

// "<temporary folder>/org.pictavo.Pictavo-<uid>": the name the folder is first looked for
// under, the same for every process of the user. Made private (PrivateFiles::makeFolder)
// before use.
QString usualPath();

// The folder this process writes its temporary files in, made when missing: usualPath(),
// or when something else holds that name (another user made it first), a new private
// folder of this process's own. The error when neither can be made. GUI thread.
Result<QString, std::error_code> forFiles();

// Whether `path` names a file directly inside the folder forFiles() gives: one of ours,
// to be removed once it is kept elsewhere. GUI thread.
bool holds(const QString& path);

}  // namespace tovi::TemporaryFolder
