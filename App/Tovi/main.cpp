// Process entry of Pictavo.
#include <QApplication>

int main(int argc, char** argv) {
  // Qt Multimedia's GStreamer backend crashes without its plugins; FFmpeg is always here.
  qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pictavo"));
  QApplication::setOrganizationDomain(QStringLiteral("pictavo.org"));
  QApplication::setQuitOnLastWindowClosed(false);
  return QApplication::exec();
}
