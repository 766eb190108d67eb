#include "Tovi/History/HistoryController.h"

#include "Platform/TemporaryFolder.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/ExportError.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/History/HistoryRebuild.h"
#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Imaging/ImageEncoder.h"
#include "ToviKit/Video/MediaWorker.h"
#include "ToviKit/Video/SyntheticVideo.h"
#include "ToviKit/Video/VideoPoster.h"

#include <qcoro/qcorofuture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <iterator>

namespace tovi {

namespace {

std::optional<QString>& overrideFolder() {
  static std::optional<QString> folder;
  return folder;
}

// Who may read the history's files: what is on the captures is the user's alone.
constexpr AtomicFile::Access kFiled = AtomicFile::Access::ownerOnly;

// The month folder's name, a "/" and the file's name: a name relative to the history.
QString inMonth(const QString& month, const QString& file) { return month + QLatin1Char('/') + file; }

QString thumbnailFile(const QString& id) { return id + QStringLiteral("-thumb.jpg"); }

// The copy of the video a GIF was made from, beside the GIF.
QString twinOf(const QString& path) {
  const QFileInfo file(path);
  return file.dir().filePath(file.completeBaseName() + QStringLiteral(".mp4"));
}

// A still's PNG; gives the bytes written.
Result<qint64, ExportError> writePNG(const std::variant<QByteArray, ImageEncoderError>& bytes,
                                     const QString& path) {
  if (const auto* error = std::get_if<ImageEncoderError>(&bytes)) return ExportError{*error};
  const QByteArray& data = std::get<QByteArray>(bytes);
  if (const auto written = AtomicFile::replace(data, path, kFiled); !written)
    return ExportError{written.error()};
  return qint64(data.size());
}

Result<void, ExportError> writeThumbnail(const QImage& picture, const QString& path) {
  const auto bytes =
      ImageEncoder::thumbnail(HistoryController::thumbnailPart(picture), HistoryController::thumbnailPixels);
  if (const auto* error = std::get_if<ImageEncoderError>(&bytes)) return ExportError{*error};
  if (const auto written = AtomicFile::replace(std::get<QByteArray>(bytes), path, kFiled); !written)
    return ExportError{written.error()};
  return {};
}

// Points `url` at `filed`, its copy in the history, and removes the file it named when
// that lay in the temporary folder.
void follow(std::optional<QString>& url, const QString& filed) {
  if (!url || !TemporaryFolder::holds(*url) || !QFileInfo::exists(filed)) return;
  QFile::remove(*url);
  url = filed;
}

}  // namespace

QImage HistoryController::thumbnailPart(const QImage& picture) {
  if (picture.height() <= picture.width() * tallPage) return picture;
  return picture.copy(0, 0, picture.width(), std::max(1, int(std::lround(picture.width() * pageTop))));
}

// What add() wrote: the main file (relative to the history), its size, and the picture
// the thumbnail was made from.
struct HistoryController::Filed {
  QString fileName;
  qint64 bytes = 0;
  QImage picture;
};

HistoryController::HistoryController(const std::optional<QString>& folder, Services services,
                                     Notifier& notifier, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      notifier_(notifier),
      folder_(folder.value_or(standardFolder())) {
  std::optional<QString> setAside;
  auto opened = HistoryStore::openRenewing(folder_, services_.now(), setAside);
  if (!opened) {
    log(QStringLiteral("no history is kept: ") + opened.error().description());
    return;
  }
  store_ = std::move(opened).value();
  if (setAside) log(QStringLiteral("the damaged database was set aside as ") + *setAside);
  adoptUnlisted(std::move(setAside));
}

QCoro::Task<> HistoryController::adoptUnlisted(std::optional<QString> setAside) {
  const QPointer<HistoryController> self(this);
  // The file system's clock: a file written from now on belongs to a capture being filed.
  const QDateTime started = QDateTime::currentDateTime();
  auto listing = store_->fileNames();
  const auto filed = co_await listing;
  if (!self || !filed) co_return;
  auto scanning =
      MediaWorker::run<std::vector<HistoryItem>>([folder = folder_, names = filed.value(), started] {
        return HistoryRebuild::unlisted(folder, names, started);
      });
  const std::vector<HistoryItem> found = co_await scanning;
  if (!self) co_return;
  std::vector<HistoryItem> adopted;
  for (const HistoryItem& unlisted : found) {
    auto completing = completed(unlisted);
    HistoryItem row = co_await completing;
    if (!self) co_return;
    // A row filed meanwhile under the same id (the capture was being filed) stands.
    auto adding = store_->addIfAbsent(row);
    const auto added = co_await adding;
    if (!self) co_return;
    if (added && added.value()) adopted.push_back(std::move(row));
  }
  if (!adopted.empty()) {
    log(QStringLiteral("filed again %1 captures that no row listed").arg(adopted.size()));
    emit changed();
  }
  if (setAside)
    announce(tr("The history was rebuilt"), tr("Its database was damaged and is kept as %1.").arg(*setAside));
  // Their text is read one picture at a time, as a new capture's is.
  for (const HistoryItem& row : adopted) {
    if (isVideo(row.kind)) continue;
    auto loading = MediaWorker::run<std::variant<QImage, ImageEncoderError>>(
        [path = store_->url(row.fileName)] { return ImageEncoder::load(path); });
    const auto picture = co_await loading;
    if (!self) co_return;
    if (const auto* image = std::get_if<QImage>(&picture)) {
      auto reading = recognize(*image, row.id, nullptr);
      co_await reading;
      if (!self) co_return;
    }
  }
}

QCoro::Task<HistoryItem> HistoryController::completed(HistoryItem row) {
  const QString file = store_->url(row.fileName);
  const QString thumbnail = store_->url(row.thumbnailName);
  if (isVideo(row.kind)) {
    auto inspecting = SyntheticVideo::inspect(file);
    if (const auto facts = co_await inspecting) row.duration = facts->duration;
  }
  if (QFileInfo::exists(thumbnail)) co_return row;
  if (isVideo(row.kind)) {
    // A GIF's picture comes from the video it was made from, when it has one.
    const QString video =
        row.kind == CaptureKind::gif && QFileInfo::exists(twinOf(file)) ? twinOf(file) : file;
    auto posterMaking = VideoPoster::frame(video, 0.2, 1600);
    const std::optional<QImage> poster = co_await posterMaking;
    if (poster) {
      row.pixelWidth = poster->width();
      row.pixelHeight = poster->height();
      if (const auto written = writeThumbnail(*poster, thumbnail); !written)
        log(written.error().description());
    }
    co_return row;
  }
  auto making = MediaWorker::run<std::optional<QString>>([file, thumbnail]() -> std::optional<QString> {
    const auto picture = ImageEncoder::load(file);
    if (const auto* error = std::get_if<ImageEncoderError>(&picture))
      return ExportError{*error}.description();
    if (const auto written = writeThumbnail(std::get<QImage>(picture), thumbnail); !written)
      return written.error().description();
    return std::nullopt;
  });
  if (const std::optional<QString> failed = co_await making) log(*failed);
  co_return row;
}

std::optional<QString> HistoryController::folderOverride() { return overrideFolder(); }

void HistoryController::setFolderOverride(std::optional<QString> folder) {
  overrideFolder() = std::move(folder);
}

QString HistoryController::standardFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/Pictavo/History");
}

QString HistoryController::monthFolder(const QDateTime& date) {
  const QDate local = date.toLocalTime().date();
  return QStringLiteral("%1-%2")
      .arg(local.year(), 4, 10, QLatin1Char('0'))
      .arg(local.month(), 2, 10, QLatin1Char('0'));
}

bool HistoryController::isOn() const { return store_ && services_.preferences->historyDays() >= 0; }

void HistoryController::add(const Item& item) {
  if (!isOn()) return;
  const QString id = item->historyID.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  item->historyID = id;
  const QString month = monthFolder(item->created);
  const auto filed = writeFiles(*item, id, month);
  if (!filed) {
    log(filed.error().description());
    tellNotFiled(filed.error());
    return;
  }
  toldNotFiled_ = false;
  // A recording made in the temporary folder now lives in the history, its bytes there
  // once (a second name of the same file where it can be): the item follows it, and the
  // temporary files go.
  if (item->isVideo()) {
    const QString path = store_->url(filed->fileName);
    if (item->gifURL && item->recordingFile() == item->gifURL) {
      follow(item->gifURL, path);
      if (item->kind == CaptureKind::gif) follow(item->videoURL, twinOf(path));
    } else {
      follow(item->videoURL, path);
    }
  }

  // The captured size: a recording's frames, not its smaller poster.
  const QSize pixels = item->isVideo() && !item->videoSize.isEmpty() ? item->videoSize : item->original.size();
  const HistoryItem row{id,
                        item->created,
                        item->kind,
                        filed->fileName,
                        inMonth(month, thumbnailFile(id)),
                        pixels.width(),
                        pixels.height(),
                        item->pixelScale,
                        item->appName.value_or(QString()),
                        QString(),
                        filed->bytes,
                        item->duration};
  storeRow(row, item->isVideo() ? std::nullopt : std::optional(filed->picture), item);
}

Result<HistoryController::Filed, ExportError> HistoryController::writeFiles(const CaptureItem& item,
                                                                            const QString& id,
                                                                            const QString& month) const {
  if (const auto madeFolder = HistoryStore::makeFolder(store_->url(month)); !madeFolder)
    return ExportError{madeFolder.error()};

  // A recording's document is empty: its picture is the poster frame.
  Filed filed{QString(), 0, item.renderedPicture()};
  if (!item.isVideo()) {
    filed.fileName = inMonth(month, id + QStringLiteral(".png"));
    // The bytes the save wrote: a capture is encoded once.
    const auto written = writePNG(item.encoded(ImageFormat::png), store_->url(filed.fileName));
    if (!written) return written.error();
    filed.bytes = written.value();
  } else {
    const QString source = *item.recordingFile();
    filed.fileName = inMonth(month, id + QLatin1Char('.') + QFileInfo(source).suffix());
    const QString path = store_->url(filed.fileName);
    // A recording's files are never written again once made: the history shares their
    // bytes where it can.
    if (const auto linked = AtomicFile::replaceWithLink(source, path, kFiled); !linked)
      return ExportError{linked.error()};
    // The GIF keeps the video it was made from; the GIF is filed without it all the same.
    if (item.kind == CaptureKind::gif && item.videoURL) {
      if (const auto twin = AtomicFile::replaceWithLink(*item.videoURL, twinOf(path), kFiled); !twin)
        log(QStringLiteral("no source video beside the GIF: ") + ExportError{twin.error()}.description());
    }
    filed.bytes = std::max<qint64>(QFileInfo(path).size(), 0);
  }
  const auto thumbnail = writeThumbnail(filed.picture, store_->url(inMonth(month, thumbnailFile(id))));
  if (!thumbnail) return thumbnail.error();
  return filed;
}

QCoro::Task<> HistoryController::storeRow(HistoryItem row, std::optional<QImage> still, Item item) {
  const QPointer<HistoryController> self(this);
  co_await store_->add(row);
  if (!self) co_return;
  emit changed();
  if (still) co_await recognize(std::move(*still), row.id, std::move(item));
}

void HistoryController::update(const Item& item) {
  if (!isOn() || !item->historyID || item->isVideo()) return;
  rewrite(item->renderedPicture(), item);
}

QCoro::Task<> HistoryController::rewrite(QImage picture, Item item) {
  const QPointer<HistoryController> self(this);
  const QString id = *item->historyID;
  const auto found = co_await store_->item(id);
  if (!self || !found || !found.value()) co_return;
  const HistoryItem& row = *found.value();
  // Each file is written on its own: a thumbnail still follows a picture that failed.
  if (const auto written =
          writePNG(ImageEncoder::data(picture, ImageFormat::png, item->pixelScale, CaptureItem::quality),
                   store_->url(row.fileName));
      !written)
    log(written.error().description());
  if (const auto thumbnail = writeThumbnail(picture, store_->url(row.thumbnailName)); !thumbnail)
    log(thumbnail.error().description());
  emit changed();
  co_await recognize(std::move(picture), id, std::move(item));
}

void HistoryController::replaceVideo(const Item& item) {
  if (!isOn() || !item->historyID) return;
  replaceFiled(item);
}

QCoro::Task<> HistoryController::replaceFiled(Item item) {
  const QPointer<HistoryController> self(this);
  const auto found = co_await store_->item(*item->historyID);
  if (!self || !found || !found.value()) co_return;
  HistoryItem row = *found.value();
  const QString destination = store_->url(row.fileName);
  const bool gif = row.kind == CaptureKind::gif;
  // The filed video is replaced only by a whole copy: until then it stays, and so does its
  // row when the copy fails.
  const std::optional<QString>& source = gif ? item->gifURL : item->videoURL;
  if (source && QFileInfo::exists(*source)) {
    if (const auto copied = AtomicFile::replaceWithLink(*source, destination, kFiled); !copied) {
      log(QStringLiteral("the trimmed video was not filed: ") + ExportError{copied.error()}.description());
      co_return;
    }
  }
  if (gif && item->videoURL) {
    if (const auto twin = AtomicFile::replaceWithLink(*item->videoURL, twinOf(destination), kFiled); !twin)
      log(QStringLiteral("no source video beside the GIF: ") + ExportError{twin.error()}.description());
  }
  row.duration = item->duration;
  if (const QFileInfo file(destination); file.exists()) row.bytes = file.size();
  co_await store_->add(row);
  if (self) emit changed();
}

void HistoryController::addTitle(const Item& item, const QString& title) {
  if (!store_ || !item->historyID) return;
  notifyAfter(QFuture<void>(store_->appendText(title, *item->historyID)));
}

void HistoryController::deleteItem(const QString& id) {
  if (store_) notifyAfter(QFuture<void>(store_->deleteItem(id)));
}

void HistoryController::deleteAll() {
  if (store_) notifyAfter(QFuture<void>(store_->deleteAll()));
}

void HistoryController::purge() {
  if (!store_) return;
  // A row whose file was deleted outside the application lists nothing.
  store_->dropMissing();
  const qint64 days = services_.preferences->historyDays();
  if (days > 0)
    notifyAfter(QFuture<void>(store_->purge(int(std::min<qint64>(days, INT_MAX)), services_.now())));
  else if (days < 0)
    notifyAfter(QFuture<void>(store_->deleteAll()));
  else
    // Kept forever: nothing to delete, and the change is said all the same, after the call.
    QMetaObject::invokeMethod(this, &HistoryController::changed, Qt::QueuedConnection);
}

QCoro::Task<> HistoryController::notifyAfter(QFuture<void> step) {
  const QPointer<HistoryController> self(this);
  co_await step;
  if (self) emit changed();
}

QCoro::Task<> HistoryController::recognize(QImage picture, QString id, Item item) {
  const quint64 reading = ++nextReading_;
  readings_.insert(id, reading);
  const QPointer<HistoryController> self(this);
  const QString recognised = co_await services_.recognize(std::move(picture));
  if (!self || readings_.value(id) != reading) co_return;
  readings_.remove(id);
  // Only the capture's smart title stays in front of the new text, as addTitle() put it
  // there. Any other first line is text read before, which an edit (a redaction) may have
  // hidden since.
  const QString text =
      item && item->smartTitle ? HistoryStore::withTitle(recognised, *item->smartTitle) : recognised;
  co_await store_->setText(text, id);
  if (self) emit changed();
}

QCoro::Task<> HistoryController::settled() {
  // The store runs its work in the order it came: a count asked now ends after the rest.
  if (store_) co_await store_->count();
}

std::optional<QString> HistoryController::picturePath(const HistoryItem& row) const {
  if (!store_) return std::nullopt;
  const QString file = store_->url(row.fileName);
  // A video's picture is its thumbnail, and a video whose file is gone reopens as nothing
  // as a still does.
  if (!isVideo(row.kind)) return file;
  if (!QFileInfo::exists(file)) return std::nullopt;
  return store_->url(row.thumbnailName);
}

HistoryController::Item HistoryController::itemFrom(const HistoryItem& row, const QImage& picture) const {
  const QString file = store_->url(row.fileName);
  const bool video = isVideo(row.kind);
  auto item =
      std::make_shared<CaptureItem>(row.kind, picture, video ? 1 : row.pixelScale, row.appName, row.created);
  if (row.kind == CaptureKind::gif) {
    item->gifURL = file;
    if (QFileInfo::exists(twinOf(file))) item->videoURL = twinOf(file);
  } else if (video) {
    item->videoURL = file;
  }
  if (video) item->duration = row.duration;
  item->historyID = row.id;
  return item;
}

HistoryController::Item HistoryController::captureItem(const HistoryItem& row) const {
  const std::optional<QString> picture = picturePath(row);
  if (!picture) return nullptr;
  const auto image = ImageEncoder::load(*picture);
  if (std::holds_alternative<ImageEncoderError>(image)) return nullptr;
  return itemFrom(row, std::get<QImage>(image));
}

QCoro::Task<HistoryController::Item> HistoryController::loadCaptureItem(HistoryItem row) {
  const std::optional<QString> picture = picturePath(row);
  if (!picture) co_return Item();
  const QPointer<HistoryController> self(this);
  auto loading = MediaWorker::run<std::variant<QImage, ImageEncoderError>>(
      [path = *picture] { return ImageEncoder::load(path); });
  const auto image = co_await loading;
  if (!self || !store_ || std::holds_alternative<ImageEncoderError>(image)) co_return Item();
  co_return itemFrom(row, std::get<QImage>(image));
}

void HistoryController::tellNotFiled(const ExportError& error) {
  const auto* cause = std::get_if<std::error_code>(&error.cause);
  if (toldNotFiled_ || !cause) return;
  // What the user can mend: room on the disk, or a folder that can be written.
  static const std::errc mendable[] = {std::errc::no_space_on_device, std::errc::file_too_large,
                                       std::errc::read_only_file_system, std::errc::permission_denied,
                                       std::errc::operation_not_permitted};
  const bool quota = *cause == std::error_code(EDQUOT, std::generic_category());
  if (!quota &&
      std::none_of(std::begin(mendable), std::end(mendable), [&](std::errc kind) { return *cause == kind; }))
    return;
  toldNotFiled_ = true;
  announce(tr("Captures are not kept in the history"),
           tr("%1: %2.").arg(QDir::toNativeSeparators(folder_), error.description()));
}

void HistoryController::announce(const QString& title, const QString& detail) {
  notifier_.toast(title, detail, QStringLiteral("exclamationmark.triangle.fill"), 7);
}

void HistoryController::log(const QString& reason) const {
  services_.log(QStringLiteral("Pictavo history: ") + reason);
}

}  // namespace tovi
