#pragma once

#include "Platform/Async.h"
#include "Platform/CaptureError.h"

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tovi {

class ApplicationWindows;
class CaptureActions;
class CaptureItem;
class HistorySink;
class Notifier;
class QuickAccessController;
class QuickAccessSettings;
class RecordingResults;
class ThumbnailPanel;

// The state and the actions of one floating thumbnail: the picture it shows, whether the
// pointer is over it, its auto-close countdown (which pauses while the pointer rests on
// it) and what its buttons and menu do. Its panel makes it and owns it; it knows its
// panel and controller weakly, so work that outlives the thumbnail finds them gone and
// does nothing to it. The observed fields say when they change, and only then. Main
// thread only.
//
//   ThumbnailModel model(item, services, actions, notifier, history, recordings, windows);
//   model.schedule(7);          // closes in 7 s unless the pointer rests on it
//   model.hoverChanged(true);   // paused
class ThumbnailModel : public QObject {
  Q_OBJECT

 public:
  using Item = std::shared_ptr<CaptureItem>;

  // What the actions use beyond the thumbnail, the capture actions, the history, the
  // recording results and the application's windows; the composition root binds the
  // application's own.
  struct Services {
    // Whether captures are copied, read when hidden text has been redacted.
    const QuickAccessSettings* settings = nullptr;
    // Shows a file selected in the file manager.
    std::function<void(const QString& path)> reveal;
    // The text on a picture (its lines, else its codes); "" when none or unreadable.
    std::function<QCoro::Task<QString>(QImage picture)> recognizeText;
    // Replaces the clipboard with plain text; false when the clipboard did not take it.
    std::function<bool(const QString& text)> setClipboardText;
    // Hides the sensitive text found on the item under redactions and says how many it
    // added, announcing the result.
    std::function<QCoro::Task<int>(Item item)> redact;
  };

  // Copies, saves (Save As too), edits, pins, rewrites the saved file after a redaction and
  // writes the file a drag carries through `actions`, keeps the item's history row through
  // `history`, opens and converts recordings through `recordings` and opens the history
  // window through `windows`; what the thumbnail's actions come to, and what failed, is told
  // to `notifier`. All must outlive the work the thumbnail starts.
  ThumbnailModel(Item item, Services services, CaptureActions& actions, Notifier& notifier,
                 HistorySink& history, RecordingResults& recordings, ApplicationWindows& windows,
                 QObject* parent = nullptr);
  ~ThumbnailModel() override;

  // The thumbnail's picture of the item: its rendered picture (the original when that
  // cannot be rendered) reduced to at most maxPixelSide on its longer side (the original
  // when that fails).
  static QImage makeImage(const CaptureItem& item);

  const Item& item() const { return item_; }
  const QImage& image() const { return image_; }
  // A picture with other pixels than the one shown says imageChanged().
  void setImage(const QImage& image);
  bool hovering() const { return hovering_; }
  // When the running countdown closes the thumbnail; none while none runs (never started,
  // paused, or auto-close off).
  const std::optional<Async::TimePoint>& deadline() const { return deadline_; }
  // Seconds: the whole length of the countdown now running.
  double countdownLength() const { return countdownLength_; }
  void setCountdownLength(double seconds);
  ThumbnailPanel* panel() const;
  void setPanel(ThumbnailPanel* panel);
  QuickAccessController* controller() const;
  void setController(QuickAccessController* controller);
  // The item has been saved to a file.
  bool isSaved() const;

  // (Re)starts the countdown: the thumbnail closes after `seconds` on the current clock,
  // unless the pointer is over it then.
  void schedule(double seconds);
  // The pointer entered (true) or left the thumbnail: pauses the countdown, or resumes it
  // with what was left, at least minimumResume seconds.
  void hoverChanged(bool inside);

  // The actions of the buttons and the menu. Each returns at once; those that wait
  // (recognition, redaction, deleting from the history) go on without the thumbnail.
  // Copies the item and closes.
  void copy();
  // Shows the saved file in the file manager; else (never saved, or its file is gone)
  // saves the item anew, reporting a failure. The thumbnail stays.
  void save();
  // Closes, then opens the editor for a still, the result window for a recording.
  void edit();
  // Closes, then pins the item.
  void pin();
  void saveAs();
  void makeGIF();
  void compact();
  // Copies the text on the rendered picture as plain text, or says there is none.
  void copyText();
  // Redacts the sensitive text; when any was found, the picture, the history row, the
  // saved file and (with afterCopy) the clipboard follow.
  void hideSensitive();
  void showInHistory();
  // Deletes the item's history row and files, when it was filed; closes in every case.
  void deleteItem();
  // Stops the countdown and asks the controller to close the panel, fading.
  void close();
  // The file a drag carries; none when it cannot be written or is gone (a recording whose
  // movie was deleted).
  std::optional<QString> dragFile() const;

  // The longest side of the picture, in pixels.
  static constexpr int maxPixelSide = 700;
  // Seconds a resumed countdown runs at least.
  static constexpr double minimumResume = 3.0;
  // The countdown's length until one is scheduled.
  static constexpr double defaultCountdownLength = 7;

 signals:
  void imageChanged();
  void hoveringChanged();
  void deadlineChanged();
  void countdownLengthChanged();
  void panelChanged();
  void controllerChanged();

 private:
  void setHovering(bool hovering);
  void setDeadline(std::optional<Async::TimePoint> deadline);
  void cancelCountdown();
  static QCoro::Task<> countdown(QPointer<ThumbnailModel> self, Async::Duration length, std::stop_token stop);

  const Item item_;
  Services services_;
  CaptureActions& actions_;
  Notifier& notifier_;
  HistorySink& history_;
  RecordingResults& recordings_;
  ApplicationWindows& windows_;
  QImage image_;
  bool hovering_ = false;
  std::optional<Async::TimePoint> deadline_;
  double countdownLength_ = defaultCountdownLength;
  QPointer<ThumbnailPanel> panel_;
  QPointer<QuickAccessController> controller_;
  // Stops the sleeping countdown.
  std::optional<std::stop_source> closeTask_;
  // Seconds left when the pointer entered; none while no countdown is paused.
  std::optional<double> pausedRemaining_;
};

}  // namespace tovi
