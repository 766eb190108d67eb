#pragma once

#include <memory>

namespace tovi {

class CaptureItem;

// The floating thumbnails as captures reach them: a finished capture shows its thumbnail,
// an edited or trimmed one has its thumbnail drawn again. The application is the one, as
// the thumbnails are made after some of the parts that show them. Main thread only.
//
//   thumbnails.showThumbnail(item);
class ThumbnailSink {
 public:
  using Item = std::shared_ptr<CaptureItem>;

  virtual ~ThumbnailSink() = default;

  virtual void showThumbnail(const Item& item) = 0;
  // The item's open thumbnail, if any, shows its current picture.
  virtual void refreshThumbnail(const Item& item) = 0;
};

}  // namespace tovi
