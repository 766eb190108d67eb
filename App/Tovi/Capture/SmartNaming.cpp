/*
 * Waits for a title for a saved still, then renames its file and hands the title to the history.
 * Other code can change the shared item during the wait, so its savedURL is read again afterwards.
 */
#include "Tovi/Capture/SmartNaming.h"

#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Naming/SmartTitle.h"

#include <qcoro/qcorofuture.h>

#include <QFileInfo>
#include <QtDebug>

namespace tovi::SmartNaming {

// The parameters are taken by value because they live on in the coroutine after the caller has
// moved on.
QCoro::Task<> nameSmartly(std::shared_ptr<CaptureItem> item, QString folder, SaveSettings settings) {
  // Whatever savedURL names later, only this file is renamed.
  const std::optional<QString> written = item->savedURL;
  const QFuture<std::optional<QString>> found =
      SmartTitle::title(item->renderedPicture(), item->appName, std::nullopt, true);
  // Awaited without its value: a future given up without one (cancelled) has none to read.
  QFuture<void> finished(found);
  co_await finished;
  const std::optional<QString> title = found.resultCount() > 0 ? found.result() : std::nullopt;
  if (!title || !item->savedURL || !QFileInfo::exists(*item->savedURL)) co_return;
  item->smartTitle = title;

  if (item->savedURL == written) {
    const QFileInfo file(*written);
    const QString baseName = item->suggestedBaseName(settings, std::nullopt);
    const QString suffix = item->isVideo() ? QString() : FileNamer::scaleSuffix(item->pixelScale);
    const QString extension = file.suffix();
    if (baseName + suffix + QLatin1Char('.') + extension != file.fileName()) {
      // The target name is a callback, so a free name is looked for when the move asks for it.
      const AtomicFile::Outcome moved = AtomicFile::move(
          *written, [&] { return FileNamer::uniqueURL(folder, baseName, suffix, extension); });
      if (moved) {
        item->savedURL = moved.value();
      } else {
        qWarning().noquote() << "Pictavo smart name:" << QString::fromLocal8Bit(moved.error().message());
      }
    }
  }
  // Runs even when the move failed or was not needed.
  if (item->historyID) settings.addHistoryTitle(item, *title);
}

}  // namespace tovi::SmartNaming
