#pragma once

#include "ToviKit/Model/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// FFmpeg's frame; complete only in the module "recording".
struct AVFrame;

namespace tovi {

// Turns a recording's grabbed pictures into the encoder's frames: yuv420p of one size,
// scaled from whatever size the pictures have. Lives in the module "recording"
// (RecordingModule), loaded by the first create(). One thread.
class FrameConverter {
 public:
  // A frame for RecordingWriter::write, with the function that frees it: the library that
  // made it.
  using Frame = std::unique_ptr<AVFrame, void (*)(AVFrame*)>;

  // For frames of `size` (even sides).
  static std::unique_ptr<FrameConverter> create(QSize size);

  virtual ~FrameConverter() = default;

  // `image` (a 32-bit RGB format) as a frame; the error is the library's text.
  virtual Result<Frame, QString> convert(const QImage& image) = 0;
};

}  // namespace tovi
