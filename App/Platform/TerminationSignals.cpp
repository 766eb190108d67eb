/*
 * Carries a Unix signal into the Qt event loop: the handler writes one byte to a socket pair, the
 * notifier on the other end wakes, and each byte read emits requested() once. The pair is shared
 * by the whole process, so only one such object may live at a time.
 */
#include "Platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tovi {

namespace {

// The handler may only write: the GUI thread reads the other end.
int fds[2] = {-1, -1};

void onSignal(int) {
  // The interrupted code may be about to read errno, which write() can change.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(fds[0], &byte, 1);
  errno = saved;
}

void handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) return;
  notifier_ = new QSocketNotifier(fds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    ssize_t received = 0;
    while ((received = ::read(fds[1], bytes, sizeof bytes)) > 0) {
      for (ssize_t i = 0; i < received; ++i) emit requested();
    }
  });
  handle(SIGTERM, onSignal);
  handle(SIGINT, onSignal);
}

TerminationSignals::~TerminationSignals() {
  // The default handling returns before the descriptors close, so that no handler writes to a
  // closed one.
  handle(SIGTERM, SIG_DFL);
  handle(SIGINT, SIG_DFL);
  delete notifier_;
  for (int& fd : fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace tovi
