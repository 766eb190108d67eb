#pragma once

#include <QImage>
#include <QWidget>

namespace tovi {

// A still frame of a video, drawn as the player draws the video: fitted into the widget
// with its proportions kept, centred on black.
class StillPicture : public QWidget {
 public:
  explicit StillPicture(QWidget* parent = nullptr);

  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }
  // Takes what room it is given; asks for none.
  QSize sizeHint() const override { return {}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace tovi
