#pragma once

#include "Tovi/Capture/SelectionAction.h"
#include "Tovi/Capture/SelectionPurpose.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace tovi {

class SelectionView;

// The state of the toolbar shown next to a confirmed selection: the purpose that chooses
// its layout, the view it acts on, and the delay chosen in its timer menu. Every choice of
// delay is handed to the view at once, so Return there uses what the toolbar shows.
class SelectionToolbarModel : public QObject {
  Q_OBJECT

 public:
  SelectionToolbarModel(SelectionPurpose purpose, SelectionView* view, QObject* parent = nullptr);

  SelectionPurpose purpose() const { return purpose_; }
  // None once the view is gone; the toolbar's buttons then do nothing.
  SelectionView* view() const { return view_; }

  // Seconds; 0 = no delay. Starts at 0.
  int timer() const { return timer_; }
  // Notifies only a change, but always sets the view's delay.
  void setTimer(int seconds);

  // The timer menu's title: the delay followed by " s", or "Timer" without one.
  QString timerTitle() const;
  // The primary "Capture": after the chosen delay, or at once without one.
  SelectionAction captureAction() const;

  // Reports the selection with `action`, when the view is still there.
  void perform(const SelectionAction& action);
  // Ends the selection as cancelled, when the view is still there.
  void cancel();

 signals:
  void timerChanged(int seconds);

 private:
  SelectionPurpose purpose_;
  QPointer<SelectionView> view_;
  int timer_ = 0;
};

}  // namespace tovi
