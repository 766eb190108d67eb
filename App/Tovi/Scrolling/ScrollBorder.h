#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

namespace tovi {

// The dashed line just outside a scrolling capture's area. Its window is the area grown by
// ScrollingPlacement::borderMargin on every side and is cut to the dashes, so it never
// covers what is captured and needs no compositor to look transparent.
class ScrollBorder : public QWidget {
  Q_OBJECT

 public:
  static constexpr qreal radius = 3;
  static constexpr qreal lineWidth = 2;
  static constexpr qreal dash = 8;
  static constexpr qreal gap = 5;
  // Between the window's edge and the line.
  static constexpr qreal margin = 1;

  // `passesInput` lets clicks and the wheel through to the page below (a real capture).
  explicit ScrollBorder(bool passesInput, QWidget* parent = nullptr);

  // The line as the window draws it, on a transparent picture of the window's size (one
  // pixel a point).
  QImage line() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void drawLine(QPainter& painter) const;
};

}  // namespace tovi
