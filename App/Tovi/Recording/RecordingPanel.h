#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace tovi {

class RecordingPanelModel;

// The floating panel of a running recording: a red dot, the clock, "Stop", "Restart" and
// "Cancel and delete" on a dark capsule. It stays above other windows, never takes the
// focus, and moves when dragged by its background. It owns its model.
class RecordingPanel : public QWidget {
  Q_OBJECT

 public:
  explicit RecordingPanel(RecordingPanelModel* model);

  RecordingPanelModel& model() const { return *model_; }
  QLabel* clock() const { return clock_; }
  QPushButton* stopButton() const { return stop_; }
  QToolButton* restartButton() const { return restart_; }
  QToolButton* cancelButton() const { return cancel_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  RecordingPanelModel* model_;
  QLabel* clock_;
  QPushButton* stop_;
  QToolButton* restart_;
  QToolButton* cancel_;
  // Where the pointer took the panel, from its top-left corner, while dragged.
  std::optional<QPoint> grip_;
};

}  // namespace tovi
