#pragma once

#include <QString>

#include <memory>

namespace tovi {
class HistoryController;
class Preferences;
}  // namespace tovi

namespace tovi::test {

// A history in `folder` whose text readings come back empty at once, dated by the clock.
std::unique_ptr<HistoryController> scratchHistory(const QString& folder, Preferences& prefs);

// Lets everything asked of the history so far finish and its answers be handed on: its
// operations run in order, their files written on worker threads, and each round lets one
// more step of an operation that takes several (read the row, then write it) run. Nothing
// to do without a store.
void settle(HistoryController& history);

}  // namespace tovi::test
