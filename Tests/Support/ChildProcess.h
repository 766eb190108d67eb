#pragma once

#include <QProcess>

#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

namespace tovi::test {

// Makes `process`, once started, die with the test that started it: a test stopped at
// ctest's limit would otherwise leave it running, holding the keys, windows or clipboard
// the next tests need.
inline void endWithTheTest(QProcess& process) {
  const pid_t test = ::getpid();
  process.setChildProcessModifier([test] {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The test may have gone before the line above.
    if (::getppid() != test) ::_exit(127);
  });
}

}  // namespace tovi::test
