#pragma once

#include "ToviKit/Settings/VideoFormat.h"

#include <QObject>

namespace tovi {

// The settings the selection overlay reads at each use, and the recording ones its
// toolbar shows and switches, followed whoever changes them. The application has one over
// its settings. Main thread only.
class SelectionSettings : public QObject {
  Q_OBJECT

 public:
  // The recording toolbar's switches.
  enum class Switch { showClicks, showKeys, systemAudio, microphone };

  virtual bool isOn(Switch which) const = 0;
  virtual void setOn(Switch which, bool on) = 0;
  virtual VideoFormat recordFormat() const = 0;
  virtual void setRecordFormat(VideoFormat format) = 0;
  // Whether a capture keeps one pixel a point rather than the display's scale.
  virtual bool downscaleRetina() const = 0;
  virtual bool showMagnifier() const = 0;

 signals:
  // A recording switch or the record format changed.
  void recordingChanged();
};

}  // namespace tovi
