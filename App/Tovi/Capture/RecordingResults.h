#pragma once

#include <memory>

namespace tovi {

class CaptureItem;

// What a recorded capture can become beyond the capture actions: its result window, a GIF
// or a small copy. The application's recording result controller is the one. Main thread
// only.
//
//   recordings.open(item);
class RecordingResults {
 public:
  using Item = std::shared_ptr<CaptureItem>;

  virtual ~RecordingResults() = default;

  // Opens the capture's result window, or brings its open one forward.
  virtual void open(const Item& item) = 0;
  // Make, save and copy a GIF, or a small copy, of the capture's movie; each returns at once.
  virtual void makeGIF(const Item& item) = 0;
  virtual void compact(const Item& item) = 0;
};

}  // namespace tovi
