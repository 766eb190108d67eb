#pragma once

#include <QImage>
#include <QObject>
#include <QString>

namespace tovi {

class ScrollingCaptureController;

// What the scrolling panel shows, written by the controller: the page stitched so far, its
// height, the status line and whether auto-scroll is on. Setters signal only a real change
// (pictures compared by QImage::cacheKey); `controller` signals on every assignment.
// GUI thread.
class ScrollingModel : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The page at its pixel size; null when there is none.
  const QImage& preview() const { return preview_; }
  // The page's height in pixels.
  int height() const { return height_; }
  const QString& status() const { return status_; }
  bool autoScrolling() const { return autoScrolling_; }
  // Where the panel's buttons go; null when there is none.
  ScrollingCaptureController* controller() const { return controller_; }

  void setPreview(const QImage& preview);
  void setHeight(int height);
  void setStatus(const QString& status);
  void setAutoScrolling(bool on);
  void setController(ScrollingCaptureController* controller);

  // No preview, height 0, the first status line, auto-scroll off; the controller stays.
  void reset();

 signals:
  void previewChanged();
  void heightChanged();
  void statusChanged();
  void autoScrollingChanged();
  void controllerChanged();

 private:
  QImage preview_;
  int height_ = 0;
  QString status_;
  bool autoScrolling_ = false;
  ScrollingCaptureController* controller_ = nullptr;
};

}  // namespace tovi
