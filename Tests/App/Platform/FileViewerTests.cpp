// Revealing a file: asked of the file manager on a private session bus of the test's own,
// and, without a file manager or without a bus, the folder opened by the desktop's
// handler, which the test stands in for.
#include "Platform/FileViewer.h"

#include "Support/ChildProcess.h"
#include "Support/ChildRun.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDesktopServices>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace tovi {
namespace {

// The file manager on the bus, and the desktop's handler of file URLs.
class FileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QStringList shown;
  QList<QUrl> opened;

 public slots:
  void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
  void open(const QUrl& url) { opened << url; }
};

const QString kFile = QStringLiteral("/tmp/Shots/Pictavo 2026-03-14 at 09.30.00.png");

TEST(FileViewer, AsksTheFileManagerOnTheBusToShowTheFile) {
  if (!test::inChild()) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    ASSERT_FALSE(daemon.isEmpty()) << "no dbus-daemon for a private session bus (scripts/setup.sh installs it)";
    QProcess bus;
    test::endWithTheTest(bus);
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(bus.waitForStarted());
    ASSERT_TRUE(test::waitUntil([&] { return bus.canReadLine(); }));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    test::runInChild({}, {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + address});
    bus.kill();
    bus.waitForFinished();
    return;
  }
  FileManager manager;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &manager, "open");
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected());
  ASSERT_TRUE(bus.registerObject(QString::fromLatin1(FileViewer::path), &manager, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(bus.registerService(QString::fromLatin1(FileViewer::service)));

  FileViewer::reveal(kFile);
  ASSERT_TRUE(test::waitUntil([&] { return !manager.shown.isEmpty(); }));
  EXPECT_EQ(manager.shown, QStringList({QUrl::fromLocalFile(kFile).toString()}));
  test::waitUntil([] { return false; }, 200);
  EXPECT_TRUE(manager.opened.isEmpty());

  // No file manager on the bus any more: the folder opens.
  ASSERT_TRUE(bus.unregisterService(QString::fromLatin1(FileViewer::service)));
  FileViewer::reveal(kFile);
  ASSERT_TRUE(test::waitUntil([&] { return !manager.opened.isEmpty(); }));
  EXPECT_EQ(manager.opened, QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/tmp/Shots"))}));
  EXPECT_EQ(manager.shown.size(), 1);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST(FileViewer, OpensTheFolderWithoutABus) {
  if (!test::inChild())
    return test::runInChild({}, {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus")});
  FileManager handler;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &handler, "open");
  FileViewer::reveal(kFile);
  EXPECT_EQ(handler.opened, QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/tmp/Shots"))}));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

}  // namespace
}  // namespace tovi

#include "FileViewerTests.moc"
