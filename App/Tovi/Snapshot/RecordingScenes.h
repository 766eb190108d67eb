#pragma once

#include "ToviKit/Model/Rect.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QScreen;
class QWidget;

namespace tovi {

class CaptureItem;
class RecordingController;
class RecordingResults;
class RecordingWindows;
class WindowSnapshots;

// The snapshot mode's pictures of recording: the panel and border of a running recording,
// the keystroke capsule, and the result window of the demo recording. Each scene closes
// what it opened. Main thread only.
namespace RecordingScenes {

// The application's visible windows titled `title`, in the application's window order.
std::vector<QWidget*> windowsTitled(const QString& title);

// 25, 26 and 27; 27 only with a recording. The panel and border of `recorder`'s demo
// recording of `area` (points from `screen`'s top-left corner) open through `windows`;
// `recording` opens in `results`, in a window titled `resultTitle`.
QCoro::Task<> run(WindowSnapshots& shots, RecordingController& recorder, RecordingWindows& windows,
                  RecordingResults& results, Rect area, QScreen* screen,
                  std::shared_ptr<CaptureItem> recording, QString resultTitle);

}  // namespace RecordingScenes

}  // namespace tovi
