#include "Tovi/ToviMain.h"

#include "Platform/DisplayCheck.h"
#include "Tovi/AppDelegate.h"
#include "Tovi/ApplicationServices.h"
#include "Tovi/Common/AppInfo.h"
#include "Tovi/Common/Brand.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace tovi {

int ToviMain::main(int argc, char** argv) {
  // Without an X server Qt would abort the process with advice that does not apply.
  if (const std::optional<QByteArray> problem = DisplayCheck::problem(argc, argv)) {
    std::fprintf(stderr, "%s\n", problem->constData());
    return 1;
  }
  // Qt Multimedia's GStreamer backend crashes without its plugins; FFmpeg is always here.
  qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pictavo"));
  QApplication::setApplicationVersion(AppInfo::version());
  QApplication::setOrganizationDomain(QStringLiteral("pictavo.org"));
  // Every window carries the icon; the desktop entry installed beside the program names it too.
  QApplication::setWindowIcon(Brand::applicationIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral("org.pictavo.Pictavo"));

  ApplicationServices services;
  AppDelegate delegate(services);
  QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
  QTimer::singleShot(0, &delegate,
                     [&] { delegate.applicationDidFinishLaunching(QApplication::arguments()); });
  const int status = QApplication::exec();
  // A sleep stopped on the way out (a thumbnail's countdown) ends on a queued call: deliver it,
  // so nothing waits past the end of the event loop.
  QCoreApplication::sendPostedEvents();
  return status;
}

}  // namespace tovi
