/*
 * Paints the model's text in a capsule and fades the panel in and out as the text comes and goes.
 * follow() reacts to each change of the model, copies the text into shown_, recuts the window mask
 * and starts the fade. Painting and the mask both use capsule(), so the visible shape and the cut
 * agree.
 */
#include "Tovi/Recording/KeystrokeView.h"

#include "Platform/FloatingPanels.h"
#include "Tovi/Recording/KeystrokeModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

namespace tovi {

namespace {

QFont capsuleFont(const QFont& base) {
  QFont font = base;
  font.setPixelSize(int(KeystrokeView::fontSize));
  font.setWeight(QFont::DemiBold);
  return font;
}

}  // namespace

KeystrokeView::KeystrokeView(KeystrokeModel& model) : model_(model) {
  FloatingPanels::setUp(this);
  setAttribute(Qt::WA_TranslucentBackground);
  fade_.setDuration(fadeMilliseconds);
  fade_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  // finished comes when a fade runs to its end, not when follow() stops it midway. Text present at
  // that point means it was a fade-in, and the panel stays.
  connect(&fade_, &QVariantAnimation::finished, this, [this] {
    if (!model_.text()) hide();
  });
  connect(&model_, &KeystrokeModel::textChanged, this, &KeystrokeView::follow);
}

QRectF KeystrokeView::capsule() const {
  if (shown_.isEmpty()) return {};
  const QFontMetricsF metrics(capsuleFont(font()));
  // Long text is held to the panel's width. Short text gets 18 on each side, so an advance of 40
  // makes a capsule 76 wide.
  const QSizeF size(std::min<qreal>(metrics.horizontalAdvance(shown_) + 2 * paddingX, width()),
                    std::min<qreal>(metrics.height() + 2 * paddingY, height()));
  return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void KeystrokeView::follow() {
  fade_.stop();
  if (const auto& text = model_.text()) {
    // A key that replaces a visible one, or arrives during the fade-out, is shown at full opacity
    // at once instead of fading in again.
    const bool entering = shown_.isEmpty() || isHidden();
    shown_ = *text;
    cut();
    if (entering) {
      fade_.setStartValue(0.0);
      fade_.setEndValue(1.0);
      fade_.start();
      show();
    }
    update();
    return;
  }
  // shown_ is left as it is, so the old text can still be painted while it fades.
  if (isHidden()) return;
  fade_.setStartValue(1.0);
  fade_.setEndValue(0.0);
  fade_.start();
}

void KeystrokeView::cut() {
  QPainterPath shape;
  shape.addRoundedRect(capsule(), radius, radius);
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void KeystrokeView::resizeEvent(QResizeEvent*) { cut(); }

void KeystrokeView::paintEvent(QPaintEvent*) {
  if (shown_.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // With no fade running the capsule is opaque, which is what a fade-in stopped by the next key
  // relies on.
  const qreal opacity = fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toReal() : 1.0;
  painter.setOpacity(opacity);
  const QRectF box = capsule();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgbF(0, 0, 0, fill));
  painter.drawRoundedRect(box, radius, radius);
  painter.setFont(capsuleFont(font()));
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, shown_);
}

}  // namespace tovi
