#pragma once

#include "ToviKit/Model/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// FFmpeg's frame; complete only in the module "recording".
struct AVFrame;

namespace tovi {

// Turns a recording's grabbed pictures into the encoder's frames: yuv420p of one size.
// A picture of that size (or one pixel larger, an odd side's last row or column left out)
// is converted in bands on several threads; other sizes are scaled. The frames come from a
// pool that recycle() fills, so a recording allocates its frames' memory once. Lives in
// the module "recording" (RecordingModule), loaded by the first create(). convert() on one
// thread; recycle() on any.
class FrameConverter {
 public:
  // A frame for RecordingWriter::write, with the function that frees it: the library that
  // made it.
  using Frame = std::unique_ptr<AVFrame, void (*)(AVFrame*)>;

  // For frames of `size` (even sides).
  static std::unique_ptr<FrameConverter> create(QSize size);

  virtual ~FrameConverter() = default;

  // `image` (a 32-bit RGB format; the alpha byte is ignored) as a frame; the error is the
  // library's text.
  virtual Result<Frame, QString> convert(const QImage& image) = 0;
  // A frame that convert() made and whose encoding is done, for a later convert().
  virtual void recycle(Frame frame) = 0;
};

}  // namespace tovi
