/*
 * Checks the tables between the app's key codes and X keysyms, and between its modifier bits and X
 * modifier masks, in both directions. The first test goes through a whole range of codes to tie
 * the table to the key names, the second pins chosen pairs and the one-way cases, and the third
 * covers the modifiers. They are pure lookups, with no X connection.
 */
#include "Platform/X11Keys.h"
#include "ToviKit/Hotkeys/KeyCombo.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include <set>

namespace X11Keys = tovi::X11Keys;
using tovi::KeyCombo;

TEST(X11Keys, EveryNamedKeyHasAKeysymAndBack) {
  std::set<uint32_t> seen;
  int named = 0;
  for (uint32_t code = 0; code < 512; ++code) {
    // A name starting with # marks a code that has no name of its own. Such a code must have no
    // keysym either, so a key added to one table alone fails here.
    const bool hasName = !KeyCombo::keyName(code).startsWith(u'#');
    const auto keysym = X11Keys::keysym(code);
    ASSERT_EQ(keysym.has_value(), hasName) << code;
    if (!keysym) continue;
    ++named;
    // A shared keysym would make the way back ambiguous, as keyCode() can return one code only.
    EXPECT_TRUE(seen.insert(*keysym).second) << "two keys share keysym " << *keysym;
    EXPECT_EQ(X11Keys::keyCode(*keysym), code);
  }
  // The loop would also pass with both tables short of the same key; the count catches that.
  EXPECT_EQ(named, 81);
}

TEST(X11Keys, KeysymsOfTheUsLayout) {
  // Codes don't follow the order of the characters: 21, 22 and 23 are 4, 6 and 5.
  const std::pair<uint32_t, uint32_t> rows[] = {
      {0, XK_a},           {21, XK_4},         {22, XK_6},      {23, XK_5},       {24, XK_equal},
      {39, XK_apostrophe}, {42, XK_backslash}, {50, XK_grave},  {36, XK_Return},  {48, XK_Tab},
      {49, XK_space},      {51, XK_BackSpace}, {53, XK_Escape}, {117, XK_Delete}, {115, XK_Home},
      {119, XK_End},       {116, XK_Prior},    {121, XK_Next},  {123, XK_Left},   {126, XK_Up},
      {122, XK_F1},        {96, XK_F5},        {90, XK_F20},
  };
  for (const auto& [code, keysym] : rows) {
    EXPECT_EQ(X11Keys::keysym(code), keysym) << code;
  }
  // A shifted letter is still its key; a shifted digit's symbol names no key.
  EXPECT_EQ(X11Keys::keyCode(XK_A), 0u);
  EXPECT_EQ(X11Keys::keyCode(XK_Z), 6u);
  EXPECT_EQ(X11Keys::keyCode(XK_dollar), std::nullopt);
  EXPECT_EQ(X11Keys::keyCode(XK_Print), std::nullopt);
  EXPECT_EQ(X11Keys::keyCode(XK_KP_Enter), std::nullopt);
  EXPECT_EQ(X11Keys::keysym(10), std::nullopt);
}

TEST(X11Keys, ModifierMapping) {
  EXPECT_EQ(X11Keys::modifierState(KeyCombo::command), XCB_MOD_MASK_CONTROL);
  EXPECT_EQ(X11Keys::modifierState(KeyCombo::option), XCB_MOD_MASK_1);
  EXPECT_EQ(X11Keys::modifierState(KeyCombo::control), XCB_MOD_MASK_4);
  EXPECT_EQ(X11Keys::modifierState(KeyCombo::shift), XCB_MOD_MASK_SHIFT);
  EXPECT_EQ(X11Keys::modifierState(KeyCombo::area.modifiers),
            XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT);
  // This value has every bit set except 8 to 15, so the four modifiers lie within those and the
  // rest is ignored.
  EXPECT_EQ(X11Keys::modifierState(0xFFFF00FFu), 0);
  // Lock keys, the unmapped modifiers and mouse buttons never count.
  EXPECT_EQ(X11Keys::carbonModifiers(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_5 |
                                     XCB_KEY_BUT_MASK_BUTTON_1),
            0u);
  EXPECT_EQ(X11Keys::carbonModifiers(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2), KeyCombo::command);
  // The 16 masks are all the combinations of four modifiers. Mask 5, for example, is command with
  // option, which becomes Control with Mod1 and must come back as the same two.
  for (uint32_t mask = 0; mask < 16; ++mask) {
    const uint32_t modifiers = (mask & 1 ? KeyCombo::command : 0) | (mask & 2 ? KeyCombo::shift : 0) |
                               (mask & 4 ? KeyCombo::option : 0) | (mask & 8 ? KeyCombo::control : 0);
    EXPECT_EQ(X11Keys::carbonModifiers(X11Keys::modifierState(modifiers)), modifiers);
  }
}
