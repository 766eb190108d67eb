#pragma once

#include <cstdint>
#include <optional>

// The link between stored key combinations and X11 keys: key codes of the
// key-name table to keysyms and back, and modifier masks to X modifier states
// (command = Control, option = Mod1/Alt, control = Mod4/Super, shift = Shift).
// Pure tables; no X connection.
namespace tovi::X11Keys {

// The keysym of a named key: letters as lower case, punctuation unshifted
// (key code 21 -> XK_4, 27 -> XK_minus, 116 -> XK_Prior). Nothing for codes
// without a name.
std::optional<std::uint32_t> keysym(std::uint32_t keyCode);
// The key code of a keysym of the table; upper-case letters give their key too.
std::optional<std::uint32_t> keyCode(std::uint32_t keysym);

// The X modifier state of a KeyCombo modifier mask; other bits are dropped.
std::uint16_t modifierState(std::uint32_t modifiers);
// The KeyCombo modifier mask of an X event state. Lock, NumLock and the other
// modifier and button bits are dropped.
std::uint32_t carbonModifiers(std::uint16_t state);

}  // namespace tovi::X11Keys
