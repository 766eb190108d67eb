#include "Tovi/History/HistoryModel.h"

#include "Platform/Async.h"
#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/RecordingResults.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/History/HistoryController.h"
#include "ToviKit/Async/Background.h"
#include "ToviKit/History/HistoryThumbnail.h"
#include "ToviKit/Imaging/PictureBound.h"
#include "ToviKit/Text/Graphemes.h"

#include <qcoro/qcorofuture.h>

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <system_error>
#include <utility>

namespace tovi {

namespace {

constexpr double kToastSeconds = 1.8;
// Long enough to read why nothing opened.
constexpr double kFailureToastSeconds = 5;
// The longest text a toast shows of what was copied, in characters as the user counts them.
constexpr qsizetype kToastTextLength = 140;

std::optional<std::filesystem::file_time_type> modificationTime(const QString& path) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
  if (error) return std::nullopt;
  return time;
}

QCoro::Task<> reloadAfter(QPointer<HistoryModel> model, std::stop_token stop) {
  co_await Async::sleep(HistoryModel::debounce, stop);
  // A stop may come after the clock's wake was already on its way.
  if (model && !stop.stop_requested()) model->reload();
}

QCoro::Task<> deleteAfter(QPointer<HistoryModel> model, std::stop_token stop, std::function<void()> finish) {
  const bool over = co_await Async::sleep(HistoryModel::undoTime, stop);
  if (over && model && !stop.stop_requested()) finish();
}

}  // namespace

HistoryModel::HistoryModel(HistoryController* history, Services services, CaptureActions& actions,
                           RecordingResults& recordings, Notifier& notifier, QObject* parent)
    : QObject(parent),
      history_(history),
      services_(std::move(services)),
      actions_(actions),
      recordings_(recordings),
      notifier_(notifier) {
  if (history_) connect(history_, &HistoryController::changed, this, &HistoryModel::historyChanged);
}

HistoryModel::~HistoryModel() {
  // The deletions below may tell of a change at once: a model going takes no reload.
  if (history_) disconnect(history_, nullptr, this, nullptr);
  if (pending_) pending_->request_stop();
  // The undo goes with the window: what was deleted is deleted now. Whoever listens may be
  // going too.
  blockSignals(true);
  finishDeletions();
}

void HistoryModel::setQuery(const QString& query) {
  if (query != query_) {
    query_ = query;
    emit queryChanged();
  }
  scheduleReload();
}

void HistoryModel::setFilter(HistoryStore::Filter filter) {
  if (filter != filter_) {
    filter_ = filter;
    emit filterChanged();
  }
  reload();
}

void HistoryModel::scheduleReload() {
  if (pending_) pending_->request_stop();
  pending_.emplace();
  reloadAfter(this, pending_->get_token());
}

void HistoryModel::historyChanged() {
  changedSinceReload_ = true;
  scheduleReload();
}

void HistoryModel::reload() {
  HistoryStore* const history = store();
  if (!history) return;
  const bool recheck = std::exchange(changedSinceReload_, false);
  emit searched(query_, filter_);
  fetch(this, history, query_, filter_, recheck);
}

// Both questions are queued at once, so the store answers them in turn even when the
// model is gone before the first answer: nothing then touches it.
QCoro::Task<> HistoryModel::fetch(QPointer<HistoryModel> self, HistoryStore* store, QString query,
                                  HistoryStore::Filter filter, bool recheckThumbnails) {
  auto rowsAnswer = store->items(query, filter, rowLimit);
  auto totalAnswer = store->totalBytes();
  auto rows = co_await rowsAnswer;
  const auto total = co_await totalAnswer;
  if (!self) co_return;
  // A failed search or total shows as an empty history; the window still counts as loaded.
  self->apply(rows ? std::move(rows).value() : std::vector<HistoryItem>(), total ? total.value() : 0,
              recheckThumbnails);
}

void HistoryModel::apply(std::vector<HistoryItem> rows, qint64 total, bool recheckThumbnails) {
  // Rows waiting for their undo time are still in the store, but not in the list.
  std::erase_if(rows, [this](const HistoryItem& row) {
    return std::any_of(deleted_.begin(), deleted_.end(),
                       [&](const HistoryItem& gone) { return gone.id == row.id; });
  });
  // An edit rewrites a thumbnail under the same row: the picture kept may show what the
  // edit hid. The rows may be the same, but the grid must draw the new picture.
  const bool redraw = recheckThumbnails && dropRewrittenThumbnails();
  if (rows != items_ || redraw) {
    items_ = std::move(rows);
    emit itemsChanged();
  }
  if (total != totalBytes_) {
    totalBytes_ = total;
    emit totalBytesChanged();
  }
  if (!loaded_) {
    loaded_ = true;
    emit loadedChanged();
  }
}

bool HistoryModel::dropRewrittenThumbnails() {
  const auto before = thumbnails_.size();
  for (auto it = thumbnails_.begin(); it != thumbnails_.end();) {
    if (modificationTime(it->path) != it->modified)
      it = thumbnails_.erase(it);
    else
      ++it;
  }
  return thumbnails_.size() != before;
}

QImage HistoryModel::thumbnail(const HistoryItem& row) {
  if (const auto kept = thumbnails_.constFind(row.id); kept != thumbnails_.cend()) return kept->image;
  HistoryStore* const history = store();
  if (!history) return {};
  const QString path = history->url(row.thumbnailName);
  // Taken before reading: a file written again while it is read counts as rewritten.
  const std::optional<std::filesystem::file_time_type> modified = modificationTime(path);
  QImage image = modified ? HistoryThumbnail::read(path, HistoryController::thumbnailPixels) : QImage();
  // Nothing is kept for an unreadable file: the next call tries again.
  if (!image.isNull()) thumbnails_.insert(row.id, {image, path, *modified});
  return image;
}

void HistoryModel::deleteItem(const HistoryItem& row) {
  if (std::none_of(deleted_.begin(), deleted_.end(),
                   [&](const HistoryItem& gone) { return gone.id == row.id; })) {
    deleted_.push_back(row);
    emit deletedChanged();
  }
  // Each deletion gives the user the whole undo time again, for all of them.
  if (undoWait_) undoWait_->request_stop();
  undoWait_.emplace();
  deleteAfter(this, undoWait_->get_token(), [this] { finishDeletions(); });
  const auto gone = std::remove_if(items_.begin(), items_.end(),
                                   [&](const HistoryItem& item) { return item.id == row.id; });
  if (gone == items_.end()) return;
  items_.erase(gone, items_.end());
  emit itemsChanged();
}

void HistoryModel::undoDelete() {
  if (undoWait_) undoWait_->request_stop();
  if (deleted_.empty()) return;
  deleted_.clear();
  emit deletedChanged();
  reload();
}

void HistoryModel::finishDeletions() {
  if (undoWait_) undoWait_->request_stop();
  if (deleted_.empty()) return;
  if (store())
    for (const HistoryItem& row : deleted_) history_->deleteItem(row.id);
  deleted_.clear();
  emit deletedChanged();
}

QCoro::Task<> HistoryModel::copy(HistoryItem row) {
  auto reopening = captureItem(std::move(row));
  const Item item = co_await reopening;
  if (!item) co_return;
  if (!actions_.copy(*item)) {
    CaptureClipboard::toastNotCopied(notifier_);
    co_return;
  }
  notifier_.toast(tr("Copied to the clipboard"), std::nullopt, QStringLiteral("doc.on.clipboard.fill"),
                  kToastSeconds);
}

void HistoryModel::copyText(const HistoryItem& row) {
  if (row.text.isEmpty()) {
    notifier_.toast(tr("No text found"), std::nullopt, QStringLiteral("text.magnifyingglass"), kToastSeconds);
    return;
  }
  if (!services_.setClipboardText(row.text)) {
    CaptureClipboard::toastNotCopied(notifier_);
    return;
  }
  notifier_.toast(tr("Text copied"), Graphemes::prefix(row.text, kToastTextLength),
                  QStringLiteral("text.viewfinder"), kToastSeconds);
}

void HistoryModel::reveal(const HistoryItem& row) {
  if (HistoryStore* const history = store()) services_.reveal(history->url(row.fileName));
}

QCoro::Task<> HistoryModel::open(HistoryItem row) {
  auto reopening = captureItem(std::move(row));
  const Item item = co_await reopening;
  if (!item) co_return;
  if (item->isVideo())
    recordings_.open(item);
  else
    actions_.openEditor(item);
}

QCoro::Task<> HistoryModel::saveAs(HistoryItem row, QWidget* window) {
  const QPointer<QWidget> sheetOn(window);
  auto reopening = captureItem(std::move(row));
  const Item item = co_await reopening;
  if (item) actions_.saveAs(item, sheetOn.data(), {});
}

QCoro::Task<> HistoryModel::pin(HistoryItem row) {
  auto reopening = captureItem(std::move(row));
  const Item item = co_await reopening;
  if (item && !item->isVideo()) actions_.pin(item);
}

HistoryStore* HistoryModel::store() const { return history_ ? history_->store() : nullptr; }

QCoro::Task<HistoryModel::Item> HistoryModel::captureItem(HistoryItem row) {
  if (!store()) co_return Item();
  const QPointer<HistoryModel> self(this);
  // A picture over the readers' bound is not decoded at all: said, and nothing opens.
  if (!isVideo(row.kind)) {
    auto measuring = Background::run(
        Background::Pool::shared, [path = store()->url(row.fileName)] { return PictureBound::sizeOf(path); });
    const std::optional<QSize> size = co_await measuring;
    if (!self || !store()) co_return Item();
    if (size && PictureBound::exceeds(*size)) {
      notifier_.toast(tr("Couldn't open the capture"),
                      tr("The picture is %1 × %2 pixels, more than Pictavo can open.")
                          .arg(size->width())
                          .arg(size->height()),
                      QStringLiteral("exclamationmark.triangle.fill"), kFailureToastSeconds);
      co_return Item();
    }
  }
  const QString path = store()->url(row.fileName);
  auto reopening = history_->loadCaptureItem(std::move(row));
  Item item = co_await reopening;
  if (!self) co_return Item();
  if (!item)
    notifier_.toast(tr("Couldn't open the capture"),
                    QFileInfo::exists(path) ? tr("The file is damaged.") : tr("The file is missing."),
                    QStringLiteral("exclamationmark.triangle.fill"), kFailureToastSeconds);
  co_return item;
}

}  // namespace tovi
