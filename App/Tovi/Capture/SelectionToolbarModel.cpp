/*
 * Keeps the delay picked in the toolbar and forwards it, like the toolbar's actions, to the view
 * through a guarded pointer that turns null when the view is destroyed.
 */
#include "Tovi/Capture/SelectionToolbarModel.h"

#include "Tovi/Capture/SelectionView.h"

namespace tovi {

SelectionToolbarModel::SelectionToolbarModel(SelectionPurpose purpose, SelectionView* view, QObject* parent)
    : QObject(parent), purpose_(purpose), view_(view) {}

void SelectionToolbarModel::setTimer(int seconds) {
  const bool changed = seconds != timer_;
  timer_ = seconds;
  if (changed) emit timerChanged(seconds);
  // Comes after the signal, so directly connected listeners run while the view still has its old
  // delay.
  if (view_) view_->setTimerSeconds(seconds);
}

QString SelectionToolbarModel::timerTitle() const {
  return timer_ > 0 ? tr("%1 s").arg(timer_) : tr("Timer");
}

SelectionAction SelectionToolbarModel::captureAction() const {
  // With timer_ at 5 this gives timer(5); at 0 it gives an immediate capture.
  return timer_ >= 1 ? SelectionAction::timer(timer_) : SelectionAction::capture();
}

void SelectionToolbarModel::perform(const SelectionAction& action) {
  if (view_) view_->perform(action);
}

void SelectionToolbarModel::cancel() {
  if (view_) view_->finish(SelectionOutcome::Cancelled{});
}

}  // namespace tovi
