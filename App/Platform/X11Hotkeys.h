#pragma once

#include "Platform/HotkeyBackend.h"

#include <QObject>

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
struct _XCBKeySymbols;

namespace tovi {

// Global hot keys on X11: passive key grabs on the root window, on a connection of their
// own whose events are read on the GUI thread. A combination is grabbed on every key that
// carries its keysym and with every state of Caps Lock and Num Lock, so latched locks do
// not hide it; another client holding any of these grabs refuses the whole combination.
// The key's auto-repeat is reported once, as the key goes down.
class X11Hotkeys final : public QObject, public HotkeyBackend {
 public:
  // Connects to `display` (null: $DISPLAY); none when no X server answers. GUI thread.
  static std::unique_ptr<X11Hotkeys> connect(const char* display = nullptr);
  ~X11Hotkeys() override;

  bool grab(const KeyCombo& combo, std::uint32_t id) override;
  void ungrab(std::uint32_t id) override;
  bool probe(const KeyCombo& combo) override;
  void setPressed(Pressed pressed) override;
  std::optional<std::uint32_t> heldFor(std::uint32_t key, std::uint32_t state) const override;
  std::optional<std::uint32_t> baseKeysym(std::uint32_t key) const override;

 private:
  // What one registration holds: its keys, grabbed with `state` and each lock variant.
  struct Grab {
    KeyCombo combo;
    std::vector<xcb_keycode_t> keys;
    std::uint16_t state = 0;
  };

  explicit X11Hotkeys(xcb_connection_t* c, xcb_window_t root);

  // Grabs `combo`; none (and nothing held) when refused.
  std::optional<Grab> grabKeys(const KeyCombo& combo);
  void ungrabKeys(const Grab& grab);
  // The keys that carry the combination's keysym now.
  std::vector<xcb_keycode_t> keysOf(const KeyCombo& combo) const;
  bool heldByUs(const KeyCombo& combo) const;
  // The lock states a grab is repeated with: none, Caps Lock, Num Lock and both.
  std::vector<std::uint16_t> lockVariants() const;
  // The modifier bit Num Lock sits on now (0 when it has none).
  std::uint16_t findNumLock() const;

  void readEvents();
  void handleKey(bool press, xcb_keycode_t key, std::uint16_t state);
  // The keyboard mapping changed: grabs whose keys or Num Lock bit changed are made again.
  void remap();

  xcb_connection_t* c_;
  xcb_window_t root_;
  _XCBKeySymbols* symbols_;
  std::uint8_t xkbEvent_ = 0;
  std::uint16_t numLock_ = 0;
  std::map<std::uint32_t, Grab> grabs_;
  // The registration whose key is down, and that key: its repeats are not presses.
  std::optional<std::uint32_t> downId_;
  xcb_keycode_t downKey_ = 0;
  Pressed pressed_;
  QSocketNotifier* notifier_;
};

}  // namespace tovi
