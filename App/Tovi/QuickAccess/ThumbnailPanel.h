#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

namespace tovi {

class CaptureItem;

// The floating thumbnail of one capture: its rendered picture, scaled to fit the panel
// and kept at that size.
// Main thread only.
class ThumbnailPanel : public QWidget {
  Q_OBJECT

 public:
  explicit ThumbnailPanel(std::shared_ptr<CaptureItem> item);

  const std::shared_ptr<CaptureItem>& item() const { return item_; }
  // Takes the item's picture again (after an edit).
  void refresh();

  // The largest thumbnail, in points.
  static constexpr QSize maxSize{220, 140};

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<CaptureItem> item_;
  QImage picture_;
};

}  // namespace tovi
