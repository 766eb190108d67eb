/*
 * Runs one thumbnail's auto-close countdown and carries out its actions. schedule() sets a
 * deadline and starts a sleeping coroutine; hoverChanged() turns the deadline into a remainder and
 * back; close() hands the panel to the controller. Most actions pass the item straight on to the
 * capture actions, recordings, history or windows. The two that wait are free coroutines holding
 * the item, services or picture they need, so they can finish after the model is destroyed.
 */
#include "Tovi/QuickAccess/ThumbnailModel.h"

#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/HistorySink.h"
#include "Tovi/Capture/RecordingResults.h"
#include "Tovi/Common/ApplicationWindows.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/QuickAccess/QuickAccessController.h"
#include "Tovi/QuickAccess/QuickAccessSettings.h"
#include "Tovi/QuickAccess/ThumbnailPanel.h"
#include "ToviKit/Imaging/ImageOps.h"
#include "ToviKit/Text/Graphemes.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace tovi {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ThumbnailModel", text); }

constexpr double kToastSeconds = 1.8;
// The longest text a toast shows of what was copied, in characters as the user counts them.
constexpr qsizetype kToastTextLength = 140;

double seconds(Async::Duration duration) { return std::chrono::duration<double>(duration).count(); }

// Runs on without the thumbnail: it may be closed while the text is read.
QCoro::Task<> copyTextOf(QImage picture, ThumbnailModel::Services services, Notifier& notifier) {
  // `services` is a by-value parameter, so it lives in the coroutine's frame across this wait; the
  // notifier is a reference and has to outlive it.
  const QString text = co_await services.recognizeText(std::move(picture));
  if (text.isEmpty()) {
    notifier.toast(tr("No text found"), std::nullopt, QStringLiteral("text.magnifyingglass"), kToastSeconds);
    co_return;
  }
  if (!services.setClipboardText(text)) {
    CaptureClipboard::toastNotCopied(notifier);
    co_return;
  }
  notifier.toast(tr("Text copied"), Graphemes::prefix(text, kToastTextLength),
                 QStringLiteral("text.viewfinder"), kToastSeconds);
}

// The item's history row, file and clipboard follow a redaction even when the thumbnail
// closed meanwhile; only its picture needs it still there.
QCoro::Task<> hideSensitiveOf(QPointer<ThumbnailModel> model, ThumbnailModel::Item item,
                              ThumbnailModel::Services services, CaptureActions& actions,
                              HistorySink& history) {
  // With nothing found, the picture, history row, saved file and clipboard are all left as they
  // were.
  const int found = co_await services.redact(item);
  if (found < 1) co_return;
  // The QPointer is tested after the wait because it turns null if the model was destroyed
  // meanwhile.
  if (model) model->setImage(ThumbnailModel::makeImage(*item));
  history.update(item);
  actions.resave(*item);
  // The setting is read after the redaction, so a change made during the wait counts.
  if (services.settings->copyAfterCapture()) actions.copy(*item);
}

}  // namespace

// `item` must not be null: image_ is made from *item_ right here. That works because item_ is
// declared before image_ and so is initialised first.
ThumbnailModel::ThumbnailModel(Item item, Services services, CaptureActions& actions, Notifier& notifier,
                               HistorySink& history, RecordingResults& recordings,
                               ApplicationWindows& windows, QObject* parent)
    : QObject(parent),
      item_(std::move(item)),
      services_(std::move(services)),
      actions_(actions),
      notifier_(notifier),
      history_(history),
      recordings_(recordings),
      windows_(windows),
      image_(makeImage(*item_)) {}

ThumbnailModel::~ThumbnailModel() { cancelCountdown(); }

QImage ThumbnailModel::makeImage(const CaptureItem& item) {
  return ImageOps::downscaled(item.renderedPicture(), maxPixelSide).value_or(item.original);
}

void ThumbnailModel::setImage(const QImage& image) {
  // Cache keys are compared, not pixels. A copy sharing the shown picture's data is skipped, while
  // a newly rendered picture counts as a change even if it looks the same.
  if (image.cacheKey() == image_.cacheKey()) return;
  image_ = image;
  emit imageChanged();
}

void ThumbnailModel::setHovering(bool hovering) {
  if (hovering == hovering_) return;
  hovering_ = hovering;
  emit hoveringChanged();
}

void ThumbnailModel::setDeadline(std::optional<Async::TimePoint> deadline) {
  if (deadline == deadline_) return;
  deadline_ = deadline;
  emit deadlineChanged();
}

void ThumbnailModel::setCountdownLength(double seconds) {
  if (seconds == countdownLength_) return;
  countdownLength_ = seconds;
  emit countdownLengthChanged();
}

ThumbnailPanel* ThumbnailModel::panel() const { return panel_; }

void ThumbnailModel::setPanel(ThumbnailPanel* panel) {
  if (panel == panel_) return;
  panel_ = panel;
  emit panelChanged();
}

QuickAccessController* ThumbnailModel::controller() const { return controller_; }

void ThumbnailModel::setController(QuickAccessController* controller) {
  if (controller == controller_) return;
  controller_ = controller;
  emit controllerChanged();
}

bool ThumbnailModel::isSaved() const { return item_->savedURL.has_value(); }

// Leaves deadline_ alone: schedule() replaces it and hoverChanged() clears it. Calling this with
// no countdown running does nothing.
void ThumbnailModel::cancelCountdown() {
  if (closeTask_) closeTask_->request_stop();
  closeTask_.reset();
}

void ThumbnailModel::schedule(double seconds) {
  // The old sleeper is stopped before a new stop source replaces its own; otherwise two countdowns
  // would run and the earlier one could close the thumbnail.
  cancelCountdown();
  const auto length = std::chrono::duration_cast<Async::Duration>(std::chrono::duration<double>(seconds));
  setDeadline(Async::Clock::current().now() + length);
  closeTask_.emplace();
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on detached. The
  // stop token and the QPointer are what still tie it to this model.
  countdown(this, length, closeTask_->get_token());
}

QCoro::Task<> ThumbnailModel::countdown(QPointer<ThumbnailModel> self, Async::Duration length,
                                        std::stop_token stop) {
  // Static and given a QPointer, because the model may be destroyed during this sleep and a `this`
  // would then dangle.
  co_await Async::sleep(length, stop);
  // A stop may come after the clock's wake was already on its way.
  if (!self || stop.stop_requested() || self->hovering_) co_return;
  self->close();
}

// With 7 s scheduled and the pointer entering after 5, 2 s are kept. On leaving, max(2, 3) gives 3
// s; the length stays 7, so the bar resumes at 3/7. With a length of 2 s, the resumed 3 s exceed
// it, so the length becomes 3 and the bar starts full.
void ThumbnailModel::hoverChanged(bool inside) {
  setHovering(inside);
  if (inside) {
    // Without a deadline there is nothing to pause; a repeated enter thus keeps the remainder
    // saved by the first.
    if (!deadline_) return;
    pausedRemaining_ = std::max(0.0, seconds(*deadline_ - Async::Clock::current().now()));
    cancelCountdown();
    setDeadline(std::nullopt);
    return;
  }
  // The remainder is taken out when used, so a second leave in a row does not restart the
  // countdown.
  if (!pausedRemaining_) return;
  const double resumed = std::max(*std::exchange(pausedRemaining_, std::nullopt), minimumResume);
  if (resumed > countdownLength_) setCountdownLength(resumed);
  schedule(resumed);
}

void ThumbnailModel::close() {
  cancelCountdown();
  // Both pointers are weak; with either gone, closing comes down to stopping the countdown.
  if (panel_ && controller_) controller_->close(panel_, true);
}

void ThumbnailModel::copy() {
  // A copy that did not take leaves the thumbnail for another try.
  if (!actions_.copy(*item_)) {
    CaptureClipboard::toastNotCopied(notifier_);
    return;
  }
  notifier_.toast(tr("Copied to the clipboard"), std::nullopt, QStringLiteral("doc.on.clipboard.fill"),
                  kToastSeconds);
  close();
}

void ThumbnailModel::save() {
  if (item_->savedURL && QFileInfo::exists(*item_->savedURL)) {
    services_.reveal(*item_->savedURL);
    return;
  }
  const auto saved = actions_.save(item_, true);
  if (!saved) notifier_.report(CaptureError::failed(saved.error().errorDescription()));
}

void ThumbnailModel::edit() {
  // item_ is still read after this call, here and in pin(), so the model has to exist until
  // close() has returned.
  close();
  if (item_->isVideo())
    recordings_.open(item_);
  else
    actions_.openEditor(item_);
}

void ThumbnailModel::pin() {
  close();
  actions_.pin(item_);
}

void ThumbnailModel::saveAs() { actions_.saveAs(item_, nullptr, {}); }

void ThumbnailModel::makeGIF() { recordings_.makeGIF(item_); }

void ThumbnailModel::compact() { recordings_.compact(item_); }

// The picture is rendered before the wait begins, so the text is read from the item as it looked
// at the click.
void ThumbnailModel::copyText() { copyTextOf(item_->renderedPicture(), services_, notifier_); }

void ThumbnailModel::hideSensitive() { hideSensitiveOf(this, item_, services_, actions_, history_); }

void ThumbnailModel::showInHistory() { windows_.showHistory(QString()); }

void ThumbnailModel::deleteItem() {
  if (item_->historyID) history_.deleteItem(*item_->historyID);
  close();
}

std::optional<QString> ThumbnailModel::dragFile() const {
  const Result<QString, ExportError> file = actions_.exportFile(*item_);
  if (!file || !QFileInfo::exists(file.value())) return std::nullopt;
  return file.value();
}

}  // namespace tovi
