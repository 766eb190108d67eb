#pragma once

#include "Tovi/Pin/PinWindow.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Size.h"

#include <QPointer>

#include <memory>
#include <vector>

class QScreen;

namespace tovi {

class CaptureActions;
class CaptureItem;
class Notifier;

// The captures pinned above other windows. Main thread only.
//
//   pins.pin(item);
//   pins.closeAll();
class PinController {
 public:
  // `actions` and `notifier` are handed to every pin; both outlive the controller's pins.
  PinController(CaptureActions& actions, Notifier& notifier);
  // The pins stay open; their closing no longer reaches the controller.
  ~PinController();
  PinController(const PinController&) = delete;
  PinController& operator=(const PinController&) = delete;

  // Pins the capture rendered with its marks (as captured when that fails): a window of
  // its size in points, made smaller to fit 60 % of the available area of the screen under
  // the pointer and centred there, in front and active.
  void pin(const std::shared_ptr<CaptureItem>& item);

  // The pinned windows, oldest first; a window leaves when it closes.
  std::vector<PinWindow*> windows() const;
  // Closes every pin, oldest first.
  void closeAll();
  // Lets every pin take clicks again.
  void unlockAll();

  // The window's rectangle for a capture of `points` in `area`: reduced (never enlarged)
  // to fit screenShare of the area, centred in it.
  static Rect frame(Size points, const Rect& area);
  // The available area of `screen`; without one, noScreenArea.
  static Rect area(const QScreen* screen);

  static constexpr double screenShare = 0.6;
  static constexpr Size noScreenArea{1440, 900};

 private:
  CaptureActions& actions_;
  Notifier& notifier_;
  std::vector<QPointer<PinWindow>> windows_;
};

}  // namespace tovi
