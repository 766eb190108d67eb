#include "Platform/SingleInstance.h"

#include <QDebug>
#include <QDir>
#include <QLocalSocket>

#include <unistd.h>

namespace tovi {

namespace {

const QByteArray reopenMessage = QByteArrayLiteral("reopen\n");
constexpr int timeoutMs = 2000;

}  // namespace

QString SingleInstance::defaultPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) return runtime + QStringLiteral("/org.pictavo.Pictavo.instance");
  return QDir::tempPath() + QStringLiteral("/org.pictavo.Pictavo-%1.instance").arg(::getuid());
}

bool SingleInstance::askToReopen(const QString& path) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(reopenMessage);
  socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString& path) {
  if (askToReopen(path)) return nullptr;
  std::unique_ptr<SingleInstance> instance(new SingleInstance);
  instance->server_.setSocketOptions(QLocalServer::UserAccessOption);
  // Nobody answered: what is there is left from a process that is gone.
  QLocalServer::removeServer(path);
  if (!instance->server_.listen(path)) {
    // Another launch got there first.
    if (askToReopen(path)) return nullptr;
    qWarning().noquote() << "Pictavo: cannot listen at" << path << "-" << instance->server_.errorString()
                         << "; a later launch will start a second instance";
    return instance;
  }
  connect(&instance->server_, &QLocalServer::newConnection, instance.get(), &SingleInstance::accept);
  return instance;
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) return;
      if (socket->readLine() == reopenMessage) emit reopenRequested();
      socket->disconnectFromServer();
    });
  }
}

}  // namespace tovi
