/*
 * Stores a new number before signalling it, so a slot that calls value() reads the new one.
 */
#include "Tovi/Capture/CountdownModel.h"

namespace tovi {

CountdownModel::CountdownModel(int value, QObject* parent) : QObject(parent), value_(value) {}

void CountdownModel::setValue(int value) {
  if (value == value_) return;
  value_ = value;
  emit valueChanged(value);
}

}  // namespace tovi
