#include "Tovi/Capture/CaptureDelivery.h"

#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/DeliverySettings.h"
#include "Tovi/Capture/HistorySink.h"
#include "Tovi/Capture/ThumbnailSink.h"
#include "Tovi/Common/Notifier.h"

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>

#include <utility>

namespace tovi {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("CaptureDelivery", text); }

// The text as a sentence of its own: a reason from the system ("Not a directory") gets
// its full stop, so the advice after it does not run on from it.
QString sentence(const QString& text) {
  static const QString endings = QStringLiteral(".!?\u2026");
  if (text.isEmpty() || endings.contains(text.back())) return text;
  return text + QLatin1Char('.');
}

}  // namespace

class CaptureDelivery::Running {
 public:
  explicit Running(CaptureDelivery& delivery) : delivery_(delivery), life_(delivery.life_) {
    if (delivery_.running_++ == 0) {
      delivery_.idle_ = std::make_shared<QPromise<void>>();
      delivery_.idle_->start();
    }
  }
  ~Running() {
    if (life_.expired()) return;
    if (--delivery_.running_ == 0) std::exchange(delivery_.idle_, nullptr)->finish();
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  // Whether the delivery went while the task waited: it ends there.
  bool deliveryGone() const { return life_.expired(); }

 private:
  CaptureDelivery& delivery_;
  // The delivery may go while a task that counts as running waits.
  std::weak_ptr<bool> life_;
};

CaptureDelivery::CaptureDelivery(Services services, CaptureActions& actions, HistorySink& history,
                                 ThumbnailSink& thumbnails, Notifier& notifier)
    : services_(std::move(services)),
      actions_(actions),
      history_(history),
      thumbnails_(thumbnails),
      notifier_(notifier),
      settings_(*services_.settings) {}

void CaptureDelivery::deliver(const Item& item, bool playSound, bool clipboardOnly) {
  if (playSound && settings_.playSound()) services_.playShutter();
  if (clipboardOnly)
    clipboardOnlyTask(item);
  else
    normalTask(item);
}

QCoro::Task<> CaptureDelivery::settled() {
  while (idle_) {
    const QFuture<void> idle = idle_->future();
    co_await idle;
  }
}

QCoro::Task<> CaptureDelivery::clipboardOnlyTask(Item item) {
  const Running running(*this);
  co_await redactIfAsked(item);
  if (running.deliveryGone()) co_return;
  const bool copied = actions_.copy(*item);
  fileInHistory(item, copied);
  if (copied)
    toastCopied(*item);
  else
    CaptureClipboard::toastNotCopied(notifier_);
}

QCoro::Task<> CaptureDelivery::normalTask(Item item) {
  const Running running(*this);
  co_await redactIfAsked(item);
  if (running.deliveryGone()) co_return;
  // A copy that did not take is said at once; a save's failure, later, replaces it.
  const bool copied = settings_.afterCopy() && actions_.copy(*item);
  if (settings_.afterCopy() && !copied) CaptureClipboard::toastNotCopied(notifier_);
  // Whether a message of the delivery's own says what became of the capture.
  bool told = settings_.afterCopy() && !copied;
  if (settings_.afterSave()) {
    const bool announce = !settings_.afterQuickAccess();
    const auto saved = co_await actions_.saveOffThread(item, announce);
    if (running.deliveryGone()) co_return;
    told = told || announce;
    if (!saved) {
      const Exporter::SaveError& error = saved.error();
      notifier_.toast(tr("The capture was not saved"),
                      item->withWhyCutShort(sentence(error.errorDescription()) + QLatin1Char(' ') +
                                            tr("Choose another folder in Settings › Saving.")),
                      QStringLiteral("exclamationmark.triangle.fill"), 7);
      told = true;
      services_.log(QStringLiteral("Pictavo save failed: SaveError(folder: \"%1\", reason: \"%2\")")
                        .arg(error.folder, error.reason));
    }
  }
  fileInHistory(item, copied);
  if (settings_.afterEditor() && !item->isVideo())
    actions_.openEditor(item);
  else if (settings_.afterQuickAccess())
    thumbnails_.showThumbnail(item);
  else if (copied && !settings_.afterSave()) {
    toastCopied(*item);
    told = true;
  }
  // A recording cut short is delivered as far as it got; with no message of the
  // delivery's own, one says why it is short.
  if (item->cutShort && !told)
    notifier_.toast(tr("The recording stopped early"), *item->cutShort, QStringLiteral("video.fill"), 3);
}

QCoro::Task<> CaptureDelivery::fileInHistory(Item item, bool copied) {
  const std::optional<QString> file = item->recordingFile();
  const std::weak_ptr<bool> life = life_;
  co_await history_.add(item);
  if (life.expired()) co_return;
  // Filed, a recording leaves the temporary folder: the clipboard names it where it stays,
  // unless something else was copied meanwhile.
  if (copied && file && item->recordingFile() != file && services_.clipboardHolds(*file))
    actions_.copy(*item);
}

QCoro::Task<> CaptureDelivery::redactIfAsked(const Item& item) {
  if (settings_.autoRedact() && !item->isVideo()) co_await services_.redact(item);
}

void CaptureDelivery::toastCopied(const CaptureItem& item) {
  notifier_.toast(tr("Copied to the clipboard"), item.cutShort, QStringLiteral("doc.on.clipboard.fill"), 1.8);
}

}  // namespace tovi
