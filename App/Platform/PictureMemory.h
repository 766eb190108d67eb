#pragma once

#include <QImage>

#include <memory>

namespace tovi {

// Memory for grabbed pictures. A new 4K picture costs far more in page faults than the
// copy that fills it, so the memory of the last picture that goes is kept for the next
// one, until releaseSpare(). Pictures may be used and dropped on any thread, also after
// this object has gone.
class PictureMemory {
 public:
  PictureMemory();

  // A picture of `width` × `height` at four bytes a pixel in `format`: the kept memory
  // when it is large enough, else new memory made in one call. Null when there is not
  // enough.
  QImage picture(int width, int height, QImage::Format format);

  // Lets the kept memory go, and the memory of pictures that go from now until the next
  // picture() call.
  void releaseSpare();

 private:
  struct Pool;
  std::shared_ptr<Pool> pool_;
};

}  // namespace tovi
