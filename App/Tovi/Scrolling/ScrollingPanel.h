#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace tovi {

class ScrollingModel;

// The side panel of a scrolling capture: its title, the page stitched so far, the status
// line, the page height and the Auto-scroll / Cancel / Done buttons, which act on the
// model's controller. Escape is Cancel and Return is Done while the panel has the focus.
class ScrollingPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr qreal cornerRadius = 14;
  static constexpr int margin = 14;
  static constexpr int spacing = 10;

  // A floating panel on `model` (not owned; it must outlive the panel). A `movable` panel
  // follows a drag of its background.
  ScrollingPanel(ScrollingModel& model, bool movable, QWidget* parent = nullptr);

  QPushButton* autoScrollButton() const { return autoScroll_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* doneButton() const { return done_; }
  QLabel* statusLabel() const { return status_; }
  QLabel* heightLabel() const { return height_; }
  // Whether the preview box shows the page (else the waiting symbol).
  bool showsPage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class PreviewBox;

  void showModel();
  void toggleAutoScroll();
  void cancel();
  void finish();

  ScrollingModel& model_;
  bool movable_;
  // Where a drag of the background took hold, relative to the window.
  std::optional<QPoint> grip_;
  PreviewBox* preview_;
  QLabel* status_;
  QLabel* height_;
  QPushButton* autoScroll_;
  QPushButton* cancel_;
  QPushButton* done_;
};

}  // namespace tovi
