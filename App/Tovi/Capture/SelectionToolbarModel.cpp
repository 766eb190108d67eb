#include "Tovi/Capture/SelectionToolbarModel.h"

#include "Tovi/Capture/SelectionView.h"

namespace tovi {

SelectionToolbarModel::SelectionToolbarModel(SelectionPurpose purpose, SelectionView* view, QObject* parent)
    : QObject(parent), purpose_(purpose), view_(view) {}

void SelectionToolbarModel::setTimer(int seconds) {
  const bool changed = seconds != timer_;
  timer_ = seconds;
  if (changed) emit timerChanged(seconds);
  if (view_) view_->setTimerSeconds(seconds);
}

void SelectionToolbarModel::cancel() {
  if (view_) view_->finish(SelectionOutcome::Cancelled{});
}

}  // namespace tovi
