/*
 * Runs one endless shell loop per processor as a child process. Both constructor and destructor
 * act on all the loops first and wait afterwards, so they start and die side by side and not one
 * after another.
 */
#include "Support/ProcessorLoad.h"

#include <QStringList>
#include <QThread>

#include <algorithm>

namespace tovi::test {

ProcessorLoad::ProcessorLoad() {
  for (int i = 0; i < std::max(1, QThread::idealThreadCount()); ++i) {
    auto loop = std::make_unique<QProcess>();
    loop->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    loops_.push_back(std::move(loop));
  }
  for (const auto& loop : loops_) loop->waitForStarted();
}

ProcessorLoad::~ProcessorLoad() {
  for (const auto& loop : loops_) loop->kill();
  for (const auto& loop : loops_) loop->waitForFinished();
}

int ProcessorLoad::running() const {
  return int(std::count_if(loops_.begin(), loops_.end(),
                           [](const auto& loop) { return loop->state() == QProcess::Running; }));
}

}  // namespace tovi::test
