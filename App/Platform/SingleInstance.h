#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QSocketNotifier;

namespace tovi {

// Keeps one application process per user: the first one listens on a local socket, a
// later one finds it there, asks it to reopen and goes away. The socket is a plain Unix
// one: Qt's local sockets would load Qt Network and its proxy and Kerberos libraries at
// every start for this one message. GUI thread.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The socket: in $XDG_RUNTIME_DIR, else in the temporary folder under the user's id.
  static QString defaultPath();
  // Makes this process the one instance at `path`. None when another process answers
  // there: it has been asked to reopen. A socket left behind by a process that is gone
  // is taken over.
  static std::unique_ptr<SingleInstance> claim(const QString& path = defaultPath());

  // Stops listening and removes the socket.
  ~SingleInstance() override;

 signals:
  // A later launch asked this one to reopen.
  void reopenRequested();

 private:
  // A later launch's connection, until it has sent its line.
  struct Caller {
    int fd = -1;
    // A child of this object.
    QSocketNotifier* readable = nullptr;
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
