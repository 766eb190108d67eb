/*
 * Answers what each hotkey action is called and which key combinations it has, all from one
 * constant table. The four public functions go through row, which uses the action's position in
 * the enum as the index, so a change to the enum's order must be made in the table too. Titles and
 * subtitles are stored as English source text and translated when asked for.
 */
#include "ToviKit/Hotkeys/HotkeyAction.h"

#include <QCoreApplication>

namespace tovi {

namespace {

struct Row {
  const char* title;
  const char* subtitle;
  // Empty in the last two rows, whose actions have a combination in the standard scheme only.
  std::optional<KeyCombo> defaultCombo;
  // Not optional, so standardCombo has a value for each action; six rows, from repeatArea to
  // openHistory, repeat their default combination here.
  KeyCombo standardCombo;
};

// Indexed by the action, in declaration order.
constexpr std::array<Row, 12> rows{{
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Area"),
     QT_TRANSLATE_NOOP("HotkeyAction", "Drag over what you want."), KeyCombo::area, KeyCombo::systemArea},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Screen"),
     QT_TRANSLATE_NOOP("HotkeyAction", "The screen under the pointer."), KeyCombo::screen,
     KeyCombo::systemScreen},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Window"),
     QT_TRANSLATE_NOOP("HotkeyAction", "Click a window."), KeyCombo::window, KeyCombo::systemWindow},
    {QT_TRANSLATE_NOOP("HotkeyAction", "All-in-One"),
     QT_TRANSLATE_NOOP("HotkeyAction", "Choose an area, then capture, copy text, pin or record."),
     KeyCombo::allInOne, KeyCombo::systemPanel},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Previous Area"),
     QT_TRANSLATE_NOOP("HotkeyAction", "The same area as last time, at once."), KeyCombo::repeatArea,
     KeyCombo::repeatArea},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Text"),
     QT_TRANSLATE_NOOP("HotkeyAction", "Select text anywhere and it's on the clipboard."), KeyCombo::text,
     KeyCombo::text},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Scrolling Capture"),
     QT_TRANSLATE_NOOP("HotkeyAction", "A long page as one tall image."), KeyCombo::scrolling,
     KeyCombo::scrolling},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Record Screen"),
     QT_TRANSLATE_NOOP("HotkeyAction", "Start or stop a screen recording."), KeyCombo::record,
     KeyCombo::record},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Record GIF"), QT_TRANSLATE_NOOP("HotkeyAction", "Record a GIF."),
     KeyCombo::recordGIF, KeyCombo::recordGIF},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Open History"),
     QT_TRANSLATE_NOOP("HotkeyAction", "Every capture, searchable by its text."), KeyCombo::history,
     KeyCombo::history},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Screen to Clipboard"),
     QT_TRANSLATE_NOOP("HotkeyAction", "The screen, straight to the clipboard."), std::nullopt,
     KeyCombo::systemScreenCopy},
    {QT_TRANSLATE_NOOP("HotkeyAction", "Capture Area to Clipboard"),
     QT_TRANSLATE_NOOP("HotkeyAction", "An area, straight to the clipboard."), std::nullopt,
     KeyCombo::systemAreaCopy},
}};

// The action must be a declared enumerator: captureArea is 0 and reads the first row,
// captureAreaToClipboard is 11 and reads the last.
const Row& row(HotkeyAction action) { return rows[size_t(action)]; }

}  // namespace

// The context must be the same "HotkeyAction" as in the table's QT_TRANSLATE_NOOP marks; under
// another one the lookup misses and the English text comes back.
QString title(HotkeyAction action) { return QCoreApplication::translate("HotkeyAction", row(action).title); }

QString subtitle(HotkeyAction action) {
  return QCoreApplication::translate("HotkeyAction", row(action).subtitle);
}

std::optional<KeyCombo> defaultCombo(HotkeyAction action) { return row(action).defaultCombo; }

std::optional<KeyCombo> standardCombo(HotkeyAction action) { return row(action).standardCombo; }

}  // namespace tovi
