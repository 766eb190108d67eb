#pragma once

#include "Platform/MediaPlayer.h"
#include "Tovi/Recording/RecordingResultServices.h"
#include "Tovi/Recording/TrimRange.h"
#include "ToviKit/Video/MediaTime.h"

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace tovi {

class CaptureActions;
class CaptureItem;
class FrameSeeker;
class HistorySink;
class Notifier;
class ThumbnailSink;
class VideoConversions;

// The state and actions of one recording result window: the player and the still picture
// in its place while the video shows none (the poster frame before Play, the frame under a
// trim handle being dragged), the trim (its range while the trim bar shows, and the export
// after it), the clock and size line, Copy and Save. A trim changes the shared capture in place. The observed
// fields say when they change, and only then. Main thread only.
//
//   RecordingResultModel model(item, *item->videoURL, services, videos, actions, history, thumbnails,
//                              notifier);
//   model.trim();            // the trim bar shows the whole recording
//   model.endTrim(true);     // exports it to a new file and takes it as the capture's
class RecordingResultModel : public QObject {
  Q_OBJECT

 public:
  using Item = std::shared_ptr<CaptureItem>;

  // Plays the capture's movie, else `url` (a GIF-only capture's GIF). Copy and Save go
  // through `actions`; a trim is cut by `videos`, filed through `history` and shown by
  // `thumbnails`; its trim, copy and save tell `notifier` how they went. `videos`,
  // `history`, `thumbnails` and `notifier` must outlive the trim.
  RecordingResultModel(Item item, QString url, const RecordingResultServices& services,
                       VideoConversions& videos, CaptureActions& actions, HistorySink& history,
                       ThumbnailSink& thumbnails, Notifier& notifier, QObject* parent = nullptr);
  ~RecordingResultModel() override;

  const Item& item() const { return item_; }
  // The file the window was opened for.
  const QString& url() const { return url_; }
  // Null when no player could be made.
  MediaPlayer* player() const { return player_.get(); }
  // While a trim is exported.
  bool busy() const { return busy_; }
  // "m:ss · <size>": the capture's duration in whole seconds and the size of its file.
  const QString& sizeText() const { return sizeText_; }
  // The handles' range while the trim bar shows; none otherwise.
  const std::optional<TrimRange>& trimRange() const { return trimRange_; }
  // The picture to show in the video's place while the player shows none of its own (it
  // shows nothing before it first plays, and does not follow a seek while paused): the
  // poster frame at first and after a trim, then the frame at the last time the picture
  // was moved to. Null while the video plays.
  const QImage& still() const { return still_; }

  void updateSize();
  // Shows the trim bar over the whole recording, when the capture has a movie the player
  // has read and no trim is showing or running.
  void trim();
  // Move the handle, and the picture with it.
  void setTrimStart(qint64 milliseconds);
  void setTrimEnd(qint64 milliseconds);
  // Pauses at `milliseconds` and shows the frame there once it is decoded; while the
  // pointer keeps moving only the latest time is decoded next.
  void showFrame(qint64 milliseconds);
  // Hides the trim bar; with `confirmed`, exports its range and takes it as the capture's.
  void endTrim(bool confirmed);
  // Puts the capture on the clipboard and says so.
  void copy();
  // Saves the capture into the save folder, saying "Saved"; a failure is reported.
  void save();

 signals:
  void busyChanged();
  void sizeTextChanged();
  void trimRangeChanged();
  void stillChanged();
  // The player's duration, position, playing, sound or full screen changed.
  void playerChanged();

 private:
  void setBusy(bool busy);
  void setTrimRange(std::optional<TrimRange> range);
  void setStill(const QImage& still);
  void followPlayer();
  // The poster frame of the file the player plays.
  void showPoster();
  static QCoro::Task<> applyTrim(QPointer<RecordingResultModel> self, Item item, VideoConversions& videos,
                                 HistorySink& history, ThumbnailSink& thumbnails, Notifier& notifier,
                                 QString movie, MediaTimeRange range);

  const Item item_;
  const QString url_;
  const RecordingResultServices services_;
  VideoConversions& videos_;
  CaptureActions& actions_;
  HistorySink& history_;
  ThumbnailSink& thumbnails_;
  Notifier& notifier_;
  std::unique_ptr<MediaPlayer> player_;
  bool busy_ = false;
  QString sizeText_;
  std::optional<TrimRange> trimRange_;
  QImage still_;
  std::unique_ptr<FrameSeeker> seeker_;
};

}  // namespace tovi
