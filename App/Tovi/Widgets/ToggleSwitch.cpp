/*
 * Paints a two-state switch on top of QAbstractButton, which brings the checked state, the mouse
 * and keyboard handling and the repaint after a change; this adds the fixed size, the focus and
 * cursor settings and the drawing.
 */
#include "Tovi/Widgets/ToggleSwitch.h"

#include "Tovi/Widgets/SettingsStyle.h"

#include <QPainter>

namespace tovi {

namespace {

// The small control size.
constexpr QSize trackSize{32, 18};
constexpr qreal knobInset = 2;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

QSize ToggleSwitch::sizeHint() const { return trackSize; }

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.5);
  const QRectF track(rect());
  const qreal radius = track.height() / 2;
  painter.fillPath(SettingsStyle::rounded(track, radius),
                   isChecked() ? SettingsStyle::accent(*this) : SettingsStyle::primary(*this, 0.15));
  if (hasFocus()) SettingsStyle::strokeInside(painter, track, radius, SettingsStyle::primary(*this, 0.35));

  // In the 32 x 18 track the knob is 18 - 2 * 2 = 14 points wide. Its left edge is at 2 when off
  // and at 32 - 2 - 14 = 16 when on; QRectF::right() is left plus width, without the one less of
  // QRect.
  const qreal knob = track.height() - 2 * knobInset;
  const qreal x = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
  const QRectF knobRect(x, knobInset, knob, knob);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 40));
  painter.drawEllipse(knobRect.translated(0, 0.5));
  painter.setBrush(Qt::white);
  painter.drawEllipse(knobRect);
}

}  // namespace tovi
