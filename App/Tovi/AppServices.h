#pragma once

namespace tovi {

// What the application delegate sets going: the parts of the application it starts and
// asks, behind one interface so that the launch can be followed step by step (tests).
class AppServices {
 public:
  virtual ~AppServices() = default;

  // Replaces every global hot key of the application with the current ones.
  virtual void registerHotkeys() = 0;
};

}  // namespace tovi
