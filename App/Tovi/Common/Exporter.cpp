#include "Tovi/Common/Exporter.h"

#include "Tovi/Common/AppInfo.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/SaveAsDialog.h"
#include "Tovi/Common/Toast.h"
#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Imaging/ImageEncoder.h"
#include "ToviKit/Naming/SmartTitle.h"

#include <qcoro/qcorofuture.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QtDebug>

#include <sys/stat.h>

#include <filesystem>

namespace tovi::Exporter {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Exporter", text); }

// The file a recording is saved as: a GIF recording's GIF, else its movie, else whatever
// file it has.
std::optional<QString> videoFile(const CaptureItem& item) {
  const bool gif = item.kind == CaptureKind::gif;
  const std::optional<QString>& first = gif ? item.gifURL : item.videoURL;
  return first ? first : gif ? item.videoURL : item.gifURL;
}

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

// Puts the item into `folder` under the first free name made from `baseName`: a copy of a
// recording's file, else the still's picture in `format` with its scale suffix. A name
// found free may be taken before the file is in place: then the next one is tried.
Result<QString, ExportError> writeNew(const CaptureItem& item, const QString& folder, const QString& baseName,
                                      ImageFormat format) {
  if (item.isVideo()) {
    const QString source = *videoFile(item);
    const QString extension = QFileInfo(source).suffix();
    return exported(
        AtomicFile::copy(source, [&] { return FileNamer::uniqueURL(folder, baseName, {}, extension); }));
  }
  const QString suffix = FileNamer::scaleSuffix(item.pixelScale);
  const std::variant<QByteArray, ImageEncoderError> bytes = item.encoded(format);
  if (const auto* error = std::get_if<ImageEncoderError>(&bytes)) return ExportError{*error};
  return exported(AtomicFile::create(std::get<QByteArray>(bytes), [&] {
    return FileNamer::uniqueURL(folder, baseName, suffix, fileExtension(format));
  }));
}

// Whether both paths lead to one file (the same device and inode).
bool sameFile(const QString& first, const QString& second) {
  struct stat a;
  struct stat b;
  return ::stat(QFile::encodeName(first).constData(), &a) == 0 &&
         ::stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

SaveAsUi& saveAsUi() {
  static SaveAsUi ui = dialogSaveAsUi();
  return ui;
}

// Writes the Save As copy of the item where the user chose, replacing what is there.
Result<void, ExportError> writeChosen(const CaptureItem& item, const SaveAsChoice& choice) {
  if (!item.isVideo()) return item.writePicture(choice.format.value_or(ImageFormat::png), choice.path);
  const QString source = *videoFile(item);
  // Replacing the recording by itself would only put a needless copy in its place.
  if (sameFile(source, choice.path)) return {};
  const Result<void, std::error_code> copied = AtomicFile::replaceWithCopy(source, choice.path);
  if (!copied) return ExportError{copied.error()};
  return {};
}

}  // namespace

QString SaveError::errorDescription() const {
  return tr("Couldn't save to \u201c%1\u201d: %2").arg(QFileInfo(QDir::cleanPath(folder)).fileName(), reason);
}

Result<QString, SaveError> save(const std::shared_ptr<CaptureItem>& item,
                                const std::optional<QString>& folder, std::optional<ImageFormat> format,
                                bool announce) {
  const Result<QString, ExportError> saved = saveUnchecked(item, folder, format, announce);
  if (saved) return saved.value();
  return SaveError{folder ? *folder : Preferences::shared().saveFolder(), saved.error().description()};
}

Result<QString, ExportError> saveUnchecked(const std::shared_ptr<CaptureItem>& item,
                                           const std::optional<QString>& folderChoice,
                                           std::optional<ImageFormat> format, bool announce) {
  Preferences& preferences = Preferences::shared();
  // The stored choice is only worked out (a settings read) when none is given.
  const QString folder = folderChoice ? *folderChoice : preferences.saveFolder();
  if (const std::optional<std::error_code> error = makeFolder(folder)) return ExportError{*error};

  const qint64 counter = preferences.fileCounter() + 1;
  const Result<QString, ExportError> written =
      writeNew(*item, folder, item->suggestedBaseName(counter), format.value_or(preferences.imageFormat()));
  if (!written) return written.error();
  const QString path = written.value();

  preferences.setFileCounter(counter);
  item->savedCounter = counter;
  item->savedURL = path;
  if (!item->isVideo() && preferences.smartNames() && !item->smartTitle) nameSmartly(item, folder);
  if (announce) {
    Toast::show(tr("Saved"), QFileInfo(path).fileName(), QStringLiteral("arrow.down.circle.fill"), 1.8);
  }
  return path;
}

QCoro::Task<> nameSmartly(std::shared_ptr<CaptureItem> item, QString folder) {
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
    const QString baseName = item->suggestedBaseName(std::nullopt);
    const QString suffix = item->isVideo() ? QString() : FileNamer::scaleSuffix(item->pixelScale);
    const QString extension = file.suffix();
    if (baseName + suffix + QLatin1Char('.') + extension != file.fileName()) {
      const AtomicFile::Outcome moved = AtomicFile::move(
          *written, [&] { return FileNamer::uniqueURL(folder, baseName, suffix, extension); });
      if (moved) {
        item->savedURL = moved.value();
      } else {
        qWarning().noquote() << "Pictavo smart name:" << QString::fromLocal8Bit(moved.error().message());
      }
    }
  }
  if (item->historyID) addHistoryTitle(item, *title);
}

void resave(const CaptureItem& item) {
  if (item.isVideo() || !item.savedURL || !QFileInfo::exists(*item.savedURL)) return;
  // A file whose name promises no image format keeps its contents.
  const std::optional<ImageFormat> format = imageFormatForExtension(QFileInfo(*item.savedURL).suffix());
  if (!format) return;
  const Result<void, ExportError> written = item.writePicture(*format, *item.savedURL);
  if (!written) qWarning().noquote() << "Pictavo save failed:" << written.error().description();
}

SaveAsUi dialogSaveAsUi() {
  return {&SaveAsDialog::ask, [](const QString& text, QWidget* window) {
            QMessageBox alert(QMessageBox::Warning, AppInfo::name(), text, QMessageBox::Ok, window);
            alert.exec();
          }};
}

SaveAsUi setSaveAsUi(SaveAsUi ui) { return std::exchange(saveAsUi(), std::move(ui)); }

void saveAs(const std::shared_ptr<CaptureItem>& item, QWidget* window) {
  SaveAsProposal proposal{Preferences::shared().saveFolder(), item->suggestedBaseName(std::nullopt),
                          std::nullopt};
  if (item->isVideo()) {
    const QString extension = QFileInfo(*videoFile(*item)).suffix();
    proposal.name += QLatin1Char('.') + (extension.isEmpty() ? QStringLiteral("mp4") : extension);
  } else {
    proposal.name += FileNamer::scaleSuffix(item->pixelScale);
    proposal.format = Preferences::shared().imageFormat();
  }
  // The window may be gone by the time a window-modal dialog is answered.
  const QPointer<QWidget> owner(window);
  saveAsUi().choose(proposal, window, [item, owner](std::optional<SaveAsChoice> choice) {
    if (!choice || choice->path.isEmpty()) return;
    const Result<void, ExportError> written = writeChosen(*item, *choice);
    if (written) {
      item->savedURL = choice->path;
      return;
    }
    const SaveError error{QFileInfo(choice->path).absolutePath(), written.error().description()};
    saveAsUi().alert(error.errorDescription(), owner);
  });
}

void copy(const CaptureItem& item) {
  if (item.isVideo()) {
    // Unlike saving, a GIF of any other kind of item is not offered.
    const bool gif = item.kind == CaptureKind::gif;
    if (const std::optional<QString> file = gif && item.gifURL ? item.gifURL : item.videoURL) {
      auto* data = new QMimeData;
      data->setUrls({QUrl::fromLocalFile(*file)});
      QGuiApplication::clipboard()->setMimeData(data);
      return;
    }
  }
  copy(item.renderedPicture(), item.pixelScale);
}

void copy(const QImage& image, double scale) {
  auto* data = new QMimeData;
  const std::variant<QByteArray, ImageEncoderError> png =
      ImageEncoder::data(image, ImageFormat::png, scale, CaptureItem::quality);
  if (const auto* bytes = std::get_if<QByteArray>(&png)) data->setData(QStringLiteral("image/png"), *bytes);
  const std::variant<QByteArray, ImageEncoderError> tiff = ImageEncoder::tiffData(image, scale);
  if (const auto* bytes = std::get_if<QByteArray>(&tiff)) data->setData(QStringLiteral("image/tiff"), *bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace tovi::Exporter
