#pragma once

#include "Tovi/Settings/Binding.h"
#include "Tovi/Settings/SettingRow.h"

namespace tovi {

class ToggleSwitch;

// A settings row whose control is a switch bound to a Boolean.
class ToggleRow : public SettingRow {
  Q_OBJECT

 public:
  ToggleRow(RowContent content, Binding<bool> isOn, QWidget* parent = nullptr);

  ToggleSwitch* toggle() const { return switch_; }
  // Shows the bound value again (after it changed elsewhere).
  void refresh();

 private:
  ToggleRow(RowContent content, Binding<bool> isOn, ToggleSwitch* toggle, QWidget* parent);

  Binding<bool> isOn_;
  ToggleSwitch* switch_;
};

}  // namespace tovi
