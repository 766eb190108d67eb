#pragma once

#include <QWidget>

namespace tovi {

class SelectionSettings;
class SelectionToolbarModel;

// The dark capsule shown next to a confirmed selection with the choices for it, laid out
// by the model's purpose: the capture actions and a delay (all-in-one), the recording
// switches, the format and "Record" (recording), "Start Scrolling Capture" (scrolling);
// always a cancel button last. Buttons act through the model on the view at the moment of
// the press; the recording switches and the format write the settings at once. Its
// buttons never take the keyboard from the view.
class SelectionToolbar final : public QWidget {
  Q_OBJECT

 public:
  SelectionToolbar(SelectionToolbarModel& model, SelectionSettings& settings, QWidget* parent = nullptr);

  SelectionToolbarModel& model() const { return model_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void addActions();
  void addRecording();
  void addTimerMenu();

  SelectionToolbarModel& model_;
  SelectionSettings& settings_;
};

}  // namespace tovi
