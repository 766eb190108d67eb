#pragma once

#include "Platform/CaptureError.h"
#include "ToviKit/Model/Rect.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <variant>

namespace tovi {

// A screen-capture stream with its recording output: it records a part of the screen into
// an MP4 file until it is stopped. The recording controller drives it on the GUI thread;
// both signals arrive there, queued.
//
//   auto error = co_await stream.start(configuration);   // capture runs now, or not at all
//   ...
//   stream.stop();   // later finished() tells that the file is complete, or why not
class ScreenStream : public QObject {
  Q_OBJECT

 public:
  // A rectangle of the root window in pixels (whole numbers): an area or a whole display.
  // The frames show every window over it.
  struct Area {
    Rect pixels;

    friend bool operator==(const Area&, const Area&) = default;
  };
  // One top-level window (a child of the root, as the window manager framed it): its own
  // content, whatever covers it.
  struct Window {
    std::uint32_t topLevel = 0;

    friend bool operator==(const Window&, const Window&) = default;
  };

  struct Configuration {
    std::variant<Area, Window> source = Area{};
    // The frames' size in pixels, both sides even; the source is scaled to it.
    QSize size;
    // Frames a second, 15 to 60 (others are taken to the nearer end).
    int fps = 30;
    bool showsCursor = true;
    bool showsClicks = false;
    bool capturesAudio = false;
    bool capturesMicrophone = false;
    // The microphone's source; empty for the default one.
    QString microphoneID;
    // The MP4 file to write; replaced when present.
    QString outputPath;

    friend bool operator==(const Configuration&, const Configuration&) = default;
  };

  using QObject::QObject;

  // Starts capturing; ends once the first frame is on its way to the file (none: started)
  // or with the reason the stream cannot start, when nothing runs and no signal follows.
  virtual QCoro::Task<std::optional<CaptureError>> start(Configuration configuration) = 0;
  // Ends the capture; finished() follows once the file is complete. Also after stopped().
  virtual void stop() = 0;
  // Ends the capture and returns once the file is complete, with no signal after it: for a
  // process that is ending and runs no event loop any more.
  virtual void finishNow() = 0;

 signals:
  // The stream ended on its own (the window went, the display went, the file cannot be
  // written). The recording stays as far as it got; stop() completes it.
  void stopped(tovi::CaptureError error);
  // The recording output is done with the file: complete when without an error, else as
  // playable as the error left it.
  void finished(std::optional<tovi::CaptureError> error);
};

}  // namespace tovi
