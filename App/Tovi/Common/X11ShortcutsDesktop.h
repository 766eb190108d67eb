#pragma once

#include "Tovi/Common/SystemShortcuts.h"

namespace tovi {

class HotkeyCenter;

// The X11 desktop's screenshot shortcuts. Their settings are a suite of our store standing
// in for the system domain ("com.apple.symbolichotkeys", key "AppleSymbolicHotKeys"); a
// shortcut is in force while another program holds its combination (asked with a key
// grab, never for a combination we hold ourselves, which no other program can have then);
// no program's grab can be switched off from outside, and there is no settings reload.
// Main thread only.
class X11ShortcutsDesktop final : public SystemShortcuts::Desktop {
 public:
  // `center` holds our combinations and asks for the others; it must outlive the desktop.
  explicit X11ShortcutsDesktop(HotkeyCenter& center) : center_(center) {}

  PlistValue::Dictionary readHotkeys() const override;
  bool writeHotkeys(const PlistValue::Dictionary& hotkeys) override;
  std::optional<bool> isLive(qint64 id) const override;
  bool canSetLive() const override { return false; }
  void setLive(qint64, bool) override {}
  void reloadSettings() override {}

 private:
  HotkeyCenter& center_;
};

}  // namespace tovi
