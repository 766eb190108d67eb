#pragma once

#include <QtGlobal>

namespace tovi {

class SelectionSettings;

// The settings the snapshot mode stages its windows with. Main thread only.
class SnapshotSettings {
 public:
  virtual ~SnapshotSettings() = default;

  // Whether captures are copied: off, thumbnail actions leave the clipboard alone.
  virtual void setAfterCopy(bool on) = 0;
  // How long the history keeps captures.
  virtual void setHistoryDays(qint64 days) = 0;
  // The settings the staged selection overlays read.
  virtual SelectionSettings& selection() = 0;
};

}  // namespace tovi
