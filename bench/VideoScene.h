#pragma once

#include "ToviKit/Model/Size.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

// A demonstration-like video frame: a card with a caption naming the frame crosses a
// gradient, coming back in from the left when it has left on the right.
namespace bench {

inline void videoScene(QPainter& p, int index, tovi::Size size) {
  QLinearGradient sky(0, 0, 0, size.height);
  sky.setColorAt(0, QColor(40, 70, 140));
  sky.setColorAt(1, QColor(200, 90, 120));
  p.fillRect(QRectF(0, 0, size.width, size.height), sky);
  p.setRenderHint(QPainter::Antialiasing);
  const double x = 40 + std::fmod(index * size.width / 80, size.width);
  const QRectF card(x, size.height / 3, size.width / 3, size.height / 4);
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
