#pragma once

#include "Platform/CaptureError.h"
#include "Tovi/Capture/RecordingResults.h"
#include "Tovi/Recording/RecordingResultServices.h"
#include "ToviKit/Model/Result.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>

namespace tovi {

class CaptureActions;
class CaptureItem;
class HistorySink;
class Notifier;
class RecordingResultView;
class ThumbnailSink;
class VideoConversions;

// The recording result windows, at most one per capture, and the two conversions of a
// recording that the windows and the thumbnails' menus offer: a GIF and a small copy for
// messaging services, each saved into the save folder and put on the clipboard (these
// copies are not filed in the history and get no thumbnail). Main thread only.
//
//   results.open(item);   // or brings its window forward
class RecordingResultController final : public RecordingResults {
 public:
  using Item = std::shared_ptr<CaptureItem>;

  // The windows and the conversions convert through `videos`, save and copy captures
  // through `actions`, file trims through `history` (a GIF of a recording filed there goes
  // to the temporary folder) and show them in `thumbnails`, and tell `notifier` how they
  // went; all must outlive the work they start.
  RecordingResultController(RecordingResultServices services, VideoConversions& videos,
                            CaptureActions& actions, HistorySink& history, ThumbnailSink& thumbnails,
                            Notifier& notifier);
  RecordingResultController(const RecordingResultController&) = delete;
  RecordingResultController& operator=(const RecordingResultController&) = delete;

  // Opens the capture's window on its movie, else its GIF; brings an open one forward.
  // Nothing for a capture with neither.
  void open(const Item& item) override;
  // Make, save and copy a GIF, or a small copy, of the capture's movie, saying so in
  // toasts; each returns at once. Nothing for a capture without a movie, and nothing for
  // a second GIF of a movie whose GIF is still being made.
  void makeGIF(const Item& item) override;
  void compact(const Item& item) override;

  // The capture's open window; null when none.
  RecordingResultView* window(const QUuid& id) const;

  static constexpr int width = 900;
  static constexpr int height = 620;

 private:
  QCoro::Task<> makeGIFOf(Item item, QString video);
  QCoro::Task<> compactOf(Item item, QString video);
  // Where the GIF of `video` goes: beside it, or in this user's own temporary folder when
  // it is filed in the history (where nothing would ever delete the GIF).
  Result<QString, CaptureError> gifPath(const QString& video) const;

  const RecordingResultServices services_;
  VideoConversions& videos_;
  CaptureActions& actions_;
  HistorySink& history_;
  ThumbnailSink& thumbnails_;
  Notifier& notifier_;
  QHash<QUuid, QPointer<RecordingResultView>> windows_;
  // The movies whose GIF is being made.
  QSet<QString> makingGIFs_;
  // Expires with the object: a task that resumes after it went ends there.
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace tovi
