/*
 * Turns a capture and its edits into pictures, encoded bytes, file names and temporary export
 * files. A still is written through one chain: exportFile() calls writePicture(), which gets its
 * bytes from encoded() and so from encodedPicture(), and that calls renderedPicture() only when
 * the cached picture does not fit the document. The export folder's name comes from the id alone,
 * so exportFile() and the destructor reach the same folder without storing its path, and
 * removeStaleExports() can recognise folders whose items are gone.
 */
#include "Tovi/Capture/CaptureItem.h"

#include "Tovi/Common/AppInfo.h"
#include "ToviKit/Annotation/AnnotationRenderer.h"
#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Files/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <unistd.h>

#include <cmath>

namespace tovi {

// The finite check comes first because std::max(NaN, 1.0) gives back NaN. So 0.5, NaN and infinity
// all become 1, while 2 stays 2.
CaptureItem::CaptureItem(CaptureKind kind, const QImage& image, double pixelScale,
                         std::optional<QString> appName, QDateTime created)
    : id(QUuid::createUuid()),
      kind(kind),
      created(std::move(created)),
      appName(std::move(appName)),
      original(image),
      pixelScale(std::isfinite(pixelScale) ? std::max(pixelScale, 1.0) : 1.0) {
  // The plain name here is the constructor's argument, which may be below 1; the member holds the
  // corrected scale.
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
  // The null test covers the first call, when encodedDocument_ is still a default document that
  // was never rendered. A change makes a new object, so holders of the earlier picture keep what
  // they had.
  if (!encodedPicture_ || encodedDocument_ != document) {
    encodedPicture_ = std::make_shared<EncodedPicture>(renderedPicture(), pixelScale);
    encodedDocument_ = document;
  }
  return encodedPicture_;
}

Result<QByteArray, ImageEncoderError> CaptureItem::encoded(ImageFormat format) const {
  return encodedPicture()->bytes(format);
}

QString CaptureItem::suggestedBaseName(const SaveSettings& settings, std::optional<qint64> counter) const {
  FileNamer::Context context;
  context.date = created;
  context.appName = appName;
  // Taken from the original, so a crop in the document does not change the size given to the
  // namer.
  context.pixelSize = Size{double(original.width()), double(original.height())};
  context.kindName = isVideo() ? QCoreApplication::translate("CaptureItem", "Recording") : QString();
  context.productName = AppInfo::name();
  // With no argument, a savedCounter of 7 wins over a nextCounter of 12.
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
  // The temporary folder is shared by every user of the machine.
  if (const auto made = PrivateFiles::makeFolder(target.folder); !made) return ExportError{made.error()};
  // Only a GIF URL on an item of another kind is still a video here.
  const QString suffix = isVideo() ? QString() : FileNamer::scaleSuffix(pixelScale);
  const QString path = QDir(target.folder)
                           .filePath(suggestedBaseName(settings, std::nullopt) + suffix + QLatin1Char('.') +
                                     fileExtension(target.format));

  const Result<void, ExportError> written = writePicture(target.format, path, AtomicFile::Access::ownerOnly);
  if (!written) return written.error();
  return path;
}

Result<void, ExportError> CaptureItem::writePicture(ImageFormat format, const QString& path,
                                                    AtomicFile::Access access) const {
  // Encoding comes before the file is touched, so a failure here leaves whatever is at the path as
  // it was.
  const Result<QByteArray, ImageEncoderError> bytes = encoded(format);
  if (!bytes) return ExportError{bytes.error()};
  const Result<void, std::error_code> written = AtomicFile::replace(bytes.value(), path, access);
  if (!written) return ExportError{written.error()};
  return {};
}

namespace {

// Removes an export folder with what it holds: only a folder of this user's own, never
// what a link in its place leads to.
void removeExportFolder(const QFileInfo& folder) {
  // The link test is needed because isDir() and ownerId() look at a link's target. An item never
  // exported has no folder, so isDir() is false and nothing is removed.
  if (folder.isSymLink() || !folder.isDir() || folder.ownerId() != ::getuid()) return;
  QDir(folder.filePath()).removeRecursively();
}

}  // namespace

CaptureItem::~CaptureItem() { removeExportFolder(QFileInfo(exportFolder())); }

void CaptureItem::removeStaleExports(const QString& folder, const QDateTime& now) {
  static const QRegularExpression exportName(
      QStringLiteral("^Pictavo-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
  for (const QFileInfo& entry :
       QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    // A folder exactly 86400 seconds old stays, as does one dated after `now`, for which secsTo()
    // is negative.
    if (exportName.match(entry.fileName()).hasMatch() && entry.lastModified().secsTo(now) > 86400)
      removeExportFolder(entry);
  }
}

QString CaptureItem::exportFolder() const {
  // The upper case has to match the pattern in removeStaleExports(), as toString() gives
  // lower-case digits.
  return QDir(QDir::tempPath())
      .filePath(QStringLiteral("Pictavo-") + id.toString(QUuid::WithoutBraces).toUpper());
}

}  // namespace tovi
