#include "Tovi/Capture/CaptureItem.h"

#include "Tovi/Common/AppInfo.h"
#include "ToviKit/Annotation/AnnotationRenderer.h"
#include "ToviKit/Files/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>

namespace tovi {

namespace {

// The temporary folder is shared by every user of the machine: the item's folder is made
// readable by its owner alone, and a folder of that name made by anyone else, or open to
// others, is refused.
std::optional<std::error_code> makePrivateFolder(const QString& path) {
  std::error_code error;
  std::filesystem::create_directories(QFile::encodeName(QFileInfo(path).absolutePath()).toStdString(), error);
  if (error) return error;
  const QByteArray name = QFile::encodeName(path);
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
    return std::error_code(errno, std::generic_category());
  struct stat info;
  if (::lstat(name.constData(), &info) != 0) return std::error_code(errno, std::generic_category());
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    return std::make_error_code(std::errc::permission_denied);
  }
  return std::nullopt;
}

}  // namespace

CaptureItem::CaptureItem(CaptureKind kind, const QImage& image, double pixelScale,
                         std::optional<QString> appName, QDateTime created)
    : id(QUuid::createUuid()),
      kind(kind),
      created(std::move(created)),
      appName(std::move(appName)),
      original(image),
      pixelScale(std::isfinite(pixelScale) ? std::max(pixelScale, 1.0) : 1.0) {
  document.pixelScale = this->pixelScale;
}

QString CaptureItem::withWhyCutShort(const QString& detail) const {
  return cutShort ? detail + QLatin1Char('\n') + *cutShort : detail;
}

bool CaptureItem::isVideo() const { return videoURL || gifURL; }

std::optional<QString> CaptureItem::recordingFile() const {
  const bool gif = kind == CaptureKind::gif;
  const std::optional<QString>& first = gif ? gifURL : videoURL;
  return first ? first : gif ? videoURL : gifURL;
}

QImage CaptureItem::renderedPicture() const {
  if (document.isEmpty()) return original;
  AnnotationRenderer renderer(original, pixelScale);
  return renderer.final(document).value_or(original);
}

std::shared_ptr<EncodedPicture> CaptureItem::encodedPicture() const {
  if (!encodedPicture_ || encodedDocument_ != document) {
    encodedPicture_ = std::make_shared<EncodedPicture>(renderedPicture(), pixelScale);
    encodedDocument_ = document;
  }
  return encodedPicture_;
}

std::variant<QByteArray, ImageEncoderError> CaptureItem::encoded(ImageFormat format) const {
  return encodedPicture()->bytes(format);
}

QString CaptureItem::suggestedBaseName(const SaveSettings& settings, std::optional<qint64> counter) const {
  FileNamer::Context context;
  context.date = created;
  context.appName = appName;
  context.pixelSize = Size{double(original.width()), double(original.height())};
  context.kindName = isVideo() ? QCoreApplication::translate("CaptureItem", "Recording") : QString();
  context.productName = AppInfo::name();
  context.counter = counter ? counter : savedCounter ? savedCounter : settings.nextCounter;
  context.smartTitle = smartTitle;
  return settings.fileNamer.baseName(context, QTimeZone::systemTimeZone());
}

Result<QString, ExportError> CaptureItem::exportFile(const SaveSettings& settings,
                                                     std::optional<ImageFormat> format) const {
  if (gifURL && kind == CaptureKind::gif) return *gifURL;
  if (videoURL) return *videoURL;

  // In the format a save would pick, but into the item's own folder.
  const SaveSettings::Target target = settings.target(exportFolder(), format);
  if (const std::optional<std::error_code> error = makePrivateFolder(target.folder))
    return ExportError{*error};
  // Only a GIF URL on an item of another kind is still a video here.
  const QString suffix = isVideo() ? QString() : FileNamer::scaleSuffix(pixelScale);
  const QString path = QDir(target.folder)
                           .filePath(suggestedBaseName(settings, std::nullopt) + suffix + QLatin1Char('.') +
                                     fileExtension(target.format));

  const Result<void, ExportError> written = writePicture(target.format, path);
  if (!written) return written.error();
  return path;
}

Result<void, ExportError> CaptureItem::writePicture(ImageFormat format, const QString& path) const {
  const std::variant<QByteArray, ImageEncoderError> bytes = encoded(format);
  if (const auto* error = std::get_if<ImageEncoderError>(&bytes)) return ExportError{*error};
  const Result<void, std::error_code> written = AtomicFile::replace(std::get<QByteArray>(bytes), path);
  if (!written) return ExportError{written.error()};
  return {};
}

QString CaptureItem::exportFolder() const {
  return QDir(QDir::tempPath())
      .filePath(QStringLiteral("Pictavo-") + id.toString(QUuid::WithoutBraces).toUpper());
}

}  // namespace tovi
