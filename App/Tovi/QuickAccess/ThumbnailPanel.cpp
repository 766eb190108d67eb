/*
 * Assembles the window of one thumbnail: it creates the model and the view as its children, sets
 * up the floating window, sizes it from the capture's original picture and gives the model its
 * links back to the panel and the controller. The countdown is started separately, through
 * scheduleAutoClose().
 */
#include "Tovi/QuickAccess/ThumbnailPanel.h"

#include "Platform/FloatingPanels.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/QuickAccess/ThumbnailView.h"

#include <algorithm>
#include <cmath>

namespace tovi {

ThumbnailPanel::ThumbnailPanel(std::shared_ptr<CaptureItem> item, ThumbnailModel::Services services,
                               CaptureActions& actions, Notifier& notifier, HistorySink& history,
                               RecordingResults& recordings, ApplicationWindows& windows,
                               QuickAccessController* controller)
    : model_(new ThumbnailModel(std::move(item), std::move(services), actions, notifier, history, recordings,
                                windows, this)),
      view_(new ThumbnailView(model_, this)),
      motion_(this, "pos"),
      fade_(this, "windowOpacity") {
  FloatingPanels::setUp(this, FloatingPanels::Input::taken);
  // The panel never becomes the active window, where Qt shows tooltips by default.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  resize(sizeFor(model_->item()->original.size()));
  view_->setGeometry(rect());
  // Without a compositor translucent corners would paint black: the window itself is cut.
  FloatingPanels::roundCorners(this, ThumbnailView::cornerRadius);
  model_->setPanel(this);
  model_->setController(controller);
}

// 1920 x 1080 pixels give 1080 / 1920 * 240 = 135 points; 1000 x 2000 would give 480 and is held
// to 200. A width of 0 counts as 1, which avoids dividing by zero.
QSize ThumbnailPanel::sizeFor(QSize pixels) {
  const double height = double(pixels.height()) / std::max(pixels.width(), 1) * panelWidth;
  return {panelWidth, int(std::lround(std::clamp(height, double(minHeight), double(maxHeight))))};
}

void ThumbnailPanel::scheduleAutoClose(qint64 seconds) {
  if (seconds < 1) return;
  // schedule() does not set the length, so it is set first; the bar then starts full.
  model_->setCountdownLength(double(seconds));
  model_->schedule(double(seconds));
}

}  // namespace tovi
