#include "Support/FileSizeLimit.h"

#include <gtest/gtest.h>

namespace tovi::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &signal_), 0);
  EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &limit_), 0);
  // Only the soft limit moves, so it can be raised again without privileges.
  const rlimit lowered{bytes, limit_.rlim_max};
  EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
}

FileSizeLimit::~FileSizeLimit() {
  EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit_), 0);
  EXPECT_EQ(::sigaction(SIGXFSZ, &signal_, nullptr), 0);
}

}  // namespace tovi::test
