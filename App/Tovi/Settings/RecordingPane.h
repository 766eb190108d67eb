#pragma once

#include "Platform/Microphones.h"
#include "Tovi/Settings/SettingsPage.h"

#include <functional>
#include <vector>

class QComboBox;

namespace tovi {

class Preferences;
class SegmentedPicker;
class ToggleRow;

// The Recording page: format, frame rate, countdown, what is drawn into the video and which
// sound is recorded. Under "Microphone", while it is on, the choice of input, whose list is
// read afresh each time the page comes on screen.
class RecordingPane : public SettingsPage {
  Q_OBJECT

 public:
  struct Services {
    // The attached audio inputs, in the platform's order.
    std::function<std::vector<Microphones::Device>()> microphones;
  };

  // `prefs` must outlive the page.
  RecordingPane(Preferences& prefs, Services services, QWidget* parent = nullptr);

  SegmentedPicker* formatPicker() const { return format_; }
  SegmentedPicker* frameRatePicker() const { return frameRate_; }
  // The switches in page order: countdown, pointer, clicks, keystrokes, computer audio,
  // microphone.
  const std::vector<ToggleRow*>& rows() const { return rows_; }
  // The line with the microphone picker, shown only while the microphone is recorded.
  QWidget* microphoneLine() const { return microphoneLine_; }
  QComboBox* microphonePicker() const { return microphone_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeMicrophoneLine();
  // Lists "System default" and `devices`.
  void listMicrophones(const std::vector<Microphones::Device>& devices);
  void refresh();

  Preferences& prefs_;
  Services services_;
  SegmentedPicker* format_ = nullptr;
  SegmentedPicker* frameRate_ = nullptr;
  std::vector<ToggleRow*> rows_;
  QWidget* microphoneLine_ = nullptr;
  QComboBox* microphone_ = nullptr;
};

}  // namespace tovi
