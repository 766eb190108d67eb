#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tovi {

// The settings a recording reads as it is prepared and as it is delivered, so that a
// change between two recordings reaches the next. The application has one over its
// settings. Main thread only.
class RecordingSettings {
 public:
  virtual ~RecordingSettings() = default;

  virtual bool recordCountdown() const = 0;
  // The frames a second asked for, before they are clamped.
  virtual qint64 recordFPS() const = 0;
  virtual bool recordShowCursor() const = 0;
  virtual bool recordShowClicks() const = 0;
  virtual bool recordShowKeys() const = 0;
  virtual bool recordSystemAudio() const = 0;
  virtual bool recordMicrophone() const = 0;
  // None records from the default microphone.
  virtual std::optional<QString> recordMicrophoneID() const = 0;
  // Whether other programs' notifications are left out of the recording.
  virtual bool hideNotifications() const = 0;
  // The shutter sound as the recording is delivered.
  virtual bool playSound() const = 0;
};

}  // namespace tovi
