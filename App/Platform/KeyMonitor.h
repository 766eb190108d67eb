#pragma once

#include <xcb/xcb.h>

#include <QObject>

#include <cstdint>
#include <memory>

class QSocketNotifier;
struct _XCBKeySymbols;

namespace tovi {

// Every key pressed on the X display, whichever window has the keyboard: XInput2 raw key
// presses on the root window, read on a connection of its own as its socket wakes the GUI
// thread. Raw events carry no modifiers, so the keyboard's modifier state is followed
// through XKB's state notifications, which the server sends in order with the keys. Presses
// of modifier keys alone are left out; auto-repeated presses come as the server sends them.
//
//   auto monitor = KeyMonitor::start();   // null without XInput2 or XKB
//   QObject::connect(monitor.get(), &KeyMonitor::pressed, ...);
class KeyMonitor : public QObject {
  Q_OBJECT

 public:
  // X modifier state bits, as in a key event's state.
  enum Modifier : std::uint16_t { shift = 1, control = 4, alt = 8, super = 64 };

  // A monitor on `display` (null: $DISPLAY); null, with one log line, when the display
  // cannot be reached or lacks XInput2 or XKB.
  static std::unique_ptr<KeyMonitor> start(const char* display = nullptr);
  ~KeyMonitor() override;

 signals:
  // The key's keysym at level 0 of its first group (unshifted), the modifiers down, and
  // the key's code as the server numbers it.
  void pressed(std::uint32_t keysym, std::uint16_t modifiers, std::uint32_t key);

 private:
  KeyMonitor(xcb_connection_t* c, std::uint8_t inputOpcode, std::uint8_t xkbFirstEvent, std::uint16_t modifiers);
  void read();
  void handle(const xcb_generic_event_t* event);

  xcb_connection_t* c_;
  _XCBKeySymbols* symbols_;
  std::uint8_t inputOpcode_;
  std::uint8_t xkbFirstEvent_;
  std::uint16_t modifiers_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tovi
