#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace tovi {

// A process's claim on a file that outlives it when it ends early, such as a recording in
// the temporary folder: a marker beside the file ("<file>.lock", mode 0600) that the owner
// holds an advisory lock on for as long as the claim lives. The system lets the lock go
// with the process however it ends (a kill, a lost X server), so a marker that nobody holds
// names a file its owner left behind; one a live process holds is never taken.
//
//   auto claim = FileClaim::claim(path);   // while the file is being made
//   ...
//   claim->release();                       // delivered or deleted: nothing to recover
class FileClaim {
 public:
  // Claims `path` for this process: makes its marker when there is none and locks it. None
  // when the marker cannot be made or a live process holds it.
  static std::unique_ptr<FileClaim> claim(const QString& path);
  // The files of `folder` whose names match `pattern` ("Pictavo-Recording-*.mp4") and that
  // have a marker nobody holds, each claimed for this process now; oldest first.
  static std::vector<std::unique_ptr<FileClaim>> abandoned(const QString& folder, const QString& pattern);

  // Lets the lock go and leaves the marker: when the process ends before release(), the
  // file is left for the next one.
  ~FileClaim();
  FileClaim(const FileClaim&) = delete;
  FileClaim& operator=(const FileClaim&) = delete;

  const QString& path() const { return path_; }
  // The file was delivered or deleted: removes the marker.
  void release();

  // The marker of `path`.
  static QString markerOf(const QString& path);

 private:
  FileClaim(QString path, int fd) : path_(std::move(path)), fd_(fd) {}

  QString path_;
  int fd_ = -1;
};

}  // namespace tovi
