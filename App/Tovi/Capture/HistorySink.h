#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>

namespace tovi {

class CaptureItem;

// The history as captures reach it: delivery files them, the windows showing a filed capture
// keep it current. The application's history controller is the one. Main thread only.
//
//   co_await history.add(item);
//   history.update(item);  // after an edit of a filed still
class HistorySink {
 public:
  using Item = std::shared_ptr<CaptureItem>;

  virtual ~HistorySink() = default;

  // Files the item; the task ends once its files are written (or could not be), which may
  // move a recording out of the temporary folder.
  virtual QCoro::Task<> add(Item item) = 0;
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
