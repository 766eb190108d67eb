#pragma once

#include "Tovi/History/HistoryModel.h"

#include <QLatin1String>
#include <QSize>
#include <QString>

namespace tovi {

class CaptureActions;
class DefaultsStore;
class HistoryController;
class Notifier;
class HistoryView;
class RecordingResults;

// The one history window and its model, made together and dropped together when the
// window closes. Its frame is kept in the defaults under frameKey when it closes, and the
// next window opens there. Main thread only.
//
//   HistoryWindowController::show(QString(), services, actions, recordings, notifier);   // opens, or brings
//   it forward
namespace HistoryWindowController {

struct Services {
  // The history the window lists; its store may be missing (the window then stays empty).
  HistoryController* history = nullptr;
  HistoryModel::Services model;
  // Where the window's frame is kept.
  DefaultsStore* defaults = nullptr;
};

inline constexpr QSize contentSize{980, 680};
inline constexpr QSize minimumSize{560, 400};
inline constexpr QLatin1String frameKey{"ToviHistory"};

// Opens the window searching for `query` and loads it, or, when it is open, brings it
// forward, searching for `query` unless that is empty. Its rows are copied, edited and
// pinned through `actions`, its recordings opened through `recordings`; its row actions
// tell `notifier` how they went.
void show(const QString& query, const Services& services, CaptureActions& actions,
          RecordingResults& recordings, Notifier& notifier);

// The open window and its model; null when there is none.
HistoryView* window();
HistoryModel* model();

}  // namespace HistoryWindowController

}  // namespace tovi
