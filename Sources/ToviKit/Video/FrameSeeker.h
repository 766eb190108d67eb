#pragma once

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tovi {

// The frame of a video at a time that keeps moving (a handle being dragged), decoded on a
// worker one at a time: a request made while one is decoding replaces the one waiting, so
// however slow a decode is, no work piles up and the picture catches up with the latest
// time. Main thread.
//
//   FrameSeeker seeker(1600, [label](qint64, const QImage& frame) { ... });
//   seeker.request(path, 1500);   // and again with every move of the pointer
class FrameSeeker {
 public:
  // The frame of `path` shown at `seconds`; none when there is none.
  using Decode = std::function<QFuture<std::optional<QImage>>(const QString& path, double seconds)>;
  // Called with the frame of a request: the latest, or one made before it that was already
  // under way. A request that gives no frame calls nothing.
  using OnFrame = std::function<void(qint64 milliseconds, const QImage& frame)>;

  // Decodes with VideoPoster, within `maxSide` × `maxSide` pixels.
  FrameSeeker(int maxSide, OnFrame onFrame);
  FrameSeeker(Decode decode, OnFrame onFrame);
  FrameSeeker(const FrameSeeker&) = delete;
  FrameSeeker& operator=(const FrameSeeker&) = delete;

  void request(const QString& path, qint64 milliseconds);
  // Forgets the waiting request and drops the frame being decoded.
  void cancel();
  // Whether a frame is being decoded or waits to be.
  bool busy() const { return decoding_ || waiting_.has_value(); }

 private:
  struct Request {
    QString path;
    qint64 milliseconds = 0;
  };
  void start(const Request& request);

  Decode decode_;
  OnFrame onFrame_;
  bool decoding_ = false;
  std::optional<Request> waiting_;
  // Counts cancel()s: a frame asked for before the last one is not handed on.
  quint64 generation_ = 0;
  // Holds the watcher of the decode under way, so that it goes with the seeker.
  QObject watchers_;
};

}  // namespace tovi
