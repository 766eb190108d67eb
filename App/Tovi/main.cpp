// Process entry of Pictavo.
#include "Tovi/Common/SystemShortcuts.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
  // Qt Multimedia's GStreamer backend crashes without its plugins; FFmpeg is always here.
  qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pictavo"));
  QApplication::setOrganizationDomain(QStringLiteral("pictavo.org"));
  QApplication::setQuitOnLastWindowClosed(false);
  const QStringList arguments = QApplication::arguments();
  const qsizetype check = arguments.indexOf(QStringLiteral("--check-system-keys"));
  if (check >= 0 && check + 1 < arguments.size()) {
    QTimer::singleShot(0, [report = arguments.at(check + 1)] { tovi::SystemShortcuts::runCheck(report); });
  }
  QApplication::exec();
  return 0;
}
