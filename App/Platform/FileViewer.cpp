/*
 * Asks a file manager over the session bus to select the file, and opens the file's folder as a
 * URL instead, at once when there is no bus or later when the call comes back as an error.
 */
#include "Platform/FileViewer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace tovi::FileViewer {

void reveal(const QString& file) {
  const QUrl folder = QUrl::fromLocalFile(QFileInfo(file).absolutePath());
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    QDesktopServices::openUrl(folder);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                     QString::fromLatin1(service), QStringLiteral("ShowItems"));
  // The items as URIs, and no startup notification id.
  call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
  // The folder is captured by value because reveal() has returned by the time the reply comes. The
  // watcher deletes itself after that one reply.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* done) {
    if (done->isError()) QDesktopServices::openUrl(folder);
    done->deleteLater();
  });
}

}  // namespace tovi::FileViewer
