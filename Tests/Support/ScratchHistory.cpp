#include "Support/ScratchHistory.h"

#include "Support/FakeNotifier.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/History/HistoryController.h"

#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>

namespace tovi::test {

std::unique_ptr<HistoryController> scratchHistory(const QString& folder, Preferences& prefs) {
  HistoryController::Services s;
  s.historyDays = [&prefs] { return prefs.historyDays(); };
  s.recognize = [](HistoryController::PictureSource) -> QCoro::Task<QString> { co_return QString(); };
  s.now = [] { return QDateTime::currentDateTime(); };
  s.log = [](const QString&) {};
  // Tells nobody: these tests look at the rows, not at what the user is told.
  static FakeNotifier quiet;
  return std::make_unique<HistoryController>(folder, std::move(s), quiet);
}

void settle(HistoryController& history) {
  if (!history.store()) return;
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::processEvents();
    // The files are written on worker threads before the rows go to the store.
    auto settling = history.settled();
    if (!waitUntil([&] { return settling.isReady(); })) ADD_FAILURE() << "the history did not settle";
    QCoreApplication::processEvents();
  }
}

}  // namespace tovi::test
