#pragma once

#include "Platform/MediaPlayer.h"
#include "Tovi/Recording/RecordingResultServices.h"
#include "Tovi/Recording/TrimRange.h"
#include "ToviKit/Video/MediaTime.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace tovi {

class CaptureItem;

// The state and actions of one recording result window: the player, the trim (its range
// while the trim bar shows, and the export after it), the clock and size line, Copy and
// Save. A trim changes the shared capture in place. The observed fields say when they
// change, and only then. Main thread only.
//
//   RecordingResultModel model(item, *item->videoURL, services);
//   model.trim();            // the trim bar shows the whole recording
//   model.endTrim(true);     // exports it to a new file and takes it as the capture's
class RecordingResultModel : public QObject {
  Q_OBJECT

 public:
  using Item = std::shared_ptr<CaptureItem>;

  // Plays the capture's movie, else `url` (a GIF-only capture's GIF).
  RecordingResultModel(Item item, QString url, const RecordingResultServices& services,
                       QObject* parent = nullptr);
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

  void updateSize();
  // Shows the trim bar over the whole recording, when the capture has a movie the player
  // has read and no trim is showing or running.
  void trim();
  void setTrimStart(qint64 milliseconds);
  void setTrimEnd(qint64 milliseconds);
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

 private:
  void setBusy(bool busy);
  void setTrimRange(std::optional<TrimRange> range);
  static QCoro::Task<> applyTrim(QPointer<RecordingResultModel> self, Item item, RecordingResultServices services,
                                 QString movie, MediaTimeRange range);

  const Item item_;
  const QString url_;
  const RecordingResultServices services_;
  std::unique_ptr<MediaPlayer> player_;
  bool busy_ = false;
  QString sizeText_;
  std::optional<TrimRange> trimRange_;
};

}  // namespace tovi
