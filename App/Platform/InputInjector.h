#pragma once

#include "ToviKit/Model/Point.h"

#include <memory>

struct xcb_connection_t;

namespace tovi {

// Synthetic pointer input for other programs (auto-scroll): pointer moves and wheel clicks
// through the X server's XTest extension, on a connection of its own so that nothing Qt
// queues on the application's connection comes in between. Positions are root pixels.
// GUI thread.
class InputInjector {
 public:
  // How far one wheel click is taken to scroll; each program decides for itself.
  static constexpr int pixelsPerClick = 60;

  // Connects to `display` (the DISPLAY variable when null). A failed connection gives an
  // injector that is not available and sends nothing.
  static std::unique_ptr<InputInjector> connect(const char* display = nullptr);
  virtual ~InputInjector();
  InputInjector(const InputInjector&) = delete;
  InputInjector& operator=(const InputInjector&) = delete;

  // The wheel clicks that scroll about `pixels`: one per pixelsPerClick, at least one.
  static int clicksFor(int pixels);

  // Whether synthetic input can be sent: the server offers XTest.
  virtual bool available() const;
  virtual void warpPointer(Point pixels);
  // Sends `clicks` downward wheel clicks (button 5) at `pixels`. When the pointer is
  // elsewhere it is moved there for the clicks and back right after, with the server
  // grabbed meanwhile, so the user keeps the pointer where they put it.
  virtual void scrollDown(Point pixels, int clicks);

 protected:
  // An injector with no connection (for stand-ins in tests).
  InputInjector() = default;

 private:
  InputInjector(xcb_connection_t* c, std::uint32_t root);

  xcb_connection_t* c_ = nullptr;
  std::uint32_t root_ = 0;
  bool xtest_ = false;
};

}  // namespace tovi
