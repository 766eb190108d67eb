#pragma once

#include "Tovi/Editor/PaintedButton.h"
#include "ToviKit/Model/RGBA.h"

namespace tovi {

// A colour as a dot of `side` points, ringed in the accent colour 3 points out while it is
// checked (the current colour).
class ColorSwatch final : public PaintedButton {
  Q_OBJECT

 public:
  ColorSwatch(RGBA colour, qreal side, const QString& toolTip, QWidget* parent);

  const RGBA& colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RGBA colour_;
  qreal side_;
};

}  // namespace tovi
