#pragma once

#include <QObject>

namespace tovi {

// The number a countdown shows.
class CountdownModel : public QObject {
  Q_OBJECT

 public:
  explicit CountdownModel(int value, QObject* parent = nullptr);

  int value() const { return value_; }
  // Tells observers only when the value really changes.
  void setValue(int value);

 signals:
  void valueChanged(int value);

 private:
  int value_;
};

}  // namespace tovi
