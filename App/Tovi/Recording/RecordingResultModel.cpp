/*
 * Holds what a result window shows and carries out its trim. Player changes arrive in
 * `followPlayer`, decoded frames arrive from the seeker, and the private setters pass both on as
 * signals, leaving out changes that change nothing. A confirmed trim leaves the object:
 * `applyTrim` is static and works on the shared capture, so it finishes even when the window is
 * closed meanwhile. The seeker exists exactly when the player does, and code that uses it relies
 * on that.
 */
#include "Tovi/Recording/RecordingResultModel.h"

#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/HistorySink.h"
#include "Tovi/Capture/ThumbnailSink.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/Recording/ConversionError.h"
#include "Tovi/Recording/RecordingController.h"
#include "Tovi/Recording/VideoConversions.h"
#include "ToviKit/Files/ByteCountFormatter.h"
#include "ToviKit/Video/FrameSeeker.h"

#include <qcoro/qcorofuture.h>

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace tovi {

RecordingResultModel::RecordingResultModel(Item item, QString url, const RecordingResultServices& services,
                                           VideoConversions& videos, CaptureActions& actions,
                                           HistorySink& history, ThumbnailSink& thumbnails,
                                           Notifier& notifier, QObject* parent)
    : QObject(parent),
      item_(std::move(item)),
      url_(std::move(url)),
      services_(services),
      videos_(videos),
      actions_(actions),
      history_(history),
      thumbnails_(thumbnails),
      notifier_(notifier) {
  player_ = services_.makePlayer(item_->videoURL.value_or(url_));
  // Before the test for a player, so the size line is filled in without one too.
  updateSize();
  if (!player_) return;
  player_->setOnChange([this] { followPlayer(); });
  seeker_ =
      std::make_unique<FrameSeeker>(RecordingController::posterMaxSide, [this](qint64, const QImage& frame) {
        // A frame asked for while paused may arrive after Play; it is dropped, or it would cover
        // the running video.
        if (!player_->isPlaying()) setStill(frame);
      });
  // The capture's poster at once; the file's own frame when it is decoded (a trim made in
  // an earlier window leaves the capture's poster from before it).
  setStill(item_->original);
  showPoster();
}

// Defined here, where FrameSeeker is a complete type, as the unique_ptr needs. The seeker is the
// last member and so is destroyed first, before the player its callback reads.
RecordingResultModel::~RecordingResultModel() = default;

void RecordingResultModel::updateSize() {
  const bool gif = item_->kind == CaptureKind::gif;
  // A GIF recording is measured by its GIF, not its movie; a capture without the path wanted falls
  // back to the file the window was opened for.
  const QString measured = (gif ? item_->gifURL : item_->videoURL).value_or(url_);
  // A missing file has size 0.
  const qint64 bytes = QFileInfo(measured).size();
  // The clock truncates; a duration that is no number reads 0:00.
  const double duration = item_->duration;
  // Converting a double beyond the range of int is undefined, hence the test first. A duration of
  // 75.9 gives 75 and reads "1:15"; there is no hours field, so 3725 reads "62:05".
  const int seconds = std::isfinite(duration) && std::abs(duration) < std::numeric_limits<int>::max()
                          ? static_cast<int>(duration)
                          : 0;
  const QString text = QString::asprintf("%d:%02d", seconds / 60, seconds % 60) + QStringLiteral(" \u00B7 ") +
                       ByteCountFormatter::file(bytes);
  if (text == sizeText_) return;
  sizeText_ = text;
  emit sizeTextChanged();
}

void RecordingResultModel::trim() {
  // A range already showing is left alone, so a second call does not throw the handles back to the
  // ends. A duration of 0 means the player has not read the file yet, and there is nothing to
  // span.
  if (busy_ || trimRange_ || !item_->videoURL || !player_ || player_->duration() <= 0) return;
  setTrimRange(TrimRange(player_->duration()));
}

void RecordingResultModel::setTrimStart(qint64 milliseconds) {
  if (!trimRange_) return;
  TrimRange range = *trimRange_;
  range.setStart(milliseconds);
  setTrimRange(range);
  // The frame shown is at the range's own start, not at the value passed in, so the picture agrees
  // with the handle whatever the range made of that value.
  showFrame(range.start());
}

void RecordingResultModel::setTrimEnd(qint64 milliseconds) {
  if (!trimRange_) return;
  TrimRange range = *trimRange_;
  range.setEnd(milliseconds);
  setTrimRange(range);
  showFrame(range.end());
}

void RecordingResultModel::showFrame(qint64 milliseconds) {
  if (!player_) return;
  // Paused before the rest: while the video plays, `followPlayer` cancels the seeker and the
  // seeker's callback drops its frames, so the request below would come to nothing.
  if (player_->isPlaying()) player_->pause();
  player_->setPosition(milliseconds);
  seeker_->request(item_->videoURL.value_or(url_), milliseconds);
}

void RecordingResultModel::showPoster() {
  // Seconds become the whole milliseconds the seeker takes.
  seeker_->request(item_->videoURL.value_or(url_), std::llround(RecordingController::posterSeconds * 1000));
}

void RecordingResultModel::followPlayer() {
  // Once the video plays, its own pictures show.
  if (player_->isPlaying()) {
    // Cancelled as well as cleared, so a frame still being decoded does not bring the still back.
    // Pausing later sets no still, and the video keeps its own last picture.
    seeker_->cancel();
    setStill({});
  }
  emit playerChanged();
}

void RecordingResultModel::endTrim(bool confirmed) {
  // Copied first, as the next line clears the member. The bar goes on Cancel and on OK alike.
  const std::optional<TrimRange> range = trimRange_;
  setTrimRange(std::nullopt);
  // The source of a trim is always the movie, for a GIF recording too.
  if (!confirmed || !range || !item_->videoURL) return;
  // Set before the task starts, because the task may fail before its first wait and clear the flag
  // again.
  setBusy(true);
  applyTrim(this, item_, videos_, history_, thumbnails_, notifier_, *item_->videoURL, range->range());
}

// `self` turns null when the window goes and is tested before each use. The item is held by a
// shared pointer of the task's own, so the capture outlives the window as long as the trim needs
// it.
QCoro::Task<> RecordingResultModel::applyTrim(QPointer<RecordingResultModel> self, Item item,
                                              VideoConversions& videos, HistorySink& history,
                                              ThumbnailSink& thumbnails, Notifier& notifier, QString movie,
                                              MediaTimeRange range) {
  // Refers to the parameter, which lives in the coroutine's frame as long as this lambda does.
  // Each way out below calls it, or the model would stay busy and refuse further trims.
  const auto done = [&self] {
    if (self) self->setBusy(false);
  };
  const Result<QString, CaptureError> named =
      RecordingController::newFileURL(QStringLiteral("Pictavo-trim-"));
  if (!named) {
    notifier.report(named.error());
    done();
    co_return;
  }
  const QString output = named.value();
  const auto cut = co_await videos.trim(movie, range, output);
  if (!cut) {
    ConversionError::report(notifier, ConversionError::Conversion::trim,
                            ConversionError::reason(cut.error(), movie));
    done();
    co_return;
  }
  // A GIF recording's GIF is made again from the cut before anything of the capture
  // changes: when that fails the capture keeps its movie, length and GIF together.
  std::optional<QString> gif;
  if (item->kind == CaptureKind::gif) {
    gif = RecordingController::gifURL(output);
    const auto made = co_await videos.encodeGIF(output, *gif, GIFEncoder::Options{15, 1200, std::nullopt});
    if (!made) {
      // Reported as a failed trim, since that is what the user asked for.
      ConversionError::report(notifier, ConversionError::Conversion::trim,
                              ConversionError::reason(made.error(), output));
      done();
      co_return;
    }
  }
  // No failure and no wait follows, so the main thread never sees the new movie with the old
  // length or GIF.
  item->videoURL = output;
  item->duration = range.duration.seconds();
  if (gif) item->gifURL = gif;
  if (self && self->player_) {
    self->player_->setSource(output);
    // Reads the path from the item, so it must come after the item has taken the new movie.
    self->showPoster();
  }
  history.replaceVideo(item);
  thumbnails.refreshThumbnail(item);
  // The size is read from the path the item holds once the history and the thumbnails have been
  // told.
  if (self) self->updateSize();
  notifier.toast(tr("Trimmed"), std::nullopt, QStringLiteral("scissors"), 1.8);
  done();
}

void RecordingResultModel::copy() {
  if (!actions_.copy(*item_)) {
    CaptureClipboard::toastNotCopied(notifier_);
    return;
  }
  notifier_.toast(tr("Copied to the clipboard"), std::nullopt, QStringLiteral("doc.on.clipboard.fill"), 1.8);
}

void RecordingResultModel::save() {
  const auto saved = actions_.save(item_, true);
  if (!saved) notifier_.report(CaptureError::failed(saved.error().errorDescription()));
}

void RecordingResultModel::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit busyChanged();
}

void RecordingResultModel::setStill(const QImage& still) {
  // Null after null is no change. Two real pictures are not compared, so setting one emits the
  // signal even if it looks the same.
  if (still.isNull() && still_.isNull()) return;
  still_ = still;
  emit stillChanged();
}

void RecordingResultModel::setTrimRange(std::optional<TrimRange> range) {
  if (range == trimRange_) return;
  trimRange_ = range;
  emit trimRangeChanged();
}

}  // namespace tovi
