/*
 * Keeps a switch and a bound Boolean in step: a click stores the new state, then the switch is set
 * from what the binding gives back.
 */
#include "Tovi/Settings/ToggleRow.h"

#include "Tovi/Widgets/ToggleSwitch.h"

namespace tovi {

ToggleRow::ToggleRow(RowContent content, Binding<bool> isOn, QWidget* parent)
    : ToggleRow(std::move(content), std::move(isOn), new ToggleSwitch, parent) {}

ToggleRow::ToggleRow(RowContent content, Binding<bool> isOn, ToggleSwitch* toggle, QWidget* parent)
    : SettingRow(std::move(content), toggle, parent), isOn_(std::move(isOn)), switch_(toggle) {
  refresh();
  connect(switch_, &ToggleSwitch::clicked, this, [this](bool checked) {
    isOn_.set(checked);
    // Shows the stored value, should the binding not have kept `checked`.
    refresh();
  });
}

void ToggleRow::refresh() { switch_->setChecked(isOn_.get()); }

}  // namespace tovi
