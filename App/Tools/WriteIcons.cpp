// A build tool: writes the application icon as the PNG files a desktop's icon theme holds,
// <folder>/<side>x<side>/apps/org.pictavo.Pictavo.png for each side given, drawn by the
// program's own code. Exits 1, saying why, when a file cannot be written.
#include "Tovi/Icons/Brand.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER SIDE...\n", argv[0]);
    return 1;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    bool number = false;
    const int side = QString::fromLocal8Bit(argv[i]).toInt(&number);
    const QImage image = number ? tovi::Brand::applicationImage(side) : QImage();
    const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(side);
    const QString file = apps + QStringLiteral("/org.pictavo.Pictavo.png");
    if (image.isNull() || !QDir().mkpath(apps) || !image.save(file, "PNG")) {
      std::fprintf(stderr, "%s: cannot write the %s pixel icon to %s\n", argv[0], argv[i], qPrintable(file));
      return 1;
    }
  }
  return 0;
}
