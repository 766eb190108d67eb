/*
 * Polls the controller on a timer and turns its start time into the clock text, signalling only
 * when that text changes. Button actions stop the timer, then forward to the controller. Every
 * access goes through controller(), which yields null once the watched lifetime object is
 * destroyed.
 */
#include "Tovi/Recording/RecordingPanelModel.h"

#include "Tovi/Recording/RecordingController.h"

namespace tovi {

RecordingPanelModel::RecordingPanelModel(RecordingController& controller, Now now)
    : controller_(&controller), alive_(controller.lifetime()), now_(std::move(now)) {
  // Read once now, so the text is current before the first tick.
  update();
  timer_.setInterval(tickMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &RecordingPanelModel::update);
  timer_.start();
}

RecordingController* RecordingPanelModel::controller() const { return alive_ ? controller_ : nullptr; }

void RecordingPanelModel::update() {
  const RecordingController* recorder = controller();
  if (!recorder || recorder->state().kind != RecordingController::State::Kind::recording) return;
  // Whole seconds, truncated: 59.9 s still reads 0:59.
  const qint64 seconds = recorder->state().since.msecsTo(now_()) / 1000;
  // 75 s gives "1:15" and 3725 s gives "62:05".
  const QString text = QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
  if (text == elapsed_) return;
  elapsed_ = text;
  emit elapsedChanged();
}

void RecordingPanelModel::stop() {
  timer_.stop();
  if (RecordingController* recorder = controller()) recorder->stop();
}

void RecordingPanelModel::cancel() {
  timer_.stop();
  if (RecordingController* recorder = controller()) recorder->cancel();
}

void RecordingPanelModel::restart() {
  timer_.stop();
  if (RecordingController* recorder = controller()) recorder->restart();
}

}  // namespace tovi
