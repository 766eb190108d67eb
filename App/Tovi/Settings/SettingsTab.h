#pragma once

#include "ToviKit/Model/RawValue.h"

#include <QString>

class QWidget;

namespace tovi {

class RowIcon;

// The pages of the settings window, in sidebar order. Raw values are the case names; the
// snapshot mode names its pictures after them.
enum class SettingsTab { general, saving, thumbnails, capture, recording, shortcuts, history, about };

template <>
struct RawValues<SettingsTab> {
  static constexpr std::array<std::pair<SettingsTab, std::string_view>, 8> table{{
      {SettingsTab::general, "general"},
      {SettingsTab::saving, "saving"},
      {SettingsTab::thumbnails, "thumbnails"},
      {SettingsTab::capture, "capture"},
      {SettingsTab::recording, "recording"},
      {SettingsTab::shortcuts, "shortcuts"},
      {SettingsTab::history, "history"},
      {SettingsTab::about, "about"},
  }};
};

// The page's title in the sidebar.
QString title(SettingsTab tab);
// The page's tinted icon in the sidebar: its glyph, else its symbol.
RowIcon* makeIcon(SettingsTab tab, QWidget* parent);

}  // namespace tovi
