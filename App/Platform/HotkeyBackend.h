#pragma once

#include "ToviKit/Hotkeys/KeyCombo.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tovi {

// What the hot-key center needs of the platform: system-wide holds on key combinations
// under ids of the caller's choosing, with a refusal when a combination cannot be had,
// and "pressed" events carrying the id, delivered on the GUI thread.
class HotkeyBackend {
 public:
  using Pressed = std::function<void(std::uint32_t id)>;

  virtual ~HotkeyBackend() = default;

  // Holds `combo` under `id`, which must hold nothing yet. False when the combination is
  // held already (by this or another program) or its key cannot be had; nothing is held
  // then.
  virtual bool grab(const KeyCombo& combo, std::uint32_t id) = 0;
  // Lets go of what `id` holds; nothing when it holds nothing.
  virtual void ungrab(std::uint32_t id) = 0;
  // Whether `combo` could be held now. Holds nothing afterwards.
  virtual bool probe(const KeyCombo& combo) = 0;
  // Where presses go: once for each press of a held combination, never for its
  // auto-repeat. Empty: nowhere.
  virtual void setPressed(Pressed pressed) = 0;
  // The id whose combination a key press names, for presses that reach one of our own
  // windows instead (while it holds the keyboard, the system's holds do not fire). `key` and
  // `state` are the platform's key code and modifier state of the press.
  virtual std::optional<std::uint32_t> heldFor(std::uint32_t key, std::uint32_t state) const = 0;
  // The symbol a platform key code carries without modifiers ("4" where the press gave
  // "$"); none for a key without one.
  virtual std::optional<std::uint32_t> baseKeysym(std::uint32_t key) const = 0;
};

}  // namespace tovi
