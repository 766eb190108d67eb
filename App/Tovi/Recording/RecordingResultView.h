#pragma once

#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;
class QSlider;
class QToolButton;

namespace tovi {

class RecordingResultController;
class RecordingResultModel;
class StillPicture;
class TrimBar;

// A recording result window: the player (in the video's place the model's still picture
// while it has one and the video is not full screen) with its play button, position and
// clock, the sound's mute and level for a recording with sound and a full-screen toggle
// (the video alone on the screen; Escape brings it back), the trim bar while trimming, a
// divider, and the bar: Trim, the size line, a spinner while a trim runs, Compact for
// Messengers, Save as GIF (not for a GIF recording), Copy and Save.
// It keeps no state of its own: it shows its model, and its controls call the model or the
// controller. When no player can be made, the player's place says so; the rest works.
class RecordingResultView : public QWidget {
  Q_OBJECT

 public:
  RecordingResultView(std::unique_ptr<RecordingResultModel> model, RecordingResultController& controller);
  ~RecordingResultView() override;

  RecordingResultModel& model() const { return *model_; }
  // The bar's elements from left to right, the stretch left out.
  QList<QWidget*> barElements() const;

  static constexpr int minimumWidth = 720;
  static constexpr int minimumHeight = 460;

 signals:
  // The user closes the window.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* makePlayer();
  QWidget* makeTrimRow();
  QHBoxLayout* makeBar(RecordingResultController& controller);
  void showPlayer();
  void showStill();
  void showTrim();
  void showBusy();

  std::unique_ptr<RecordingResultModel> model_;
  StillPicture* still_ = nullptr;
  QToolButton* playButton_ = nullptr;
  QSlider* position_ = nullptr;
  QLabel* clock_ = nullptr;
  QToolButton* muteButton_ = nullptr;
  QSlider* volume_ = nullptr;
  QToolButton* fullScreenButton_ = nullptr;
  QShortcut* leaveFullScreen_ = nullptr;
  QWidget* trimRow_ = nullptr;
  TrimBar* trimBar_ = nullptr;
  QHBoxLayout* bar_ = nullptr;
  QPushButton* trimButton_ = nullptr;
  QProgressBar* spinner_ = nullptr;
};

}  // namespace tovi
