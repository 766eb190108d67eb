#pragma once

#include "ToviKit/Model/Result.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <system_error>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace tovi {

// Keeps one application process per user: the first one listens on a local socket, a
// later one finds it there, asks it to reopen and goes away. The socket is a plain Unix
// one: Qt's local sockets would load Qt Network and its proxy and Kerberos libraries at
// every start for this one message. Only this user's processes are listened to, and a
// caller gets a few bytes and a few seconds to say what it wants. GUI thread.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The socket: in $XDG_RUNTIME_DIR, else in this user's own folder in the temporary
  // folder (TemporaryFolder::usualPath()), made when missing. The error when that folder
  // is not this user's own and private: someone else got there first, and whatever
  // listens in it could be anyone.
  static Result<QString, std::error_code> defaultPath();
  // Makes this process the one instance at `path`. None when another process of this user
  // answers there: it has been asked to reopen. A socket left behind by a process that is
  // gone is taken over.
  static std::unique_ptr<SingleInstance> claim(const QString& path);

  // How long a caller may take to send its request, and how much it may send.
  static constexpr std::chrono::milliseconds callerTimeout{2000};
  static constexpr qsizetype callerLimit = 64;

  // Stops listening and removes the socket.
  ~SingleInstance() override;

 signals:
  // A later launch asked this one to reopen.
  void reopenRequested();

 private:
  // A later launch's connection, until it has sent its line or run out of time.
  struct Caller {
    int fd = -1;
    // Children of this object.
    QSocketNotifier* readable = nullptr;
    QTimer* timeout = nullptr;
    QByteArray received;
  };

  SingleInstance() = default;
  // Whether a process answered at `path` and was asked to reopen.
  static bool askToReopen(const QString& path);
  // Listens at `path`; false with errno set when it cannot.
  bool listen(const QString& path);
  void accept();
  void read(Caller* caller);
  void hangUp(Caller* caller);

  QByteArray path_;
  int listener_ = -1;
  std::vector<std::unique_ptr<Caller>> callers_;
};

}  // namespace tovi
