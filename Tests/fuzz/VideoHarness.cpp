#include "Harnesses.h"

#include "ToviKit/Video/GIFEncoder.h"
#include "ToviKit/Video/SyntheticVideo.h"
#include "ToviKit/Video/VideoExport.h"
#include "ToviKit/Video/VideoPoster.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace tovi::fuzz {

namespace {

template <typename T>
T awaited(QFuture<T> future) {
  future.waitForFinished();
  return future.result();
}

// The longest side the program asks of a poster.
constexpr int kPosterSide = 1600;

void requirePoster(const std::optional<QImage>& poster) {
  if (!poster) return;
  require(!poster->isNull(), "a poster has pixels");
  require(std::max(poster->width(), poster->height()) <= kPosterSide, "a poster fits the size asked for");
}

// A scratch folder of the harness's own, holding `bytes` as a recording's movie.
class Scratch {
 public:
  explicit Scratch(QByteArrayView bytes) {
    QFile file(movie());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
      qFatal("the video scratch cannot be written");
  }
  QString movie() const { return path(QStringLiteral("Pictavo-Recording.mp4")); }
  QString path(const QString& name) const { return QDir(folder().path()).filePath(name); }

 private:
  static const QTemporaryDir& folder() {
    static const QTemporaryDir made;
    return made;
  }
};

}  // namespace

void video(QByteArrayView bytes) {
  const Scratch scratch(bytes);
  const QString movie = scratch.movie();
  // What the recorder reads of a finished recording, and the history and the result window
  // of one they are given: its facts and its poster.
  (void)awaited(SyntheticVideo::inspect(movie));
  requirePoster(awaited(VideoPoster::frame(movie, 0.2, kPosterSide)));
  // The result window's trim, from inside the movie; the cut is read again as the program
  // reads the recording it replaces.
  const QString cut = scratch.path(QStringLiteral("Pictavo-trim.mp4"));
  if (awaited(VideoExport::trim(movie, {{1, 10}, {1, 2}}, cut))) {
    (void)awaited(SyntheticVideo::inspect(cut));
    requirePoster(awaited(VideoPoster::frame(cut, 0, kPosterSide)));
  }
}

void videoConversion(QByteArrayView bytes) {
  const Scratch scratch(bytes);
  const QString movie = scratch.movie();
  // "Save as GIF" and "Compact for Messengers" as the result window asks for them.
  const QString gif = scratch.path(QStringLiteral("Pictavo-Recording.gif"));
  if (awaited(GIFEncoder::encode(movie, gif, GIFEncoder::Options{}))) {
    const std::optional<GIFEncoder::Facts> facts = GIFEncoder::inspect(gif);
    require(facts && facts->frames >= 1, "a GIF made reads back with its frames");
  }
  const QString small = scratch.path(QStringLiteral("Pictavo-compact.mp4"));
  if (awaited(VideoExport::compact(movie, small, VideoExport::messengerLimit)))
    requirePoster(awaited(VideoPoster::frame(small, 0, kPosterSide)));
}

}  // namespace tovi::fuzz
