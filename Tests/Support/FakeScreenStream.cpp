/*
 * Plays a stream from its outcome fields and the test's release calls. Only a start that succeeds
 * sets the running flag, and stop() needs that flag before it sends or holds back an end.
 */
#include "Support/FakeScreenStream.h"

#include <qcoro/qcorosignal.h>

#include <QPointer>

namespace tovi {

QCoro::Task<std::optional<CaptureError>> FakeScreenStream::start(Configuration configuration) {
  starts.push_back(std::move(configuration));
  // Copies: this compiler moves from a member that co_return names.
  if (startOutcome == Start::fails) {
    const CaptureError refused = startError;
    co_return refused;
  }
  if (startOutcome == Start::waits) {
    // The stream may be destroyed during the wait, so no member is touched after it until this
    // guard is checked.
    const QPointer<FakeScreenStream> self(this);
    co_await qCoro(this, &FakeScreenStream::startReleased);
    if (!self) co_return CaptureError::failed(QStringLiteral("The stream went."));
    if (const std::optional<CaptureError> refused = releasedStartError_) co_return refused;
  }
  running_ = true;
  co_return std::nullopt;
}

void FakeScreenStream::stop() {
  ++stops;
  // A repeated stop, or one before the start has succeeded, is counted but brings no finished().
  if (!std::exchange(running_, false)) return;
  if (finishOutcome == Finish::promptly) sendFinished();
  finishHeld_ = finishOutcome == Finish::onRelease;
}

void FakeScreenStream::finishNow() {
  ++finishedNow;
  running_ = false;
}

void FakeScreenStream::releaseStart(std::optional<CaptureError> error) {
  // Stored before the signal, because emitting it may resume the waiting start at once.
  releasedStartError_ = std::move(error);
  emit startReleased();
}

void FakeScreenStream::releaseFinish() {
  if (std::exchange(finishHeld_, false)) sendFinished();
}

void FakeScreenStream::stopOnItsOwn(const CaptureError& error) {
  QMetaObject::invokeMethod(this, [this, error] { emit stopped(error); }, Qt::QueuedConnection);
}

void FakeScreenStream::sendFinished() {
  QMetaObject::invokeMethod(this, [this, error = finishError] { emit finished(error); }, Qt::QueuedConnection);
}

}  // namespace tovi
