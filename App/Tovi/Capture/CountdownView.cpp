/*
 * Draws the model's number afresh on each paint and keeps no copy, so a change needs only a
 * repaint.
 */
#include "Tovi/Capture/CountdownView.h"

#include "Tovi/Capture/CountdownModel.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QPainter>
#include <QPainterPath>

namespace tovi {

CountdownView::CountdownView(CountdownModel* model, QWidget* parent) : QWidget(parent), model_(model) {
  setFixedSize(side, side);
  // Without this the corners outside the rounded square would not be see-through.
  setAttribute(Qt::WA_TranslucentBackground);
  // update() has overloads; qOverload<>() picks the one without arguments, and the signal's number
  // is dropped.
  connect(model_, &CountdownModel::valueChanged, this, qOverload<>(&QWidget::update));
}

void CountdownView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath square;
  square.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  painter.fillPath(square, QColor::fromRgbF(0, 0, 0, 0.62f));

  painter.setFont(FontCatalog::systemFont(76, FontCatalog::Weight::semibold));
  painter.setPen(Qt::white);
  painter.drawText(rect(), Qt::AlignCenter, QString::number(model_->value()));
}

}  // namespace tovi
