/*
 * Fixes a checkable button's size and keeps focus off it.
 */
#include "Tovi/Editor/PaintedButton.h"

namespace tovi {

PaintedButton::PaintedButton(QSize size, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent), size_(size) {
  setCheckable(true);
  setFixedSize(size);
  setFocusPolicy(Qt::NoFocus);
  setToolTip(toolTip);
}

QSize PaintedButton::sizeHint() const { return size_; }

// Empty, so a click still emits clicked but leaves the checked state to setChecked.
void PaintedButton::nextCheckState() {}

}  // namespace tovi
