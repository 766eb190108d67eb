#pragma once

#include <QAbstractButton>

namespace tovi {

// A borderless button of the editor's style controls that paints its own label at a fixed
// size. Its checked state shows the model (the current preset, an emphasis that is on, the
// current colour): a click asks the model to change and never flips the state by itself.
class PaintedButton : public QAbstractButton {
  Q_OBJECT

 public:
  PaintedButton(QSize size, const QString& toolTip, QWidget* parent);

  QSize sizeHint() const override;

 protected:
  void nextCheckState() override;

 private:
  QSize size_;
};

}  // namespace tovi
