/*
 * Shows a key combination as a row of caps that are made anew on each change, while the "None"
 * label is made once, stays in the layout and is only shown or hidden.
 */
#include "Tovi/Widgets/KeycapsView.h"

#include "Tovi/Widgets/Keycap.h"
#include "Tovi/Widgets/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tovi {

namespace {

constexpr int capWidth = 26;

}  // namespace

KeycapsView::KeycapsView(std::optional<KeyCombo> combo, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), none_(new QLabel(tr("None"), this)) {
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(3);
  none_->setFont(SettingsStyle::caption());
  row_->addWidget(none_, 0, Qt::AlignVCenter);
  setCombo(combo);
}

QStringList KeycapsView::keys(KeyCombo combo) {
  return KeyCombo::modifierNames(combo.modifiers) << KeyCombo::keyName(combo.keyCode);
}

void KeycapsView::setCombo(std::optional<KeyCombo> combo) {
  // Deleting a cap also takes it out of the layout and of this widget's children, so only the list
  // is left to empty.
  qDeleteAll(caps_);
  caps_.clear();
  none_->setVisible(!combo);
  if (combo) {
    for (const QString& label : keys(*combo)) {
      auto* cap = new Keycap(label, true, capWidth, this);
      row_->addWidget(cap, 0, Qt::AlignVCenter);
      caps_ << cap;
    }
  }
  // Other caps take other room: the layouts around are told at once.
  updateGeometry();
}

}  // namespace tovi
