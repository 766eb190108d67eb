#pragma once

#include "ToviKit/Model/Result.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tovi {

// One key plus modifier keys, the unit of every global shortcut. It keeps the
// stored numbering: a virtual key code of the ANSI key positions (0 = A, 1 = S, ...)
// and a modifier mask of the four constants below. On X11 the command bit stands
// for Ctrl, option for Alt, control for Super and shift for Shift (the X11 key table in App/Platform maps them).
struct KeyCombo {
  std::uint32_t keyCode = 0;
  std::uint32_t modifiers = 0;

  static constexpr std::uint32_t command = 0x100;
  static constexpr std::uint32_t shift = 0x200;
  static constexpr std::uint32_t option = 0x800;
  static constexpr std::uint32_t control = 0x1000;

  // The application's own scheme.
  static const KeyCombo area;
  static const KeyCombo screen;
  static const KeyCombo allInOne;
  static const KeyCombo window;
  static const KeyCombo repeatArea;
  static const KeyCombo text;
  static const KeyCombo scrolling;
  static const KeyCombo record;
  static const KeyCombo recordGIF;
  static const KeyCombo history;
  // The combinations of the system's own screenshot shortcuts.
  static const KeyCombo systemScreen;
  static const KeyCombo systemScreenCopy;
  static const KeyCombo systemArea;
  static const KeyCombo systemAreaCopy;
  static const KeyCombo systemPanel;
  static const KeyCombo systemWindow;

  friend bool operator==(const KeyCombo&, const KeyCombo&) = default;

  // A shortcut needs command, option or control, unless its key is F1...F20; shift
  // alone is not enough.
  bool isValid() const;
  // The combination as Linux desktops write it: the modifiers, then the key's name, joined
  // by "+": "Ctrl+Alt+Shift+4", "F1".
  QString displayString() const;
  // The names of the modifiers in `modifiers`, in the desktops' order: "Ctrl" (command),
  // "Alt" (option), "Shift", "Super" (control). Other bits are ignored.
  static QStringList modifierNames(std::uint32_t modifiers);
  // The key's label ("A", "4", "Space", "Return", "F5"), or "#" and the code for a key
  // without a name.
  static QString keyName(std::uint32_t code);

  // Why a JSON value is not a stored combination.
  enum class DecodeError { notAnObject, missingKey, notANumber, outOfRange };

  // The stored form: {"keyCode": 21, "modifiers": 2816}.
  QJsonObject toJson() const;
  // Both keys are required and must hold whole numbers in 0...4294967295.
  static Result<KeyCombo, DecodeError> fromJson(const QJsonValue& json);
};

inline constexpr KeyCombo KeyCombo::area{21, 0xB00};
inline constexpr KeyCombo KeyCombo::screen{20, 0xB00};
inline constexpr KeyCombo KeyCombo::allInOne{23, 0xB00};
inline constexpr KeyCombo KeyCombo::window{22, 0xB00};
inline constexpr KeyCombo KeyCombo::repeatArea{37, 0xB00};
inline constexpr KeyCombo KeyCombo::text{17, 0xB00};
inline constexpr KeyCombo KeyCombo::scrolling{1, 0xB00};
inline constexpr KeyCombo KeyCombo::record{15, 0xB00};
inline constexpr KeyCombo KeyCombo::recordGIF{5, 0xB00};
inline constexpr KeyCombo KeyCombo::history{4, 0xB00};
inline constexpr KeyCombo KeyCombo::systemScreen{20, 0x300};
inline constexpr KeyCombo KeyCombo::systemScreenCopy{20, 0x1300};
inline constexpr KeyCombo KeyCombo::systemArea{21, 0x300};
inline constexpr KeyCombo KeyCombo::systemAreaCopy{21, 0x1300};
inline constexpr KeyCombo KeyCombo::systemPanel{23, 0x300};
inline constexpr KeyCombo KeyCombo::systemWindow{22, 0x300};

// Combines keyCode, then modifiers.
inline size_t qHash(const KeyCombo& combo, size_t seed = 0) noexcept {
  return qHashMulti(seed, combo.keyCode, combo.modifiers);
}

}  // namespace tovi
