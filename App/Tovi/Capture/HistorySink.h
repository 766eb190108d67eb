#pragma once

#include <QString>

#include <memory>

namespace tovi {

class CaptureItem;

// The history as the windows showing a filed capture keep it current: the application's
// history controller is the one. Main thread only.
//
//   history.update(item);  // after an edit of a filed still
class HistorySink {
 public:
  using Item = std::shared_ptr<CaptureItem>;

  virtual ~HistorySink() = default;

  // Files the edited still's picture and text again.
  virtual void update(const Item& item) = 0;
  // Files the trimmed video over the filed one.
  virtual void replaceVideo(const Item& item) = 0;
  // Deletes the row with that id and its files.
  virtual void deleteItem(const QString& id) = 0;
  // The folder the history files captures in.
  virtual const QString& folder() const = 0;
};

}  // namespace tovi
