#pragma once

#include <QPointF>
#include <QWidget>

#include <optional>

namespace tovi {

class ThumbnailModel;

// The picture layer of a thumbnail: draws its model's picture covering the view, tells
// the model when the pointer comes and goes (over the widget it fills, so controls laid
// on the picture do not count as leaving it), opens the capture on a double click and lets
// the capture be dragged out as a file into anything that takes files. Main thread only.
class DragSourceView : public QWidget {
  Q_OBJECT

 public:
  explicit DragSourceView(ThumbnailModel* model, QWidget* parent = nullptr);

  // A drag has ended with `action`: an accepted drop closes the thumbnail, a cancelled
  // one keeps it.
  void dragEnded(Qt::DropAction action);

  // Points the pointer moves past the press before a drag starts; a click that trembles
  // is no drag.
  static constexpr qreal dragThreshold = 3;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void drag(const QString& file, QPointF hotSpot);
  // The pointer is over the widget whose coming and going counts.
  bool pointerOver() const;

  ThumbnailModel* model_;
  // Where the last press was, in the window; none once a drag started from it.
  std::optional<QPointF> pressedAt_;
  // A drag is running: the pointer leaving does not let the countdown close the thumbnail
  // under it.
  bool dragging_ = false;
};

}  // namespace tovi
