/*
 * Draws a dashed red rounded outline on a translucent floating panel and cuts the window to its
 * outer band. Painting and the mask both start from the current rect, so whoever sizes the panel
 * moves them together.
 */
#include "Tovi/Recording/AreaBorder.h"

#include "Platform/FloatingPanels.h"
#include "Tovi/Recording/RecordingWindows.h"

#include <QPainter>
#include <QRegion>

namespace tovi {

AreaBorder::AreaBorder(bool clickThrough) {
  FloatingPanels::setUp(this, clickThrough ? FloatingPanels::Input::passesThrough : FloatingPanels::Input::taken);
  setAttribute(Qt::WA_TranslucentBackground);
}

void AreaBorder::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor::fromRgbF(1, 59 / 255.0, 48 / 255.0, 0.9), lineWidth, Qt::CustomDashLine, Qt::FlatCap,
           Qt::MiterJoin);
  // Dash lengths are given in line widths.
  pen.setDashPattern({dash / lineWidth, gap / lineWidth});
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Stroked inside the rounded rectangle inset from the edge.
  const qreal edge = inset + lineWidth / 2;
  // The pen straddles its path: with inset 1 and width 2 the path runs 2 from the edge and the
  // line covers 1 to 3. The path's radius of 2 gives the line's outer side the full 3.
  painter.drawRoundedRect(QRectF(rect()).adjusted(edge, edge, -edge, -edge), radius - lineWidth / 2,
                          radius - lineWidth / 2);
}

void AreaBorder::resizeEvent(QResizeEvent*) {
  const int ring = int(RecordingWindows::borderGrowth);
  setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(ring, ring, -ring, -ring))));
}

}  // namespace tovi
