/*
 * Paints a one-pixel line that leaves the first 58 pixels free.
 */
#include "Tovi/Settings/RowDivider.h"

#include "Tovi/Widgets/SettingsStyle.h"

#include <QPainter>

namespace tovi {

RowDivider::RowDivider(QWidget* parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RowDivider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // In a widget 400 wide this fills x from 58 to 399.
  painter.fillRect(QRect(leadingInset, 0, width() - leadingInset, 1), SettingsStyle::primary(*this, 0.1));
}

}  // namespace tovi
