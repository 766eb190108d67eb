#include "Tovi/Snapshot/OverlayScenes.h"

#include "Platform/Async.h"
#include "Platform/DisplayGeometry.h"
#include "Tovi/Capture/OverlayWindow.h"
#include "Tovi/Capture/SelectionSession.h"
#include "Tovi/Capture/SelectionView.h"
#include "Tovi/Snapshot/WindowSnapshots.h"

#include <QPointer>

#include <chrono>
#include <map>

namespace tovi::OverlayScenes {

std::vector<Staging> stagings(const DemoContent::Desktop& desktop) {
  const Rect mail = desktop.mailWindow;
  const Rect notes = desktop.notesWindow;
  const auto scene = [](const char* name, SelectionPurpose purpose) {
    Staging staging;
    staging.name = QString::fromLatin1(name);
    staging.purpose = purpose;
    return staging;
  };

  Staging area = scene("04-select-area", SelectionPurpose::screenshot);
  area.selection = mail.insetBy(30, 70);
  area.mouse = {area.selection->maxX(), area.selection->maxY()};

  Staging window = scene("05-select-window", SelectionPurpose::screenshot);
  window.mode = SelectionModel::Mode::window;
  window.selection = mail;
  window.mouse = mail.center();

  Staging magnifier = scene("06-magnifier", SelectionPurpose::screenshot);
  magnifier.mouse = {mail.minX() + 30, mail.minY() + 18};
  magnifier.clearSelection = true;

  Staging allInOne = scene("07-all-in-one", SelectionPurpose::allInOne);
  allInOne.selection = mail.insetBy(0, 40);
  allInOne.mouse = mail.center();
  allInOne.confirmed = true;
  allInOne.toolbar = true;

  Staging record = scene("08-record-choose", SelectionPurpose::record);
  record.frozen = false;
  record.selection = notes;
  record.mouse = notes.center();
  record.confirmed = true;
  record.toolbar = true;

  return {area, window, magnifier, allInOne, record};
}

void apply(SelectionView& view, const Staging& staging) {
  if (staging.mode) view.setMode(*staging.mode);
  if (staging.selection) view.setSelection(staging.selection);
  view.setMouse(staging.mouse);
  view.setConfirmed(staging.confirmed);
  if (staging.clearSelection) view.clearSelection();
  if (staging.toolbar) view.showToolbar();
  view.update();
}

QCoro::Task<> run(WindowSnapshots& shots, Staging staging, QImage desktop, QScreen* screen,
                  SelectionSettings& settings) {
  std::map<std::uint32_t, QImage> frozen;
  if (staging.frozen) frozen.emplace(DisplayGeometry::displayID(screen), desktop);
  // Only pictured: no shortcut is passed on.
  SelectionSession session(staging.purpose, frozen, staging.frozen, {}, settings, nullptr);
  QPointer<OverlayWindow> overlay;
  for (OverlayWindow* o : session.overlays()) {
    if (o->contentView() && o->contentView()->displayID() == DisplayGeometry::displayID(screen)) {
      overlay = o;
      break;
    }
  }
  // Left without a picture, the session still ends with this scene: its overlays would
  // otherwise cover the screen for the rest of the run.
  if (!overlay) co_return;
  // The pictured state is the staged one: the real pointer, wherever it rests, must not
  // move the loupe when the overlay appears under it.
  overlay->contentView()->setAttribute(Qt::WA_TransparentForMouseEvents);
  // In front, but the keyboard stays where it is: the session is never begun.
  overlay->show();
  overlay->raise();
  apply(*overlay->contentView(), staging);
  co_await Async::sleep(std::chrono::milliseconds(700));
  shots.save(staging.name, {overlay.data()});
  session.finish(SelectionOutcome::Cancelled{});
}

}  // namespace tovi::OverlayScenes
