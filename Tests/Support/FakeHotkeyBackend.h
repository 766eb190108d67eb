#pragma once

#include "Platform/HotkeyBackend.h"

#include <map>
#include <optional>

namespace tovi {

// Stands in for the X server's key grabs: holds what it is given, refuses one
// combination, and presses a held id on request.
class FakeHotkeyBackend : public HotkeyBackend {
 public:
  bool grab(const KeyCombo& combo, std::uint32_t id) override {
    if (combo == taken) return false;
    held[id] = combo;
    return true;
  }
  void ungrab(std::uint32_t id) override { held.erase(id); }
  bool probe(const KeyCombo& combo) override { return combo != taken; }
  void setPressed(Pressed p) override { pressed = std::move(p); }
  // Here a press names a combination by its key code and modifier mask.
  std::optional<std::uint32_t> heldFor(std::uint32_t key, std::uint32_t state) const override {
    for (const auto& [id, combo] : held)
      if (combo == KeyCombo{key, state}) return id;
    return std::nullopt;
  }

  // No keyboard here: key codes carry no symbols.
  std::optional<std::uint32_t> baseKeysym(std::uint32_t) const override { return std::nullopt; }

  void press(std::uint32_t id) {
    if (pressed) pressed(id);
  }

  // Held by another program; none: every combination can be had.
  std::optional<KeyCombo> taken = KeyCombo::systemArea;
  std::map<std::uint32_t, KeyCombo> held;
  Pressed pressed;
};

}  // namespace tovi
