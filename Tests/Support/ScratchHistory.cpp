#include "Support/ScratchHistory.h"

#include "Tovi/History/HistoryController.h"

#include <QCoreApplication>
#include <QDateTime>

namespace tovi::test {

std::unique_ptr<HistoryController> scratchHistory(const QString& folder, Preferences& prefs) {
  HistoryController::Services s;
  s.preferences = &prefs;
  s.recognize = [](QImage) -> QCoro::Task<QString> { co_return QString(); };
  s.now = [] { return QDateTime::currentDateTime(); };
  s.log = [](const QString&) {};
  return std::make_unique<HistoryController>(folder, std::move(s));
}

void settle(HistoryController& history) {
  if (!history.store()) return;
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::processEvents();
    history.store()->count().waitForFinished();
    QCoreApplication::processEvents();
  }
}

}  // namespace tovi::test
