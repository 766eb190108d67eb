#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

namespace tovi {

class CaptureItem;

// A capture pinned above other windows: a borderless window showing the capture with its
// annotations, scaled to the window. Locked, it lets the mouse through and shows the
// capture slightly see-through. Main thread only.
class PinWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PinWindow(std::shared_ptr<CaptureItem> item);

  const std::shared_ptr<CaptureItem>& item() const { return item_; }

  // The capture as shown, in pixels.
  QSize pictureSize() const { return picture_.size(); }

  bool locked() const { return locked_; }
  void setLocked(bool locked);

  // Runs when the window has closed.
  std::function<void(PinWindow*)> onClose;

  static constexpr double lockedOpacity = 0.9;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::shared_ptr<CaptureItem> item_;
  QImage picture_;
  bool locked_ = false;
};

}  // namespace tovi
