/*
 * Turns pointer positions into times and times into positions along one track. A press picks the
 * handle, and moves go to that handle until the release. The bar doesn't move its own handles:
 * onMove_ gets the time, and the drawing changes only when show() brings the new range.
 */
#include "Tovi/Recording/TrimBar.h"

#include "Tovi/Recording/TrimRange.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tovi {

namespace {

constexpr double handleWidth = 10;

}  // namespace

TrimBar::TrimBar(OnMove onMove, QWidget* parent) : QWidget(parent), onMove_(std::move(onMove)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::SizeHorCursor);
}

void TrimBar::show(const TrimRange& range) {
  duration_ = range.duration();
  start_ = range.start();
  end_ = range.end();
  update();
}

QSize TrimBar::sizeHint() const { return {300, 32}; }

QRectF TrimBar::track() const {
  // The handles are drawn outside the kept part, so the track leaves one handle's width free at
  // both ends.
  return QRectF(rect()).adjusted(handleWidth, 4, -handleWidth, -4);
}

double TrimBar::xOf(qint64 milliseconds) const {
  const QRectF t = track();
  // Before a range is shown the duration is 0; every time then sits at the left end instead of
  // dividing by zero.
  return duration_ > 0 ? t.left() + t.width() * double(milliseconds) / double(duration_) : t.left();
}

qint64 TrimBar::timeAt(double x) const {
  const QRectF t = track();
  if (t.width() <= 0) return 0;
  // In a widget 320 wide the track runs from 10 to 310; with 6000 ms, x = 160 gives 3000.
  // Positions beyond the track give 0 or the full duration.
  return std::llround(std::clamp((x - t.left()) / t.width(), 0.0, 1.0) * double(duration_));
}

void TrimBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF t = track();
  p.setPen(Qt::NoPen);
  p.setBrush(palette().color(QPalette::Mid));
  p.drawRoundedRect(t, 4, 4);
  // The kept part, framed in the highlight colour with a handle at each end.
  const QRectF kept(QPointF(xOf(start_), t.top()), QPointF(xOf(end_), t.bottom()));
  const QColor highlight = palette().color(QPalette::Highlight);
  p.setBrush(highlight.lighter(160));
  p.drawRect(kept);
  p.setBrush(highlight);
  p.drawRoundedRect(QRectF(kept.left() - handleWidth, t.top(), handleWidth, t.height()), 3, 3);
  p.drawRoundedRect(QRectF(kept.right(), t.top(), handleWidth, t.height()), 3, 3);
}

void TrimBar::mousePressEvent(QMouseEvent* event) {
  const double x = event->position().x();
  // At equal distance the start handle wins.
  dragged_ = std::abs(x - xOf(start_)) <= std::abs(x - xOf(end_)) ? Handle::start : Handle::end;
  onMove_(*dragged_, timeAt(x));
}

void TrimBar::mouseMoveEvent(QMouseEvent* event) {
  if (dragged_) onMove_(*dragged_, timeAt(event->position().x()));
}

void TrimBar::mouseReleaseEvent(QMouseEvent*) { dragged_.reset(); }

}  // namespace tovi
