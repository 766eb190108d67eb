#pragma once

#include "Tovi/Capture/SelectionOutcome.h"
#include "Tovi/Capture/SelectionPurpose.h"

#include <QImage>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tovi {

class HotkeyCenter;
class OverlayWindow;
class OverlayWindows;
class SelectionSettings;
class SelectionView;

// One run of the selection overlay: a window with a SelectionView on every display, the
// keyboard taken from the program in front and given back to it at the end, and exactly
// one outcome. GUI thread only.
//
//   SelectionSession session(SelectionPurpose::allInOne, frozen, showFrozen, done, settings, &hotkeys);
//   for (OverlayWindow* o : session.overlays()) o->contentView()->setMode(...);  // optional
//   session.begin();
//   const SelectionOutcome outcome = co_await session.outcome();
//
// While the overlay holds the keyboard the system-wide shortcuts do not fire; the overlay
// hands their presses to the application's HotkeyCenter itself, so a new capture command
// still reaches the program (and may finish this session). Destroying a session that has
// not finished finishes it as cancelled.
class SelectionSession final : public QObject {
  Q_OBJECT

 public:
  using Completion = std::function<void(const SelectionOutcome&)>;

  // `frozen` maps a display id to the picture of that display taken before the overlay
  // opened (pixels; any display may lack one). `showFrozen` asks for those pictures
  // instead of the live screen; where the live screen cannot show through (an X server
  // without a compositing manager) a display's picture is shown whenever it has one.
  // `completion` (may be empty) receives the outcome, once. `settings` are the views'. Key
  // presses go to `hotkeys` when given, else no shortcut reaches the program meanwhile. The
  // windows come from `kept` and go back to it when given, else are made and deleted.
  SelectionSession(SelectionPurpose purpose, const std::map<std::uint32_t, QImage>& frozen, bool showFrozen,
                   Completion completion, SelectionSettings& settings, HotkeyCenter* hotkeys,
                   OverlayWindows* kept = nullptr);
  ~SelectionSession() override;
  SelectionSession(const SelectionSession&) = delete;
  SelectionSession& operator=(const SelectionSession&) = delete;

  // Whether a clear overlay shows the live screen below it: only where a compositing
  // manager runs (off X11 the platform composites). Without one, an overlay needs a picture
  // of its display taken before it opens, whatever the selection is for.
  static bool liveScreenShowsThrough();

  SelectionPurpose purpose() const { return purpose_; }
  // One per display, the primary first; empty once finished.
  const std::vector<OverlayWindow*>& overlays() const { return overlays_; }
  // The views of the overlays, in the same order.
  std::vector<SelectionView*> views() const;
  bool isFinished() const { return state_->outcome.has_value(); }

  // Shows the overlays and gives the keys to the one under the pointer (else the first).
  void begin();
  // Ends the session: the overlays close, the window that was active before gets the
  // keyboard back (unless one of our own tracked windows is open) and the completion runs.
  // Later calls, also from inside the completion, do nothing.
  void finish(const SelectionOutcome& outcome);
  // A drag starts on `view`: the other displays drop their selections; `view` gets the keys.
  void didStartSelection(SelectionView* view);

  // The outcome: at once when finished, else once finish() has run (resumed on the next
  // turn of the event loop). It does not need the session to live on after finishing.
  QCoro::Task<SelectionOutcome> outcome();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shared with the awaiting coroutines, which may outlive the session.
  struct State {
    std::optional<SelectionOutcome> outcome;
    std::vector<std::coroutine_handle<>> waiters;
  };
  struct Awaiter;

  SelectionPurpose purpose_;
  std::vector<OverlayWindow*> overlays_;
  HotkeyCenter* hotkeys_;
  OverlayWindows* windows_;
  Completion completion_;
  std::optional<std::uint32_t> previousWindow_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tovi
