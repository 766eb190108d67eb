#pragma once

#include <QList>
#include <QWidget>

#include <chrono>

namespace tovi {

class Keycap;

// A corner of a PC keyboard whose screenshot keys (Ctrl, Shift, 3, 4 and 5) light up while the
// application has taken the standard screenshot shortcuts over.
class ScreenshotKeysPicture : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds fade{200};

  explicit ScreenshotKeysPicture(bool on, QWidget* parent = nullptr);

  bool isOn() const { return on_; }
  // The five keys fade together between lit and plain.
  void setOn(bool on);
  // The fourteen caps, row by row.
  QList<Keycap*> caps() const { return caps_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool on_;
  QList<Keycap*> caps_;
  QList<Keycap*> screenshotKeys_;
};

}  // namespace tovi
