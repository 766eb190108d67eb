#pragma once

#include "ToviKit/Model/Rect.h"
#include "ToviKit/Settings/VideoFormat.h"

#include <QtGlobal>

#include <optional>

namespace tovi {

// The settings the capture coordinator reads as each capture starts, and the ones it
// writes: the last area captured and the format a record command asks for. The
// application has one over its settings. Main thread only.
class CaptureSettings {
 public:
  // An area of a display, kept for capturing it again.
  struct Area {
    quint32 displayID = 0;
    Rect rect;
  };

  virtual ~CaptureSettings() = default;

  // Whether the screen is grabbed before the selection opens, and shown still under it.
  virtual bool freezeScreen() const = 0;
  // Whether desktop icons and other programs' notifications are left out of grabs.
  virtual bool hideDesktopIcons() const = 0;
  virtual bool hideNotifications() const = 0;
  virtual void setRecordFormat(VideoFormat format) = 0;
  // None when no area was kept, or what was kept cannot be read.
  virtual std::optional<Area> lastArea() const = 0;
  virtual void setLastArea(const Area& area) = 0;
};

}  // namespace tovi
