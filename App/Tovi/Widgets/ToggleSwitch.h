#pragma once

#include <QAbstractButton>

namespace tovi {

// A small on/off switch, which Qt Widgets lacks: a track with a round knob, filled with
// the accent colour when on. Checkable; a click or Space (when focused) toggles it.
class ToggleSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ToggleSwitch(QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tovi
