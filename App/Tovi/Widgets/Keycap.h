#pragma once

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>

namespace tovi {

// One key cap: a label on a rounded cap, lit in the accent colour or plain. A change of
// the lit state can fade over a given time.
class Keycap : public QWidget {
  Q_OBJECT

 public:
  static constexpr int capHeight = 24;

  // `width`: the least width in points; labels over two characters get padding beyond it.
  Keycap(QString label, bool lit, int width, QWidget* parent = nullptr);

  const QString& label() const { return label_; }
  bool isLit() const { return lit_; }
  // Lights or dims the cap; the state changes at once, the drawing over `fade`.
  void setLit(bool lit, std::chrono::milliseconds fade = {});

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  bool lit_;
  int width_;
  // How lit the cap is drawn, 0–1.
  qreal glow_;
  QVariantAnimation fade_;
};

}  // namespace tovi
