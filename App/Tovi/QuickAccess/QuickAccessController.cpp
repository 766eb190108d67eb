/*
 * Keeps a stack of thumbnail panels in a lower corner of one screen, oldest at the top and newest
 * at the bottom. show() adds a panel, drops old ones until the rest fit, and lets layout() slide
 * the new one in while the others make room. panels_ holds the live stack in order of age; a
 * closing panel leaves it at once, so layout and lookups pass over it while it fades out and
 * deletes itself.
 */
#include "Tovi/QuickAccess/QuickAccessController.h"

#include "Platform/DisplayGeometry.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/QuickAccess/QuickAccessSettings.h"
#include "Tovi/QuickAccess/ThumbnailPanel.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace tovi {

namespace {

// Sets no start value: without one, Qt starts from the property's current value, so a panel caught
// in mid-move turns from where it is.
void glide(ThumbnailPanel* panel, QPoint to, std::chrono::milliseconds duration, QEasingCurve curve) {
  QPropertyAnimation& motion = panel->motion();
  motion.stop();
  motion.setDuration(int(duration.count()));
  motion.setEasingCurve(curve);
  motion.setEndValue(to);
  motion.start();
}

// Stops the motion first, or a running glide would move the panel away again at its next step.
void place(ThumbnailPanel* panel, QPoint at) {
  panel->motion().stop();
  panel->move(at);
}

}  // namespace

QuickAccessController::QuickAccessController(const QuickAccessSettings& settings,
                                             ThumbnailModel::Services services, CaptureActions& actions,
                                             Notifier& notifier, HistorySink& history,
                                             RecordingResults& recordings, ApplicationWindows& windows,
                                             QObject* parent)
    : QObject(parent),
      settings_(settings),
      services_(std::move(services)),
      actions_(actions),
      notifier_(notifier),
      history_(history),
      recordings_(recordings),
      windows_(windows) {}

QuickAccessController::~QuickAccessController() {
  for (ThumbnailPanel* panel : panels_) delete panel;
}

// Stacks upwards from the bottom edge, last size lowest. If inset were 20 and gap 10, with the
// area ending at y 1000, two panels 100 high would get y 880 for the last and 770 for the first.
std::vector<Rect> QuickAccessController::frames(const Rect& visible, bool onRight,
                                                const std::vector<Size>& sizes) {
  std::vector<Rect> frames(sizes.size());
  double bottom = visible.maxY() - inset;
  // Tests before decrementing, so the unsigned index ends after 0 and an empty list skips the
  // loop.
  for (std::size_t i = sizes.size(); i-- > 0;) {
    const Size size = sizes[i];
    const double x = onRight ? visible.maxX() - size.width - inset : visible.minX() + inset;
    frames[i] = Rect({x, bottom - size.height}, size);
    bottom -= size.height + gap;
  }
  return frames;
}

// The first frame is the topmost, so it alone decides. The side passed does not matter, as it only
// affects x.
bool QuickAccessController::fits(const Rect& visible, const std::vector<Size>& sizes) {
  if (sizes.empty()) return true;
  return frames(visible, false, sizes).front().minY() >= visible.minY() + inset;
}

void QuickAccessController::show(const Item& item) {
  // An item already in the stack gets its new picture in place; its panel neither moves nor
  // restarts its countdown.
  for (ThumbnailPanel* panel : panels_) {
    if (panel->item() == item) {
      panel->model()->setImage(ThumbnailModel::makeImage(*item));
      return;
    }
  }
  // Set before the fit check and the layout, which both measure against this screen; the whole
  // stack moves there with the new panel.
  anchorScreen_ = DisplayGeometry::screenUnderMouse();
  auto* panel =
      new ThumbnailPanel(item, services_, actions_, notifier_, history_, recordings_, windows_, this);
  // Added last, so dropping from the front reaches the older panels first; the height test spares
  // a lone panel even if it is too tall.
  panels_.push_back(panel);
  // The oldest go as the screen's height needs, so the stack never leaves it.
  while (panels_.size() > std::size_t(maxVisible) || (panels_.size() > 1 && !stackFits()))
    close(panels_.front(), false);
  // Puts the panel beyond the edge before show(), so it does not flash at its final place.
  layout(true, panel);
  panel->show();
  panel->raise();
  panel->scheduleAutoClose(settings_.autoCloseSeconds());
}

void QuickAccessController::refresh(const Item& item) {
  const auto found =
      std::find_if(panels_.begin(), panels_.end(), [&](ThumbnailPanel* panel) { return panel->item() == item; });
  if (found != panels_.end()) (*found)->model()->setImage(ThumbnailModel::makeImage(*item));
}

void QuickAccessController::close(ThumbnailPanel* panel, bool animated) {
  const auto found = std::find(panels_.begin(), panels_.end(), panel);
  if (found == panels_.end()) return;
  // Erased before the fade, so a second close of the same panel returns early, and showing its
  // item again makes a new panel.
  panels_.erase(found);
  if (!animated) {
    orderOut(panel);
    layout(false, nullptr);
    return;
  }
  QPropertyAnimation& fade = panel->fade();
  fade.setDuration(int(fadeOut.count()));
  fade.setEndValue(0.0);
  connect(&fade, &QPropertyAnimation::finished, panel, [panel] { orderOut(panel); });
  fade.start();
  // The others move into place while it fades.
  layout(true, nullptr);
}

// Empties panels_ before hiding the first panel, so nothing that reacts to the hiding can change
// the list being walked.
void QuickAccessController::closeAll() {
  for (ThumbnailPanel* panel : std::exchange(panels_, {})) orderOut(panel);
}

void QuickAccessController::orderOut(ThumbnailPanel* panel) {
  panel->motion().stop();
  panel->hide();
  // Deferred because this also runs from the panel's own fade finishing, when deleting it at once
  // would be too early.
  panel->deleteLater();
}

// Null when there is no screen at all; both callers check for it.
const QScreen* QuickAccessController::layoutScreen() const {
  return anchorScreen_ ? anchorScreen_.data() : QGuiApplication::primaryScreen();
}

std::vector<Size> QuickAccessController::panelSizes() const {
  std::vector<Size> sizes;
  for (const ThumbnailPanel* panel : panels_) sizes.push_back(Size::fromQSizeF(panel->size()));
  return sizes;
}

bool QuickAccessController::stackFits() const {
  const QScreen* screen = layoutScreen();
  // Without a screen the stack counts as fitting, so no panel is dropped for height.
  return !screen || fits(Rect::fromQRectF(screen->availableGeometry()), panelSizes());
}

void QuickAccessController::layout(bool animated, ThumbnailPanel* newPanel) {
  const QScreen* screen = layoutScreen();
  if (!screen || panels_.empty()) return;
  const bool onRight = settings_.onRight();
  const std::vector<Rect> targets = frames(Rect::fromQRectF(screen->availableGeometry()), onRight, panelSizes());
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    ThumbnailPanel* panel = panels_[i];
    // Rounds to the nearest point; a plain cast would cut towards zero, turning -10.6 into -10
    // instead of -11.
    const QPoint target(int(std::lround(targets[i].minX())), int(std::lround(targets[i].minY())));
    if (panel == newPanel) {
      // From just beyond the screen's edge.
      const int outward = panel->width() + slideDistance;
      place(panel, target + QPoint(onRight ? outward : -outward, 0));
      panel->setWindowOpacity(1);
      glide(panel, target, slideIn, QEasingCurve::OutCubic);
    } else if (animated) {
      glide(panel, target, move, QEasingCurve::InOutQuad);
    } else {
      place(panel, target);
    }
  }
}

}  // namespace tovi
