#pragma once

#include "ToviKit/Model/Size.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

// Frames for the video benchmarks, as a screen recording of a demonstration shows them: a
// moving card with a caption over a gradient.
namespace bench {

inline void videoScene(QPainter& p, int index, tovi::Size size) {
  QLinearGradient sky(0, 0, 0, size.height);
  sky.setColorAt(0, QColor(40, 70, 140));
  sky.setColorAt(1, QColor(200, 90, 120));
  p.fillRect(QRectF(0, 0, size.width, size.height), sky);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card(40 + index * size.width / 80, size.height / 3, size.width / 3, size.height / 4);
  p.setBrush(QColor(246, 246, 246));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(card, 16, 16);
  QFont font("DejaVu Sans");
  font.setPixelSize(int(size.height / 18));
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(card, Qt::AlignCenter, QStringLiteral("Frame %1").arg(index));
}

}  // namespace bench
