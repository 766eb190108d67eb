#pragma once

#include "Platform/X11.h"

#include <QAbstractNativeEventFilter>

namespace tovi {

// Keeps another program's clock out of Qt's X11 time, so this process can always take the
// clipboard again. Install one for the life of the application:
//
//   SelectionTimeGuard guard;
//
// Qt adopts the time stamp of every selection request it answers and stamps its own
// SetSelectionOwner with the latest time it has seen. Some drop targets (GTK 2 file
// managers) stamp their requests for a dropped file with a clock of their own, days ahead
// of the server's; once Qt has taken such a time, the server ignores every later
// SetSelectionOwner of this process as coming from the future, and after another program
// copies something no copy of ours reaches the clipboard again. The guard puts the
// server's own time into selection events stamped later than it, before Qt reads them.
class SelectionTimeGuard final : public QAbstractNativeEventFilter {
 public:
  // Filters the application's events from now on; does nothing off X11.
  SelectionTimeGuard();
  ~SelectionTimeGuard() override;
  SelectionTimeGuard(const SelectionTimeGuard&) = delete;
  SelectionTimeGuard& operator=(const SelectionTimeGuard&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  // The server's time now, from a property change on a window of our own connection;
  // CurrentTime when it cannot be had.
  xcb_timestamp_t serverTime();

  X11::OwnConnection own_;
  xcb_window_t window_ = XCB_NONE;
  xcb_atom_t property_ = XCB_ATOM_NONE;
  // A time the server has reached: stamps up to it need no asking.
  xcb_timestamp_t reached_ = XCB_CURRENT_TIME;
};

}  // namespace tovi
