#include "Tovi/Snapshot/WindowSnapshots.h"

#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Files/TextLines.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <QDebug>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace tovi {

void WindowSnapshots::note(const QString& line) {
  lines_ << line;
  qInfo().noquote() << QStringLiteral("Pictavo snapshot: ") + line;
}

int WindowSnapshots::save(const QString& name, const std::vector<QWidget*>& windows) {
  int count = 0;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    QWidget* window = windows[i];
    // internalWinId() rather than winId(): asking must not make a native window.
    if (!window || !window->isVisible() || window->internalWinId() == 0) continue;
    ++count;
    const QString file =
        name + (windows.size() >= 2 ? QLatin1Char('-') + QString::number(i + 1) : QString()) + QStringLiteral(".png");
    // The window's own rendering at its pixel ratio: without a compositor the X server
    // cannot give one window's picture apart from whatever covers it.
    const QImage image = window->grab().toImage();
    if (const auto error = ImageEncoder::write(image, QDir(folder_).filePath(file), ImageFormat::png, 2.0))
      qWarning().noquote() << "Pictavo snapshot:" << file << "could not be written";
  }
  note(QStringLiteral("%1: %2 window image(s)").arg(name).arg(count));
  return count;
}

bool WindowSnapshots::writeReport() const {
  return static_cast<bool>(
      AtomicFile::replace(TextLines::utf8(lines_), QDir(folder_).filePath(QStringLiteral("report.txt"))));
}

}  // namespace tovi
