#pragma once

#include "Tovi/Capture/SelectionModel.h"
#include "Tovi/Capture/SelectionPurpose.h"
#include "Tovi/Snapshot/DemoContent.h"

#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QScreen;

namespace tovi {

class SelectionSettings;
class SelectionView;
class WindowSnapshots;

// The snapshot mode's pictures of the selection overlay: a real selection session over
// the demo desktop, its view put into a state the way the user would have left it, by its
// setters rather than by made-up input. Main thread only.
namespace OverlayScenes {

// One picture: what the overlay is opened for and the state its view is put in.
struct Staging {
  QString name;
  SelectionPurpose purpose = SelectionPurpose::screenshot;
  // Over the frozen desktop picture; otherwise over the live screen.
  bool frozen = true;
  std::optional<SelectionModel::Mode> mode;
  std::optional<Rect> selection;
  Point mouse;
  bool confirmed = false;
  // Forgets the selection after the pointer is placed: the loupe alone.
  bool clearSelection = false;
  bool toolbar = false;
};

// The scenes in run order, placed on the windows of `desktop` (its points are the view's).
std::vector<Staging> stagings(const DemoContent::Desktop& desktop);

// Puts `view` into the staged state and asks for a redraw.
void apply(SelectionView& view, const Staging& staging);

// Opens a session over `desktop` for the staging, shows the overlay of `screen`, stages it,
// lets it settle and saves it; then ends the session as cancelled. Without an overlay on
// `screen` nothing is saved, and the session ends all the same.
QCoro::Task<> run(WindowSnapshots& shots, Staging staging, QImage desktop, QScreen* screen,
                  SelectionSettings& settings);

}  // namespace OverlayScenes

}  // namespace tovi
