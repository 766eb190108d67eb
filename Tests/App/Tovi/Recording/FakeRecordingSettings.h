#pragma once

#include "Tovi/Recording/RecordingSettings.h"

// Recording settings a test sets field by field: the settings' defaults, but without the
// countdown and the shutter sound, which no test of the recorder waits for or listens to.
namespace tovi::test {

struct FakeRecordingSettings final : RecordingSettings {
  bool countdown = false;
  qint64 fps = 60;
  bool showCursor = true;
  bool showClicks = true;
  bool showKeys = false;
  bool systemAudio = false;
  bool microphone = false;
  std::optional<QString> microphoneID;
  bool hidesNotifications = true;
  bool sound = false;

  bool recordCountdown() const override { return countdown; }
  qint64 recordFPS() const override { return fps; }
  bool recordShowCursor() const override { return showCursor; }
  bool recordShowClicks() const override { return showClicks; }
  bool recordShowKeys() const override { return showKeys; }
  bool recordSystemAudio() const override { return systemAudio; }
  bool recordMicrophone() const override { return microphone; }
  std::optional<QString> recordMicrophoneID() const override { return microphoneID; }
  bool hideNotifications() const override { return hidesNotifications; }
  bool playSound() const override { return sound; }
};

}  // namespace tovi::test
