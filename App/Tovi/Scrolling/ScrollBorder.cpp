/*
 * Draws a dashed rounded line and cuts the window to that same line. paintEvent and line() share
 * drawLine, so the mask made on each resize matches what is painted. A change to the line's shape
 * therefore belongs in drawLine.
 */
#include "Tovi/Scrolling/ScrollBorder.h"

#include "Platform/FloatingPanels.h"
#include "Tovi/Widgets/SettingsStyle.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

namespace tovi {

ScrollBorder::ScrollBorder(bool passesInput, QWidget* parent) : QWidget(parent) {
  FloatingPanels::setUp(this, passesInput ? FloatingPanels::Input::passesThrough : FloatingPanels::Input::taken);
  setAttribute(Qt::WA_TranslucentBackground);
}

void ScrollBorder::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawLine(painter);
}

void ScrollBorder::drawLine(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(SettingsStyle::accent(*this), lineWidth, Qt::CustomDashLine, Qt::FlatCap);
  // Dash lengths are given in line widths.
  pen.setDashPattern({dash / lineWidth, gap / lineWidth});
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // The pen is centred on its path: a path 2 inside the edge paints from 1 to 3, which leaves the
  // margin free, and a path radius of 2 gives the outer edge its 3.
  const qreal inset = margin + lineWidth / 2;
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius - lineWidth / 2,
                          radius - lineWidth / 2);
}

QImage ScrollBorder::line() const {
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, which would otherwise end up in the mask.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  drawLine(painter);
  return image;
}

void ScrollBorder::resizeEvent(QResizeEvent*) {
  // Cut to the dashes themselves: without a compositor the gaps would show black.
  setMask(QBitmap::fromImage(line().createAlphaMask(Qt::ThresholdAlphaDither)));
}

}  // namespace tovi
