#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace tovi::test {

// While one lives, no file this process writes grows past `bytes`: a write beyond fails
// with EFBIG, much as on a full disk, and needs neither privileges nor a file system of
// its own. The signal the kernel adds to such a write is ignored meanwhile. The limit
// holds for every thread, so keep one around the single call under test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit limit_{};
  struct sigaction signal_ {};
};

}  // namespace tovi::test
