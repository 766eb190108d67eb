#pragma once

#include "ToviKit/Model/Rect.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

class QScreen;
class QWidget;

namespace tovi {

class CaptureItem;
class WindowSnapshots;

// The snapshot mode's pictures of recording: the panel and border of a running recording,
// the keystroke capsule, and the result window of the demo recording. Each scene closes
// what it opened. Main thread only.
namespace RecordingScenes {

struct Services {
  // Puts the recorder into a recording of `area` (points from `screen`'s top-left corner)
  // and opens its panel and border; gives the panel, then the border.
  std::function<std::vector<QWidget*>(const Rect& area, QScreen* screen)> showPanels;
  // Closes those panels and leaves the recorder idle.
  std::function<void()> endPanels;
  // Opens a recording's result window.
  std::function<void(const std::shared_ptr<CaptureItem>& item)> openResult;
  // The title of a capture's result window.
  std::function<QString(const CaptureItem& item)> resultTitle;
};

// The application's visible windows titled `title`, in the application's window order.
std::vector<QWidget*> windowsTitled(const QString& title);

// 25, 26 and 27; 27 only with a recording.
QCoro::Task<> run(WindowSnapshots& shots, const Services& services, Rect area, QScreen* screen,
                  std::shared_ptr<CaptureItem> recording);

}  // namespace RecordingScenes

}  // namespace tovi
