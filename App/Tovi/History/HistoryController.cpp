#include "Tovi/History/HistoryController.h"

#include "Platform/TemporaryFolder.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/ExportError.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/History/HistoryRebuild.h"
#include "ToviKit/Async/Background.h"
#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Imaging/EncodedPicture.h"
#include "ToviKit/Imaging/ImageEncoder.h"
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
Result<qint64, ExportError> writePNG(const Result<QByteArray, ImageEncoderError>& bytes,
                                     const QString& path) {
  if (!bytes) return ExportError{bytes.error()};
  const QByteArray& data = bytes.value();
  if (const auto written = AtomicFile::replace(data, path, kFiled); !written)
    return ExportError{written.error()};
  return qint64(data.size());
}

// The picture in a file, loaded when asked for; null when it cannot be read.
HistoryController::PictureSource fromFile(const QString& path) {
  return [path] {
    auto loaded = ImageEncoder::load(path);
    return loaded ? std::move(loaded).value() : QImage();
  };
}

Result<void, ExportError> writeThumbnail(const QImage& picture, const QString& path) {
  const auto bytes =
      ImageEncoder::thumbnail(HistoryController::thumbnailPart(picture), HistoryController::thumbnailPixels);
  if (!bytes) return ExportError{bytes.error()};
  if (const auto written = AtomicFile::replace(bytes.value(), path, kFiled); !written)
    return ExportError{written.error()};
  return {};
}

// Points `url` at `filed`, the history's copy of `source`, and removes the file it named
// when that lay in the temporary folder. A url that names another file since (a trim made
// while the capture was filed) stays.
void follow(std::optional<QString>& url, const QString& source, const QString& filed) {
  if (url != source || !TemporaryFolder::holds(*url) || !QFileInfo::exists(filed)) return;
  QFile::remove(*url);
  url = filed;
}

// What replacing a filed video did: whether its file was replaced (or kept, without a
// trimmed one), the filed file's size, and what went wrong.
struct Replaced {
  bool copied = true;
  std::optional<qint64> bytes;
  QStringList failures;
};

}  // namespace

QImage HistoryController::thumbnailPart(const QImage& picture) {
  if (picture.height() <= picture.width() * tallPage) return picture;
  return picture.copy(0, 0, picture.width(), std::max(1, int(std::lround(picture.width() * pageTop))));
}

// What filing a capture writes, taken from the item on the GUI thread: the worker reads
// nothing of the item, which the GUI thread may change meanwhile.
struct HistoryController::Filing {
  // The month folder, the main file and the thumbnail.
  QString month;
  QString path;
  QString thumbnail;
  // A still's PNG when a save made it already, else its picture to encode at `scale`. The
  // picture makes the thumbnail too; without one, the PNG is decoded for it.
  std::optional<QByteArray> png;
  QImage picture;
  double scale = 1;
  // A recording's file, and the video a GIF was made from.
  std::optional<QString> source;
  std::optional<QString> twin;
};

// What filing wrote: the main file's size, and what went wrong without stopping it.
struct HistoryController::Filed {
  qint64 bytes = 0;
  QStringList failures;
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
      Background::run(Background::Pool::shared, [folder = folder_, names = filed.value(), started] {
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
    auto reading = recognize(fromFile(store_->url(row.fileName)), row.id, nullptr);
    co_await reading;
    if (!self) co_return;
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
  auto making = Background::run(Background::Pool::shared, [file, thumbnail]() -> std::optional<QString> {
    const auto picture = ImageEncoder::load(file);
    if (!picture) return ExportError{picture.error()}.description();
    if (const auto written = writeThumbnail(picture.value(), thumbnail); !written)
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

bool HistoryController::isOn() const { return store_ && services_.historyDays() >= 0; }

HistoryController::Turn HistoryController::takeTurn() {
  // Whatever way the operation ends, the next one goes on.
  std::shared_ptr<QPromise<void>> done(new QPromise<void>, [](QPromise<void>* promise) {
    promise->finish();
    delete promise;
  });
  done->start();
  return Turn{std::exchange(queued_, done->future()), std::move(done)};
}

QCoro::Task<> HistoryController::add(Item item) {
  if (!isOn()) co_return;
  const QString id = item->historyID.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  item->historyID = id;
  const QString month = monthFolder(item->created);
  const Filing filing = filingOf(*item, id, month);
  // The captured size: a recording's frames, not its smaller poster.
  const QSize pixels =
      item->isVideo() && !item->videoSize.isEmpty() ? item->videoSize : item->original.size();
  HistoryItem row{id,
                  item->created,
                  item->kind,
                  inMonth(month, QFileInfo(filing.path).fileName()),
                  inMonth(month, thumbnailFile(id)),
                  pixels.width(),
                  pixels.height(),
                  item->pixelScale,
                  item->appName.value_or(QString()),
                  QString(),
                  0,
                  item->duration};

  const QPointer<HistoryController> self(this);
  const Turn turn = takeTurn();
  if (!turn.before.isFinished()) co_await turn.before;
  if (!self) co_return;
  auto writing = Background::run(Background::Pool::shared, [filing] { return writeFiles(filing); });
  const Result<Filed, ExportError> filed = co_await writing;
  if (!self) co_return;
  if (!filed) {
    log(filed.error().description());
    tellNotFiled(filed.error());
    co_return;
  }
  for (const QString& failure : filed->failures) log(failure);
  toldNotFiled_ = false;
  // A recording made in the temporary folder now lives in the history, its bytes there
  // once (a second name of the same file where it can): the item follows it, and the
  // temporary files go.
  if (filing.source) {
    if (filing.source == item->gifURL) {
      follow(item->gifURL, *filing.source, filing.path);
      if (filing.twin) follow(item->videoURL, *filing.twin, twinOf(filing.path));
    } else {
      follow(item->videoURL, *filing.source, filing.path);
    }
  }
  row.bytes = filed->bytes;
  storeRow(std::move(row), !filing.source, item);
}

HistoryController::Filing HistoryController::filingOf(const CaptureItem& item, const QString& id,
                                                      const QString& month) const {
  Filing filing;
  filing.month = store_->url(month);
  filing.thumbnail = store_->url(inMonth(month, thumbnailFile(id)));
  if (!item.isVideo()) {
    filing.path = store_->url(inMonth(month, id + QStringLiteral(".png")));
    // The bytes a save wrote, when it did: a capture is encoded once. Else its pixels,
    // which the picture holds until a PNG of it is made.
    const std::shared_ptr<EncodedPicture> encoded = item.encodedPicture();
    filing.png = encoded->made(ImageFormat::png);
    // The thumbnail's pixels: the capture's own while nothing is drawn on it, so that the
    // PNG is not decoded for them.
    if (item.document.isEmpty())
      filing.picture = item.original;
    else if (!filing.png)
      filing.picture = encoded->picture();
    filing.scale = encoded->scale();
    return filing;
  }
  filing.source = item.recordingFile();
  filing.path = store_->url(inMonth(month, id + QLatin1Char('.') + QFileInfo(*filing.source).suffix()));
  // The GIF keeps the video it was made from.
  if (item.kind == CaptureKind::gif && item.videoURL && item.videoURL != filing.source)
    filing.twin = item.videoURL;
  // A recording's document is empty: its picture is the poster frame.
  filing.picture = item.renderedPicture();
  return filing;
}

Result<HistoryController::Filed, ExportError> HistoryController::writeFiles(const Filing& filing) {
  if (const auto madeFolder = HistoryStore::makeFolder(filing.month); !madeFolder)
    return ExportError{madeFolder.error()};

  Filed filed;
  QImage picture = filing.picture;
  if (!filing.source) {
    const auto bytes = filing.png ? Result<QByteArray, ImageEncoderError>(*filing.png)
                                  : ImageEncoder::data(filing.picture, ImageFormat::png, filing.scale,
                                                       EncodedPicture::quality);
    const auto written = writePNG(bytes, filing.path);
    if (!written) return written.error();
    filed.bytes = written.value();
    // The thumbnail's pixels, from the PNG when the picture let them go for it.
    if (picture.isNull()) {
      auto decoded = ImageEncoder::decode(bytes.value());
      if (!decoded) return ExportError{decoded.error()};
      picture = std::move(decoded).value();
    }
  } else {
    // A recording's files are never written again once made: the history shares their
    // bytes where it can.
    if (const auto linked = AtomicFile::replaceWithLink(*filing.source, filing.path, kFiled); !linked)
      return ExportError{linked.error()};
    // The GIF is filed without the video it was made from all the same.
    if (filing.twin) {
      if (const auto twin = AtomicFile::replaceWithLink(*filing.twin, twinOf(filing.path), kFiled); !twin)
        filed.failures << QStringLiteral("no source video beside the GIF: ") +
                              ExportError{twin.error()}.description();
    }
    filed.bytes = std::max<qint64>(QFileInfo(filing.path).size(), 0);
  }
  const auto thumbnail = writeThumbnail(picture, filing.thumbnail);
  if (!thumbnail) return thumbnail.error();
  return filed;
}

QCoro::Task<> HistoryController::storeRow(HistoryItem row, bool still, Item item) {
  const QPointer<HistoryController> self(this);
  co_await store_->add(row);
  if (!self) co_return;
  emit changed();
  // Read from the file when its reading starts: captures taken faster than their text is
  // read wait without their pixels.
  if (!still) co_return;
  auto reading = recognize(fromFile(store_->url(row.fileName)), row.id, std::move(item));
  co_await reading;
}

void HistoryController::update(const Item& item) {
  if (!isOn() || !item->historyID || item->isVideo()) return;
  rewrite(item->renderedPicture(), item);
}

QCoro::Task<> HistoryController::rewrite(QImage picture, Item item) {
  const QPointer<HistoryController> self(this);
  const QString id = *item->historyID;
  const double scale = item->pixelScale;
  const Turn turn = takeTurn();
  if (!turn.before.isFinished()) co_await turn.before;
  if (!self) co_return;
  auto reading = store_->item(id);
  const auto found = co_await reading;
  if (!self || !found || !found.value()) co_return;
  const HistoryItem& row = *found.value();
  auto writing = Background::run(
      Background::Pool::shared,
      [picture, scale, file = store_->url(row.fileName), thumbnail = store_->url(row.thumbnailName)] {
        QStringList failures;
        // Each file is written on its own: a thumbnail still follows a picture that failed.
        if (const auto written =
                writePNG(ImageEncoder::data(picture, ImageFormat::png, scale, CaptureItem::quality), file);
            !written)
          failures << written.error().description();
        if (const auto written = writeThumbnail(picture, thumbnail); !written)
          failures << written.error().description();
        return failures;
      });
  const QStringList failures = co_await writing;
  if (!self) co_return;
  for (const QString& failure : failures) log(failure);
  turn.done->finish();
  emit changed();
  auto readingAgain = recognize([picture] { return picture; }, id, std::move(item));
  co_await readingAgain;
}

void HistoryController::replaceVideo(const Item& item) {
  if (!isOn() || !item->historyID) return;
  replaceFiled(item);
}

QCoro::Task<> HistoryController::replaceFiled(Item item) {
  const QPointer<HistoryController> self(this);
  const QString id = *item->historyID;
  const Turn turn = takeTurn();
  if (!turn.before.isFinished()) co_await turn.before;
  if (!self) co_return;
  auto reading = store_->item(id);
  const auto found = co_await reading;
  if (!self || !found || !found.value()) co_return;
  HistoryItem row = *found.value();
  const QString destination = store_->url(row.fileName);
  const bool gif = row.kind == CaptureKind::gif;
  const std::optional<QString> source = gif ? item->gifURL : item->videoURL;
  const std::optional<QString> twin = gif ? item->videoURL : std::nullopt;
  auto copying = Background::run(Background::Pool::shared, [source, twin, destination] {
    Replaced replaced;
    // The filed video is replaced only by a whole copy: until then it stays, and so does
    // its row when the copy fails.
    if (source && QFileInfo::exists(*source)) {
      if (const auto copied = AtomicFile::replaceWithLink(*source, destination, kFiled); !copied) {
        replaced.failures << QStringLiteral("the trimmed video was not filed: ") +
                                 ExportError{copied.error()}.description();
        replaced.copied = false;
        return replaced;
      }
    }
    if (twin) {
      if (const auto copied = AtomicFile::replaceWithLink(*twin, twinOf(destination), kFiled); !copied)
        replaced.failures << QStringLiteral("no source video beside the GIF: ") +
                                 ExportError{copied.error()}.description();
    }
    if (const QFileInfo file(destination); file.exists()) replaced.bytes = file.size();
    return replaced;
  });
  const Replaced replaced = co_await copying;
  if (!self) co_return;
  for (const QString& failure : replaced.failures) log(failure);
  if (!replaced.copied) co_return;
  row.duration = item->duration;
  if (replaced.bytes) row.bytes = *replaced.bytes;
  auto storing = store_->add(row);
  turn.done->finish();
  co_await storing;
  if (self) emit changed();
}

void HistoryController::addTitle(const Item& item, const QString& title) {
  if (!store_ || !item->historyID) return;
  if (readings_.contains(*item->historyID)) readingTitles_.insert(*item->historyID, title);
  inTurn([this, title, id = *item->historyID] { return QFuture<void>(store_->appendText(title, id)); });
}

void HistoryController::deleteItem(const QString& id) {
  if (store_) inTurn([this, id] { return QFuture<void>(store_->deleteItem(id)); });
}

void HistoryController::deleteAll() {
  if (store_) inTurn([this] { return QFuture<void>(store_->deleteAll()); });
}

void HistoryController::purge() {
  if (!store_) return;
  const qint64 days = services_.historyDays();
  inTurn([this, days] {
    // A row whose file was deleted outside the application lists nothing.
    QFuture<void> dropping(store_->dropMissing());
    if (days > 0) return QFuture<void>(store_->purge(int(std::min<qint64>(days, INT_MAX)), services_.now()));
    if (days < 0) return QFuture<void>(store_->deleteAll());
    // Kept forever: nothing to delete, and the change is said all the same, after the call.
    return dropping;
  });
}

QCoro::Task<> HistoryController::inTurn(std::function<QFuture<void>()> step) {
  const QPointer<HistoryController> self(this);
  const Turn turn = takeTurn();
  if (!turn.before.isFinished()) co_await turn.before;
  if (!self) co_return;
  const QFuture<void> stepping = step();
  turn.done->finish();
  co_await stepping;
  if (self) emit changed();
}

QCoro::Task<> HistoryController::recognize(PictureSource picture, QString id, Item item) {
  const quint64 reading = ++nextReading_;
  readings_.insert(id, reading);
  if (item && item->smartTitle) readingTitles_.insert(id, *item->smartTitle);
  const std::weak_ptr<CaptureItem> capture = std::exchange(item, nullptr);
  const QPointer<HistoryController> self(this);
  const QString recognised = co_await services_.recognize(std::move(picture));
  if (!self || readings_.value(id) != reading) co_return;
  readings_.remove(id);
  // Only the capture's smart title stays in front of the new text, as addTitle() put it
  // there. Any other first line is text read before, which an edit (a redaction) may have
  // hidden since.
  const std::optional<QString> kept =
      readingTitles_.contains(id) ? std::optional(readingTitles_.take(id)) : std::nullopt;
  const Item alive = capture.lock();
  const std::optional<QString> title = alive ? alive->smartTitle : kept;
  const QString text = title ? HistoryStore::withTitle(recognised, *title) : recognised;
  co_await store_->setText(text, id);
  if (self) emit changed();
}

QCoro::Task<> HistoryController::settled() {
  const QPointer<HistoryController> self(this);
  const QFuture<void> queued = queued_;
  if (!queued.isFinished()) co_await queued;
  // The store runs its work in the order it came: a count asked now ends after the rest.
  if (self && store_) co_await store_->count();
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
  if (!image) return nullptr;
  return itemFrom(row, image.value());
}

QCoro::Task<HistoryController::Item> HistoryController::loadCaptureItem(HistoryItem row) {
  const std::optional<QString> picture = picturePath(row);
  if (!picture) co_return Item();
  const QPointer<HistoryController> self(this);
  auto loading =
      Background::run(Background::Pool::shared, [path = *picture] { return ImageEncoder::load(path); });
  const auto image = co_await loading;
  if (!self || !store_ || !image) co_return Item();
  co_return itemFrom(row, image.value());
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
