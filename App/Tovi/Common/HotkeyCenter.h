#pragma once

#include "ToviKit/Hotkeys/KeyCombo.h"

#include <Qt>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tovi {

class HotkeyBackend;

// The single owner of the application's system-wide keyboard shortcuts: registers key
// combinations under ids the caller chooses, keeps the action of each, and runs it when
// its combination is pressed while any program is in front. It knows nothing of commands
// or preferences; the callers decide what to register under which id. The application
// owns one, on a connection of its own to the X server of $DISPLAY: grabs are exclusive
// between connections, so a second one would find the first one's combinations taken.
// GUI thread only.
class HotkeyCenter {
 public:
  using Action = std::function<void()>;

  // `backend` may be null: every registration is refused then.
  explicit HotkeyCenter(std::unique_ptr<HotkeyBackend> backend);
  ~HotkeyCenter();
  HotkeyCenter(const HotkeyCenter&) = delete;
  HotkeyCenter& operator=(const HotkeyCenter&) = delete;

  // Starts handing presses to the actions; later calls do nothing. Until then a press of
  // a registered combination runs nothing.
  void install();
  bool isInstalled() const { return installed_; }

  // Releases any registration under `id` and drops its action, then registers `combo`
  // under `id` with `action`. False when the system refuses the combination (held by this
  // or another program, or a key it cannot take); `id` is left without a registration.
  bool registerHotkey(const KeyCombo& combo, std::uint32_t id, Action action);
  // Releases every registration and drops every action. Stays installed.
  void unregisterAll();
  // Whether `combo` could be registered now; nothing stays registered. For the shortcut
  // recorder, which first suspends the registrations.
  bool probe(const KeyCombo& combo);
  // Whether one of our registrations holds `combo` (probing it would take it from us).
  bool holds(const KeyCombo& combo) const;
  // Whether there is a hot-key service to ask at all (an X server answered).
  bool isAvailable() const { return backend_ != nullptr; }

  // A key press that reached one of our own windows while it holds the keyboard, where the
  // system-wide holds do not fire: runs the action of the registered combination it names
  // (nothing for an auto-repeat) and answers true; false when it names none or the center
  // is not installed. `key` and `state` are the event's native scan code and modifiers.
  bool handleKeyPress(std::uint32_t key, std::uint32_t state, bool autoRepeat);

  // Whether a key event with the native key code `key` and modifiers `state` presses a
  // combination registered here, installed or not: the key is ours, not the program's
  // in front.
  bool holdsKey(std::uint32_t key, std::uint32_t state) const;

  // The stored key code (KeyCombo's numbering) of a key event with the native key code
  // `key` and symbol `keysym`: the symbol's, else, for a shifted symbol such as "$", that of
  // the key's unshifted one. None for a key without a stored code.
  std::optional<std::uint32_t> keyCode(std::uint32_t key, std::uint32_t keysym) const;

  // The ids registered now, in ascending order.
  std::vector<std::uint32_t> registeredIds() const;

  // The modifier mask of a key event's modifiers: Ctrl is command, Alt option, Meta
  // (Super) control and Shift shift; keypad and group-switch flags are dropped.
  static std::uint32_t carbonModifiers(Qt::KeyboardModifiers modifiers);

 private:
  void fire(std::uint32_t id);

  std::unique_ptr<HotkeyBackend> backend_;
  struct Registration {
    KeyCombo combo;
    Action action;
  };
  // An id is here exactly when the backend holds a combination for it.
  std::map<std::uint32_t, Registration> registrations_;
  bool installed_ = false;
};

}  // namespace tovi
