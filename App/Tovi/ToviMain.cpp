#include "Tovi/ToviMain.h"

#include "Platform/DisplayCheck.h"
#include "Platform/SelectionTimeGuard.h"
#include "Platform/TerminationSignals.h"
#include "Tovi/Application.h"
#include "Tovi/ApplicationServices.h"
#include "Tovi/Common/AppInfo.h"
#include "Tovi/Common/LaunchArguments.h"
#include "Tovi/Common/Quit.h"
#include "Tovi/Icons/Brand.h"
#include "Tovi/Launch.h"

#include <qcoro/qcorotask.h>

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace tovi {

int ToviMain::main(int argc, char** argv) {
  // Help and the version are answered here, before anything could need a display or reach a
  // running Pictavo.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (const std::optional<LaunchArguments::Question> question = LaunchArguments::question(arguments)) {
    const QString answer = *question == LaunchArguments::Question::help
                               ? LaunchArguments::usage()
                               : AppInfo::name() + u' ' + AppInfo::version() + u'\n';
    std::fputs(answer.toLocal8Bit().constData(), stdout);
    return 0;
  }
  // Without an X server Qt would abort the process with advice that does not apply.
  if (const std::optional<QByteArray> problem = DisplayCheck::problem(argc, argv)) {
    std::fprintf(stderr, "%s\n", problem->constData());
    return 1;
  }
  // Qt Multimedia's GStreamer backend crashes without its plugins; FFmpeg is always here.
  qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  // From here on neither signal ends the process at once: one that comes while the
  // application is still being set up is answered once its event loop runs.
  TerminationSignals termination;
  // Qt has taken its own options out by now: whatever else looks like an option is a mistake.
  if (const std::optional<QString> unknown = LaunchArguments::unknownOption(QApplication::arguments())) {
    std::fprintf(stderr, "pictavo: unknown option '%s'\nTry 'pictavo --help' for the options.\n",
                 unknown->toLocal8Bit().constData());
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("Pictavo"));
  QApplication::setApplicationVersion(AppInfo::version());
  QApplication::setOrganizationDomain(QStringLiteral("pictavo.org"));
  // Every window carries the icon; the desktop entry installed beside the program names it too.
  QApplication::setWindowIcon(Brand::applicationIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral("org.pictavo.Pictavo"));

  // Before any window: from the first drop on another program on, copies must still take.
  const SelectionTimeGuard selectionTimes;
  int status = 0;
  {
    Application application;
    ApplicationServices services(application);
    Launch launch(services);
    // Closing its last window does not end the application: it stays in the tray (or runs on
    // unseen where there is none) until it is quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // A logout's SIGTERM, or Ctrl+C, ends the application as its Quit command does; a window
    // that will not close does not keep it from ending.
    QObject::connect(&termination, &TerminationSignals::requested, &launch, [] {
      if (!Quit::request()) QCoreApplication::quit();
    });
    QTimer::singleShot(0, &launch, [&] { launch.run(QApplication::arguments()); });
    status = QApplication::exec();
    // A recording still running is finished as Stop would, saved and filed, and its threads
    // are joined, while the application object is still there.
    QCoro::waitFor(application.finishWork());
  }
  // A sleep stopped on the way out (a thumbnail's countdown, stopped as the application
  // object went) ends on a queued call: deliver it, so nothing waits past the event loop.
  QCoreApplication::sendPostedEvents();
  return status;
}

}  // namespace tovi
