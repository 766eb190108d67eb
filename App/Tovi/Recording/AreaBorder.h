#pragma once

#include <QWidget>

namespace tovi {

// The red dashed line around an area being recorded. Its window is the area grown by
// RecordingWindows::borderGrowth on every side and is cut to that ring, so that without
// a compositor it never paints over what is recorded.
class AreaBorder : public QWidget {
  Q_OBJECT

 public:
  static constexpr qreal radius = 3;
  static constexpr qreal lineWidth = 2;
  static constexpr qreal dash = 6;
  static constexpr qreal gap = 4;
  static constexpr qreal inset = 1;

  // A `clickThrough` border lets every click reach what lies below it and stays above
  // every other window; the snapshot mode's border is a plain floating panel.
  explicit AreaBorder(bool clickThrough);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace tovi
