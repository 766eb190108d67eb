#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

namespace tovi {

class RecordingController;

// What the recording panel shows and does: the time since the recording began, ticking
// twice a second, and the controller's stop, restart and cancel. Each button freezes the
// clock first, so the text stays while the recording ends. The controller is held weakly:
// once it is gone the buttons only stop the clock. GUI thread only.
class RecordingPanelModel : public QObject {
  Q_OBJECT

 public:
  using Now = std::function<QDateTime()>;
  static constexpr int tickMilliseconds = 500;

  explicit RecordingPanelModel(RecordingController& controller, Now now = &QDateTime::currentDateTime);

  // "m:ss" with whole seconds, the minutes never folded into hours; "0:00" until the
  // controller was seen recording, then its last value outside a recording.
  const QString& elapsed() const { return elapsed_; }
  bool ticking() const { return timer_.isActive(); }

  // Reads the controller's state into elapsed().
  void update();
  void stop();
  void cancel();
  void restart();

 signals:
  void elapsedChanged();

 private:
  // The controller, while it lives.
  RecordingController* controller() const;

  RecordingController* controller_;
  QPointer<QObject> alive_;
  Now now_;
  QString elapsed_ = QStringLiteral("0:00");
  QTimer timer_;
};

}  // namespace tovi
