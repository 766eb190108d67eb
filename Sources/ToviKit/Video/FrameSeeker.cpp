/*
 * Decodes one video frame at a time and keeps at most one request waiting, the newest. A finished
 * decode frees the slot, hands its frame to the callback unless cancel() came in between, then
 * starts the waiting request. All state is changed without locks, so calls and the watcher's
 * signal belong on one thread.
 */
#include "ToviKit/Video/FrameSeeker.h"

#include "ToviKit/Video/VideoPoster.h"

#include <QFutureWatcher>

#include <utility>

namespace tovi {

FrameSeeker::FrameSeeker(int maxSide, OnFrame onFrame)
    : FrameSeeker([maxSide](const QString& path,
                            double seconds) { return VideoPoster::frame(path, seconds, maxSide); },
                  std::move(onFrame)) {}

FrameSeeker::FrameSeeker(Decode decode, OnFrame onFrame)
    : decode_(std::move(decode)), onFrame_(std::move(onFrame)) {}

void FrameSeeker::request(const QString& path, qint64 milliseconds) {
  const Request request{path, milliseconds};
  if (decoding_)
    waiting_ = request;
  else
    start(request);
}

void FrameSeeker::cancel() {
  waiting_.reset();
  // The running decode isn't stopped: its captured number no longer matches, so its frame is
  // dropped, while decoding_ stays true and a new request still waits its turn.
  ++generation_;
}

void FrameSeeker::start(const Request& request) {
  decoding_ = true;
  using Watcher = QFutureWatcher<std::optional<QImage>>;
  auto* watcher = new Watcher(&watchers_);
  QObject::connect(watcher, &Watcher::finished, &watchers_,
                   [this, watcher, milliseconds = request.milliseconds, generation = generation_] {
                     watcher->deleteLater();
                     const std::optional<QImage> frame =
                         watcher->future().resultCount() > 0 ? watcher->result() : std::optional<QImage>();
                     // Cleared before the callback, so a request made inside it starts immediately
                     // and supersedes `next`.
                     decoding_ = false;
                     const std::optional<Request> next = std::exchange(waiting_, std::nullopt);
                     if (generation == generation_ && frame && !frame->isNull())
                       onFrame_(milliseconds, *frame);
                     // Whoever was told may have asked for a newer frame already.
                     if (next && !decoding_) start(*next);
                   });
  watcher->setFuture(decode_(request.path, double(request.milliseconds) / 1000.0));
}

}  // namespace tovi
