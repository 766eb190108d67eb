#include "ToviKit/Hotkeys/HotkeyAction.h"

#include <QCoreApplication>

namespace tovi {

namespace {

struct Row {
  const char* title;
  std::optional<KeyCombo> defaultCombo;
  KeyCombo standardCombo;
};

// Indexed by the action, in declaration order.
constexpr std::array<Row, 12> rows{{
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Area"), KeyCombo::area, KeyCombo::systemArea},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Screen"), KeyCombo::screen, KeyCombo::systemScreen},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Window"), KeyCombo::window, KeyCombo::systemWindow},
    {QT_TRANSLATE_NOOP("HotkeyAction", "All-in-One"), KeyCombo::allInOne, KeyCombo::systemPanel},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Previous Area"), KeyCombo::repeatArea, KeyCombo::repeatArea},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Text"), KeyCombo::text, KeyCombo::text},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Scrolling Capture"), KeyCombo::scrolling, KeyCombo::scrolling},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Record Screen"), KeyCombo::record, KeyCombo::record},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Record GIF"), KeyCombo::recordGIF, KeyCombo::recordGIF},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Open History"), KeyCombo::history, KeyCombo::history},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Screen to Clipboard"), std::nullopt,
     KeyCombo::systemScreenCopy},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Area to Clipboard"), std::nullopt, KeyCombo::systemAreaCopy},
}};

const Row& row(HotkeyAction action) { return rows[size_t(action)]; }

}  // namespace

QString title(HotkeyAction action) { return QCoreApplication::translate("HotkeyAction", row(action).title); }

std::optional<KeyCombo> defaultCombo(HotkeyAction action) { return row(action).defaultCombo; }

std::optional<KeyCombo> standardCombo(HotkeyAction action) { return row(action).standardCombo; }

}  // namespace tovi
