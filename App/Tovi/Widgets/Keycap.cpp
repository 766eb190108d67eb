/*
 * Draws a key as a small cap that can light up, at once or by a fade. A single value from 0
 * (plain) to 1 (lit) drives the picture: the animation moves it and asks for a repaint, and
 * painting blends the two looks by it.
 */
#include "Tovi/Widgets/Keycap.h"

#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace tovi {

namespace {

constexpr qreal radius = 6;

QFont labelFont() { return FontCatalog::systemFont(12, FontCatalog::Weight::semibold); }

}  // namespace

Keycap::Keycap(QString label, bool lit, int width, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), lit_(lit), width_(width), glow_(lit ? 1 : 0) {
  // Needs the label and the least width already set, as sizeHint() measures with both. The size is
  // not worked out again later.
  setFixedSize(sizeHint());
  fade_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    glow_ = value.toReal();
    update();
  });
}

void Keycap::setLit(bool lit, std::chrono::milliseconds fade) {
  lit_ = lit;
  // Stopped even for an immediate change, or a fade still running would go on overwriting the glow
  // set below.
  fade_.stop();
  if (fade.count() <= 0) {
    glow_ = lit ? 1 : 0;
    update();
    return;
  }
  fade_.setDuration(int(fade.count()));
  // Starts from the glow reached so far, so a change of mind midway does not jump: a cap lit to
  // 0.4 and then switched off fades from 0.4 to 0.
  fade_.setStartValue(glow_);
  fade_.setEndValue(lit ? 1.0 : 0.0);
  fade_.start();
}

QSize Keycap::sizeHint() const {
  // Names such as "Space" or "F12" get room on both sides; single signs keep the least width.
  const qreal padding = label_.size() > 2 ? 6 : 0;
  const qreal text = QFontMetricsF(labelFont()).horizontalAdvance(label_);
  // Rounded up so the text is not cut. With a least width of 24, a "Space" measuring 34.2 gives
  // 34.2 + 12 = 46.2, so 47; a sign measuring 8.1 gives 9 and stays at 24.
  return {std::max(width_, int(std::ceil(text + 2 * padding))), capHeight};
}

void Keycap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Leave a point at the bottom for the shadow.
  const QRectF cap = QRectF(rect()).adjusted(0, 0, 0, -1);
  const QColor accent = SettingsStyle::accent(*this);
  QLinearGradient litFill(0, 0, 0, cap.height());
  litFill.setColorAt(0, accent.lighter(115));
  litFill.setColorAt(1, accent);

  // The plain cap, then the lit one over it as far as the cap glows.
  const auto drawCap = [&](const QBrush& fill, qreal shadow, qreal border, const QColor& text) {
    // The shadow is the cap's own shape moved down one point, into the strip kept free for it.
    painter.fillPath(SettingsStyle::rounded(cap.translated(0, 1), radius),
                     QColor::fromRgbF(0, 0, 0, float(shadow)));
    painter.fillPath(SettingsStyle::rounded(cap, radius), fill);
    if (border > 0) SettingsStyle::strokeInside(painter, cap, radius, SettingsStyle::primary(*this, border));
    painter.setPen(text);
    painter.setFont(labelFont());
    painter.drawText(cap, Qt::AlignCenter, label_);
  };
  if (glow_ < 1) {
    // At a glow of 0.25 the plain cap is painted at 0.75 and the lit one over it at 0.25; at
    // either end just one of them is drawn.
    painter.setOpacity(1 - glow_);
    drawCap(SettingsStyle::primary(*this, 0.07), 0.08, 0.12, SettingsStyle::primary(*this, 0.55));
  }
  if (glow_ > 0) {
    painter.setOpacity(glow_);
    drawCap(litFill, 0.25, 0, Qt::white);
  }
}

}  // namespace tovi
