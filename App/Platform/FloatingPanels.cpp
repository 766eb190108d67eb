#include "Platform/FloatingPanels.h"

#include <QPainterPath>
#include <QRegion>

namespace tovi {

void FloatingPanels::setUp(QWidget* panel, Input input) {
  Qt::WindowFlags flags =
      Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
  if (input == Input::passesThrough) flags |= Qt::WindowTransparentForInput;
  panel->setWindowFlags(flags);
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
}

void FloatingPanels::roundCorners(QWidget* panel, qreal radius) {
  QPainterPath shape;
  shape.addRoundedRect(QRectF(panel->rect()), radius, radius);
  panel->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

}  // namespace tovi
