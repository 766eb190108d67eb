#pragma once

#include "ToviKit/Model/Result.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <system_error>

// Files that appear whole or not at all, and survive a crash once reported written: the
// bytes go to a hidden temporary file in the destination's folder, are flushed to disk,
// only then is that file given its name, and the folder is flushed so the name lasts too.
// Success is reported only when every step succeeded; a failure leaves no temporary file.
// The operations that make new files never replace one: a name taken meanwhile (by
// another program, between the caller's check and the write) is reported, and the next
// name is asked for.
//
//   const auto next = [&] { return FileNamer::uniqueURL(folder, base, {}, "png"); };
//   const AtomicFile::Outcome written = AtomicFile::create(bytes, next);
//   if (!written) report(written.error());
namespace tovi::AtomicFile {

// The name to try; asked again each time the last one turned out to be taken. Every path
// it gives lies in the same folder.
using NextPath = std::function<QString()>;
// The path the file got, or the file system's error.
using Outcome = Result<QString, std::error_code>;

// Who may read a file written here.
enum class Access {
  // Whoever the umask lets: the user's own documents.
  usual,
  // Its owner alone (0600), from its first byte on: what Pictavo keeps to itself.
  ownerOnly,
};

// Writes `bytes` to `path`, replacing what was there once the whole new file is on disk.
Result<void, std::error_code> replace(QByteArrayView bytes, const QString& path,
                                      Access access = Access::usual);
// Copies the file `source` to `path`, replacing what was there once the whole copy is on
// disk.
Result<void, std::error_code> replaceWithCopy(const QString& source, const QString& path,
                                              Access access = Access::usual);
// Gives the file `source` the second name `path` (a hard link), replacing what was there,
// when both lie on one file system; else copies it as replaceWithCopy() does. The two names
// then share their bytes on disk: only for files that are never written in place again.
// The names share their permissions too, so for Access::ownerOnly a source others may read
// is copied.
Result<void, std::error_code> replaceWithLink(const QString& source, const QString& path,
                                              Access access = Access::usual);
// Gives the finished file `source` the name `path` in the same file system, replacing what
// was there: `source` is flushed to disk first, the folder after. On failure `source` is
// left where it is, for the caller to remove.
Result<void, std::error_code> replaceByMoving(const QString& source, const QString& path);
// Writes `bytes` to a new file under the first name from `nextPath` that is still free
// when the file is put in place.
Outcome create(QByteArrayView bytes, const NextPath& nextPath);
// The same with the contents of the file `source`.
Outcome copy(const QString& source, const NextPath& nextPath);
// Renames the file `source` to the first name from `nextPath` that is free (on the same
// file system).
Outcome move(const QString& source, const NextPath& nextPath);

// How many taken names in a row give up with file_exists.
inline constexpr int maxAttempts = 100;

}  // namespace tovi::AtomicFile
