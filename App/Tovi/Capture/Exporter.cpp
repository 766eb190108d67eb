#include "Tovi/Capture/Exporter.h"

#include "Tovi/Capture/SaveFolderCheck.h"
#include "Tovi/Capture/SmartNaming.h"
#include "Tovi/Common/Notifier.h"
#include "ToviKit/Async/Background.h"
#include "ToviKit/Files/AtomicFile.h"

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace tovi::Exporter {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Exporter", text); }

std::optional<std::error_code> makeFolder(const QString& folder) {
  std::error_code error;
  std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
  if (error) return error;
  return std::nullopt;
}

Result<QString, ExportError> exported(const AtomicFile::Outcome& outcome) {
  if (!outcome) return ExportError{outcome.error()};
  return outcome.value();
}

// Puts a copy of a recording's file into `folder` under the first free name made from
// `baseName`. Any thread.
Result<QString, ExportError> copyNew(const QString& source, const QString& folder, const QString& baseName) {
  const QString extension = QFileInfo(source).suffix();
  return exported(
      AtomicFile::copy(source, [&] { return FileNamer::uniqueURL(folder, baseName, {}, extension); }));
}

// Puts the item into `folder` under the first free name made from `baseName`: a copy of a
// recording's file, else the still's picture in `format` with its scale suffix. A name
// found free may be taken before the file is in place: then the next one is tried.
Result<QString, ExportError> writeNew(const CaptureItem& item, const QString& folder, const QString& baseName,
                                      ImageFormat format) {
  if (item.isVideo()) return copyNew(*item.recordingFile(), folder, baseName);
  const QString suffix = FileNamer::scaleSuffix(item.pixelScale);
  const Result<QByteArray, ImageEncoderError> bytes = item.encoded(format);
  if (!bytes) return ExportError{bytes.error()};
  return exported(AtomicFile::create(
      bytes.value(), [&] { return FileNamer::uniqueURL(folder, baseName, suffix, fileExtension(format)); }));
}

// What a save does once its file is in place: the counter is recorded in the settings and
// the item, smart naming starts for a still, and `announce`, when given, shows the "Saved"
// toast.
void recordSave(const std::shared_ptr<CaptureItem>& item, const QString& folder, const QString& path,
                qint64 counter, Notifier* announce, const SaveSettings& settings) {
  settings.recordCounter(counter);
  item->savedCounter = counter;
  item->savedURL = path;
  if (!item->isVideo() && settings.smartNames && !item->smartTitle) {
    SmartNaming::nameSmartly(item, folder, settings);
  }
  if (announce) {
    announce->toast(tr("Saved"), item->withWhyCutShort(QFileInfo(path).fileName()),
                    QStringLiteral("arrow.down.circle.fill"), 1.8);
  }
}

}  // namespace

QString SaveError::errorDescription() const {
  return tr("Couldn't save to \u201c%1\u201d: %2")
      .arg(QFileInfo(QDir::cleanPath(folder)).fileName(), SaveFolderCheck::namingFullDisk(reason, folder));
}

Result<QString, SaveError> save(const std::shared_ptr<CaptureItem>& item,
                                const std::optional<QString>& folder, std::optional<ImageFormat> format,
                                Notifier* announce, const SaveSettings& settings) {
  const Result<QString, ExportError> saved = saveUnchecked(item, folder, format, announce, settings);
  if (saved) return saved.value();
  return SaveError{settings.target(folder, format).folder, saved.error().description()};
}

Result<QString, ExportError> saveUnchecked(const std::shared_ptr<CaptureItem>& item,
                                           const std::optional<QString>& folder,
                                           std::optional<ImageFormat> format, Notifier* announce,
                                           const SaveSettings& settings) {
  const SaveSettings::Target target = settings.target(folder, format);
  if (const std::optional<std::error_code> error = makeFolder(target.folder)) return ExportError{*error};

  const qint64 counter = settings.nextCounter;
  const Result<QString, ExportError> written =
      writeNew(*item, target.folder, item->suggestedBaseName(settings, counter), target.format);
  if (!written) return written.error();
  recordSave(item, target.folder, written.value(), counter, announce, settings);
  return written.value();
}

QCoro::Task<Result<QString, SaveError>> saveOffThread(std::shared_ptr<CaptureItem> item, Notifier* announce,
                                                      SaveSettings settings) {
  // A still's encodings are kept with the item, on this thread.
  if (!item->isVideo()) co_return save(item, std::nullopt, std::nullopt, announce, settings);
  const SaveSettings::Target target = settings.target(std::nullopt, std::nullopt);
  const qint64 counter = settings.nextCounter;
  auto copying = Background::run(
      Background::Pool::shared,
      [folder = target.folder, source = *item->recordingFile(),
       baseName = item->suggestedBaseName(settings, counter)]() -> Result<QString, ExportError> {
        if (const std::optional<std::error_code> error = makeFolder(folder)) return ExportError{*error};
        return copyNew(source, folder, baseName);
      });
  const Result<QString, ExportError> written = co_await copying;
  if (!written) co_return SaveError{target.folder, written.error().description()};
  recordSave(item, target.folder, written.value(), counter, announce, settings);
  co_return written.value();
}

}  // namespace tovi::Exporter
