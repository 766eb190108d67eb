/*
 * Translates stored key combinations to X11 terms and back by searching two constant tables. Each
 * table is read in both directions, so a changed pair alters a lookup and its reverse together.
 * The functions keep no state and can be called in any order. A key without an entry gives
 * nothing, while a modifier without one just drops out of the result.
 */
#include "Platform/X11Keys.h"

#include "ToviKit/Hotkeys/KeyCombo.h"

#include <X11/keysym.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <array>
#include <utility>

namespace tovi::X11Keys {

namespace {

// Every key of KeyCombo's name table, by key code (US key positions).
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 81> keysyms{{
    {0, XK_a},       {1, XK_s},          {2, XK_d},
    {3, XK_f},       {4, XK_h},          {5, XK_g},
    {6, XK_z},       {7, XK_x},          {8, XK_c},
    {9, XK_v},       {11, XK_b},         {12, XK_q},
    {13, XK_w},      {14, XK_e},         {15, XK_r},
    {16, XK_y},      {17, XK_t},         {18, XK_1},
    {19, XK_2},      {20, XK_3},         {21, XK_4},
    {22, XK_6},      {23, XK_5},         {24, XK_equal},
    {25, XK_9},      {26, XK_7},         {27, XK_minus},
    {28, XK_8},      {29, XK_0},         {30, XK_bracketright},
    {31, XK_o},      {32, XK_u},         {33, XK_bracketleft},
    {34, XK_i},      {35, XK_p},         {36, XK_Return},
    {37, XK_l},      {38, XK_j},         {39, XK_apostrophe},
    {40, XK_k},      {41, XK_semicolon}, {42, XK_backslash},
    {43, XK_comma},  {44, XK_slash},     {45, XK_n},
    {46, XK_m},      {47, XK_period},    {48, XK_Tab},
    {49, XK_space},  {50, XK_grave},     {51, XK_BackSpace},
    {53, XK_Escape}, {64, XK_F17},       {79, XK_F18},
    {80, XK_F19},    {90, XK_F20},       {96, XK_F5},
    {97, XK_F6},     {98, XK_F7},        {99, XK_F3},
    {100, XK_F8},    {101, XK_F9},       {103, XK_F11},
    {105, XK_F13},   {106, XK_F16},      {107, XK_F14},
    {109, XK_F10},   {111, XK_F12},      {113, XK_F15},
    {115, XK_Home},  {116, XK_Prior},    {117, XK_Delete},
    {118, XK_F4},    {119, XK_End},      {120, XK_F2},
    {121, XK_Next},  {122, XK_F1},       {123, XK_Left},
    {124, XK_Right}, {125, XK_Down},     {126, XK_Up},
}};

// Both columns must stay free of shared bits, or a trip through modifierState() and back would add
// a modifier that was not there.
constexpr std::array<std::pair<std::uint32_t, std::uint16_t>, 4> modifierBits{{
    {KeyCombo::command, XCB_MOD_MASK_CONTROL},
    {KeyCombo::option, XCB_MOD_MASK_1},
    {KeyCombo::control, XCB_MOD_MASK_4},
    {KeyCombo::shift, XCB_MOD_MASK_SHIFT},
}};

}  // namespace

std::optional<std::uint32_t> keysym(std::uint32_t keyCode) {
  const auto* entry =
      std::find_if(keysyms.begin(), keysyms.end(), [keyCode](const auto& e) { return e.first == keyCode; });
  if (entry == keysyms.end()) return std::nullopt;
  return entry->second;
}

std::optional<std::uint32_t> keyCode(std::uint32_t keysym) {
  // Shift turns a letter's keysym upper case; it is still the same key.
  if (keysym >= XK_A && keysym <= XK_Z) keysym += XK_a - XK_A;
  // XK_A is 0x41, becomes 0x61 (XK_a) above and is found as key code 0. Only letters are folded:
  // XK_exclam, Shift and 1 on a US keyboard, is not in the table and gives nothing.
  const auto* entry =
      std::find_if(keysyms.begin(), keysyms.end(), [keysym](const auto& e) { return e.second == keysym; });
  // Nothing rather than 0, since 0 is the key code of XK_a.
  if (entry == keysyms.end()) return std::nullopt;
  return entry->first;
}

std::uint16_t modifierState(std::uint32_t modifiers) {
  std::uint16_t state = 0;
  for (const auto& [mask, bit] : modifierBits) {
    if (modifiers & mask) state |= bit;
  }
  return state;
}

std::uint32_t carbonModifiers(std::uint16_t state) {
  std::uint32_t modifiers = 0;
  for (const auto& [mask, bit] : modifierBits) {
    // A state of 0x15 is Shift, Control and Mod2; it gives shift and command, and Mod2, where Num
    // Lock often sits, matches no pair.
    if (state & bit) modifiers |= mask;
  }
  return modifiers;
}

}  // namespace tovi::X11Keys
