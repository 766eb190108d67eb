#include "Platform/SingleInstance.h"

#include "Platform/TemporaryFolder.h"
#include "ToviKit/Files/PrivateFiles.h"

#include <QDebug>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace tovi {

namespace {

const QByteArray reopenMessage = QByteArrayLiteral("reopen\n");
constexpr timeval timeout{SingleInstance::answerTimeout.count(), 0};

// The address of the socket file at `path`; none when the path is too long for one.
std::optional<sockaddr_un> addressOf(const QByteArray& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
  return address;
}

// Whether the process at the other end of `fd` runs as this user.
bool peerIsThisUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
         credentials.uid == ::geteuid();
}

}  // namespace

Result<QString, std::error_code> SingleInstance::defaultPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) return runtime + QStringLiteral("/org.pictavo.Pictavo.instance");
  const QString folder = TemporaryFolder::usualPath();
  if (const auto made = PrivateFiles::makeFolder(folder); !made) return made.error();
  return folder + QStringLiteral("/instance");
}

std::optional<SingleInstance::Elsewhere> SingleInstance::askToReopen(const QString& path) {
  const std::optional<sockaddr_un> address = addressOf(QFile::encodeName(path));
  if (!address) return std::nullopt;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  // A process that is stuck is waited for a while, not for ever.
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::optional<Elsewhere> answer;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    // A listener whose queue stays full is there, but takes nobody in.
    if (errno == EAGAIN) answer = Elsewhere::notResponding;
  } else if (peerIsThisUser(fd)) {
    // Another user's process is not asked, nor believed to be this user's instance.
    ::send(fd, reopenMessage.constData(), std::size_t(reopenMessage.size()), MSG_NOSIGNAL);
    // The instance hangs up once it has read the request; a stopped one never does.
    char rest = 0;
    ssize_t received = 0;
    do {
      received = ::recv(fd, &rest, 1, 0);
    } while (received > 0 || (received < 0 && errno == EINTR));
    answer = received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Elsewhere::notResponding
                                                                       : Elsewhere::reopened;
  }
  ::close(fd);
  return answer;
}

Result<std::unique_ptr<SingleInstance>, SingleInstance::Elsewhere> SingleInstance::claim(
    const QString& path) {
  if (const std::optional<Elsewhere> running = askToReopen(path)) return *running;
  std::unique_ptr<SingleInstance> instance(new SingleInstance);
  // Nobody listens: what is there is left from a process that is gone.
  ::unlink(QFile::encodeName(path).constData());
  if (!instance->listen(path)) {
    const int error = errno;
    // Another launch got there first.
    if (const std::optional<Elsewhere> running = askToReopen(path)) return *running;
    qWarning().noquote() << "Pictavo: cannot listen at" << path << "-" << std::strerror(error)
                         << "; a later launch will start a second instance";
  }
  return instance;
}

bool SingleInstance::listen(const QString& path) {
  // The socket listens under a name of its own first and only then takes the instance's
  // name: whoever finds the socket there can connect. A launch that found it bound but not
  // yet listening would take it for one left behind, and a process stopped in between
  // would never answer.
  const QByteArray name = QFile::encodeName(path);
  const QByteArray unnamed = name + '.' + QByteArray::number(::getpid());
  const std::optional<sockaddr_un> address = addressOf(unnamed);
  if (!address) {
    errno = ENAMETOOLONG;
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  ::unlink(unnamed.constData());
  // Only this user may connect; nobody can before listen().
  const bool listening = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 &&
                         ::chmod(unnamed.constData(), S_IRWXU) == 0 && ::listen(fd, SOMAXCONN) == 0 &&
                         // Fails when another launch got the name first.
                         ::link(unnamed.constData(), name.constData()) == 0;
  const int error = errno;
  ::unlink(unnamed.constData());
  if (!listening) {
    ::close(fd);
    errno = error;
    return false;
  }
  path_ = name;
  listener_ = fd;
  connect(new QSocketNotifier(fd, QSocketNotifier::Read, this), &QSocketNotifier::activated, this,
          &SingleInstance::accept);
  return true;
}

SingleInstance::~SingleInstance() {
  while (!callers_.empty()) hangUp(callers_.back().get());
  if (listener_ < 0) return;
  ::close(listener_);
  ::unlink(path_.constData());
}

void SingleInstance::accept() {
  while (true) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (!peerIsThisUser(fd)) {
      ::close(fd);
      continue;
    }
    auto caller = std::make_unique<Caller>();
    caller->fd = fd;
    caller->readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    caller->timeout = new QTimer(this);
    caller->timeout->setSingleShot(true);
    Caller* const reading = caller.get();
    connect(caller->readable, &QSocketNotifier::activated, this, [this, reading] { read(reading); });
    // A caller that keeps silent does not keep its connection.
    connect(caller->timeout, &QTimer::timeout, this, [this, reading] { hangUp(reading); });
    caller->timeout->start(callerTimeout);
    callers_.push_back(std::move(caller));
  }
}

void SingleInstance::read(Caller* caller) {
  char bytes[callerLimit];
  while (true) {
    const ssize_t count = ::recv(caller->fd, bytes, sizeof bytes, 0);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (count <= 0) return hangUp(caller);
    caller->received.append(bytes, count);
    if (const qsizetype end = caller->received.indexOf('\n'); end >= 0) {
      const bool reopen = caller->received.first(end + 1) == reopenMessage;
      hangUp(caller);
      if (reopen) emit reopenRequested();
      return;
    }
    // No request is this long.
    if (caller->received.size() >= callerLimit) return hangUp(caller);
  }
}

void SingleInstance::hangUp(Caller* caller) {
  // Its notifier or timer may be the one whose signal is being handled.
  caller->readable->setEnabled(false);
  caller->readable->deleteLater();
  caller->timeout->stop();
  caller->timeout->deleteLater();
  ::close(caller->fd);
  std::erase_if(callers_, [caller](const std::unique_ptr<Caller>& kept) { return kept.get() == caller; });
}

}  // namespace tovi
