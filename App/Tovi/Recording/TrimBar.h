#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace tovi {

class TrimRange;

// The trim bar's track: the recording from left to right, the kept part between two
// handles that the pointer drags (the one nearer the press). It shows a TrimRange and
// hands every move to `onMove`, which changes the range and calls show() again.
class TrimBar : public QWidget {
 public:
  enum class Handle { start, end };
  using OnMove = std::function<void(Handle handle, qint64 milliseconds)>;

  TrimBar(OnMove onMove, QWidget* parent = nullptr);

  void show(const TrimRange& range);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRectF track() const;
  double xOf(qint64 milliseconds) const;
  qint64 timeAt(double x) const;

  OnMove onMove_;
  qint64 duration_ = 0;
  qint64 start_ = 0;
  qint64 end_ = 0;
  std::optional<Handle> dragged_;
};

}  // namespace tovi
