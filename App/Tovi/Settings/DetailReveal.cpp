/*
 * Moves an information box in and out with two animations side by side: one drives presence_, the
 * box's opacity and position, the other space_, the height this widget asks its layout for.
 * setShown() starts both, except that a hide with the pointer below the top freezes the space and
 * leaves its closing to a coroutine. Showing, hiding, resetting and destroying all cancel an
 * earlier coroutine through keeping_, so a stale watch cannot close a space that is in use again.
 */
#include "Tovi/Settings/DetailReveal.h"

#include "Platform/Async.h"
#include "Tovi/Settings/DetailBox.h"

#include <QCursor>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <cmath>

namespace tovi {

namespace {

// The common ease-out: fast at first, settling gently.
QEasingCurve easeOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

}  // namespace

DetailReveal::DetailReveal(const QString& detail, QColor tint, QWidget* parent)
    : QWidget(parent),
      box_(new DetailBox(detail, tint, this)),
      fade_(new QGraphicsOpacityEffect),
      presenceAnimation_(new QVariantAnimation(this)),
      spaceAnimation_(new QVariantAnimation(this)) {
  // Fixed holds the height to sizeHint(), which is space_, so setSpace() is what moves the rows
  // below.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  box_->setGraphicsEffect(fade_);
  box_->hide();
  setPresence(0);
  presenceAnimation_->setObjectName(QStringLiteral("presence"));
  spaceAnimation_->setObjectName(QStringLiteral("space"));
  for (QVariantAnimation* animation : {presenceAnimation_, spaceAnimation_}) animation->setEasingCurve(easeOut());
  connect(presenceAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setPresence(value.toDouble()); });
  connect(presenceAnimation_, &QVariantAnimation::finished, this, [this] {
    // A fade-in ends here too, and its box must stay.
    if (!shown_) box_->hide();
  });
  connect(spaceAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setSpace(int(std::lround(value.toDouble()))); });
}

DetailReveal::~DetailReveal() { keeping_.request_stop(); }

void DetailReveal::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  keeping_.request_stop();
  if (shown) {
    box_->show();
    animate(presenceAnimation_, 1, showDuration);
    animate(spaceAnimation_, fullHeight(), showDuration);
    return;
  }
  animate(presenceAnimation_, 0, hideDuration);
  if (pointerBelowTop()) {
    spaceAnimation_->stop();
    // A stop source stays stopped once asked, so each watch needs a fresh one.
    keeping_ = std::stop_source();
    closeWhenPointerLeaves(this, keeping_.get_token());
  } else {
    animate(spaceAnimation_, 0, hideDuration);
  }
}

void DetailReveal::reset() {
  shown_ = false;
  keeping_.request_stop();
  presenceAnimation_->stop();
  spaceAnimation_->stop();
  // An animation stopped midway does not emit finished(), so the box is hidden here.
  box_->hide();
  setPresence(0);
  setSpace(0);
}

QSize DetailReveal::sizeHint() const { return {0, space_}; }

QSize DetailReveal::minimumSizeHint() const { return sizeHint(); }

void DetailReveal::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A wider or narrower row wraps the text anew: a box that is all there takes its new height.
  if (shown_ && spaceAnimation_->state() == QAbstractAnimation::Stopped) setSpace(fullHeight());
  setPresence(presence_);
}

int DetailReveal::fullHeight() const { return gapAbove + box_->heightForWidth(width()); }

void DetailReveal::animate(QVariantAnimation* animation, double to, std::chrono::milliseconds duration) {
  animation->stop();
  // Starting from the present value avoids a jump when the direction turns midway: hidden at
  // presence 0.4, the box fades from 0.4 to 0.
  animation->setStartValue(animation == presenceAnimation_ ? presence_ : double(space_));
  animation->setEndValue(to);
  animation->setDuration(int(duration.count()));
  animation->start();
}

void DetailReveal::setPresence(double presence) {
  presence_ = presence;
  fade_->setOpacity(presence);
  // Slides from above its place: the part not yet in is cut off by the space's top edge.
  const int height = box_->heightForWidth(width());
  // For a box 57 high, presence 0 gives 3 - 60 = -57, wholly above the top edge; 0.5 gives -27 and
  // 1 gives 3.
  box_->setGeometry(0, gapAbove + int(std::lround(-(1 - presence) * (gapAbove + height))), width(), height);
}

void DetailReveal::setSpace(int space) {
  // Also ends the round trip with resizeEvent(): the resize a new space brings asks for the same
  // space again and stops here.
  if (space == space_) return;
  space_ = space;
  updateGeometry();
}

QCoro::Task<> DetailReveal::closeWhenPointerLeaves(QPointer<DetailReveal> self, std::stop_token stop) {
  while (true) {
    // Made before the co_await: GCC 12 mishandles a temporary awaited inside a condition.
    auto waiting = Async::sleep(pointerCheck, stop);
    const bool waited = co_await waiting;
    // The widget may have been destroyed during the wait, so `self` is checked before it is used.
    if (!waited || stop.stop_requested() || !self) co_return;
    if (!self->pointerBelowTop()) break;
  }
  self->animate(self->spaceAnimation_, 0, hideDuration);
}

bool DetailReveal::pointerBelowTop() const {
  // The row gives only the sides: a pointer over rows further down still holds the space. With a
  // left edge at 100 and a width of 400, x from 100 to 499 counts.
  const QWidget* row = parentWidget() ? parentWidget() : this;
  const QWidget* page = window();
  const QPoint at = QCursor::pos();
  const QRect window(page->mapToGlobal(QPoint(0, 0)), page->size());
  const int left = row->mapToGlobal(QPoint(0, 0)).x();
  return window.contains(at) && at.x() >= left && at.x() < left + row->width() &&
         at.y() >= mapToGlobal(QPoint(0, 0)).y();
}

}  // namespace tovi
