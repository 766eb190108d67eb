#pragma once

#include <QVariantMap>

#include <functional>
#include <memory>

namespace tovi {

// Starts the update service when the application carries its configuration (a public
// key and a feed address), and keeps the controller whose check-for-updates command the
// menu bar menu offers. This platform has no update service and the application no
// configuration, so the application's updater stays without a controller. GUI thread.
class Updater {
 public:
  // The update service's running updater, as the menu sees it.
  class Controller {
   public:
    virtual ~Controller() = default;
    virtual void checkForUpdates() = 0;
  };
  // Makes the service's standard controller, started, with no delegates.
  using Factory = std::function<std::unique_ptr<Controller>()>;

  // `info`: the application's information values ("SUPublicEDKey", "SUFeedURL").
  Updater(QVariantMap info, Factory factory);

  // When both configuration values are non-empty strings, makes the controller (in place
  // of any earlier one); otherwise leaves the updater as it is.
  void start();
  // None until a configured start.
  Controller* controller() const { return controller_.get(); }

 private:
  QVariantMap info_;
  Factory factory_;
  std::unique_ptr<Controller> controller_;
};

}  // namespace tovi
