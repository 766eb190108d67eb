#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>

namespace tovi {

// Keeps one application process per user: the first one listens on a local socket, a
// later one finds it there, asks it to reopen and goes away. GUI thread.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The socket: in $XDG_RUNTIME_DIR, else in the temporary folder under the user's id.
  static QString defaultPath();
  // Makes this process the one instance at `path`. None when another process answers
  // there: it has been asked to reopen. A socket left behind by a process that is gone
  // is taken over.
  static std::unique_ptr<SingleInstance> claim(const QString& path = defaultPath());

 signals:
  // A later launch asked this one to reopen.
  void reopenRequested();

 private:
  SingleInstance() = default;
  // Whether a process answered at `path` and was asked to reopen.
  static bool askToReopen(const QString& path);
  void accept();

  QLocalServer server_;
};

}  // namespace tovi
