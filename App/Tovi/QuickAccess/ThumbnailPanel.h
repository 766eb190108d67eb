#pragma once

#include "Tovi/QuickAccess/ThumbnailModel.h"

#include <QPropertyAnimation>
#include <QSize>
#include <QWidget>

#include <memory>

namespace tovi {

class ApplicationWindows;
class CaptureActions;
class CaptureItem;
class HistorySink;
class Notifier;
class QuickAccessController;
class RecordingResults;
class ThumbnailView;

// The floating panel of one thumbnail: above other windows, never focused, taking clicks
// and the pointer. It owns the thumbnail's model and keeps the size it was made with, 240
// points wide and as high as the capture's proportions give within 110...200 points. Its
// content is the thumbnail's view, cut to its rounded corners. Made, placed and closed by its
// QuickAccessController. Main thread only.
class ThumbnailPanel : public QWidget {
  Q_OBJECT

 public:
  ThumbnailPanel(std::shared_ptr<CaptureItem> item, ThumbnailModel::Services services,
                 CaptureActions& actions, Notifier& notifier, HistorySink& history,
                 RecordingResults& recordings, ApplicationWindows& windows,
                 QuickAccessController* controller);

  const std::shared_ptr<CaptureItem>& item() const { return model_->item(); }
  ThumbnailModel* model() const { return model_; }
  ThumbnailView* view() const { return view_; }

  // Starts the first countdown, of `seconds` (the auto-close setting); none when below 1.
  void scheduleAutoClose(qint64 seconds);

  // The panel's moves and its fade-out, run by the controller.
  QPropertyAnimation& motion() { return motion_; }
  QPropertyAnimation& fade() { return fade_; }

  // The panel's size, in points, for a capture of `pixels` (before any edit).
  static QSize sizeFor(QSize pixels);

  static constexpr int panelWidth = 240;
  static constexpr int minHeight = 110;
  static constexpr int maxHeight = 200;

 private:
  ThumbnailModel* model_;
  ThumbnailView* view_;
  QPropertyAnimation motion_;
  QPropertyAnimation fade_;
};

}  // namespace tovi
