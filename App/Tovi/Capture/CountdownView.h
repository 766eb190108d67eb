#pragma once

#include <QWidget>

namespace tovi {

class CountdownModel;

// The countdown's 150 x 150 point face: the model's number in large white digits on a
// rounded, translucent black square. Repaints when the number changes.
class CountdownView : public QWidget {
  Q_OBJECT

 public:
  explicit CountdownView(CountdownModel* model, QWidget* parent = nullptr);

  CountdownModel* model() const { return model_; }

  static constexpr int side = 150;
  static constexpr double cornerRadius = 34;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CountdownModel* model_;
};

}  // namespace tovi
