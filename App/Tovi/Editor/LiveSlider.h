#pragma once

#include <QSlider>

#include <functional>

namespace tovi {

class EditorModel;

// A horizontal slider over real values, kept on a fine integer scale, whose drag is one
// continuous change of an editor model: the press begins it, every value while pressed is
// a live write, the release finishes it as one undo step. A keyboard or wheel step comes
// without a press and is written as a change of its own.
class LiveSlider final : public QSlider {
  Q_OBJECT

 public:
  // Writes a value into the model, live inside a drag or else as one undo step.
  using Write = std::function<void(double value, bool live)>;

  // `steps` integer positions per unit of the value.
  LiveSlider(EditorModel& model, double minimum, double maximum, double steps, Write write,
             QWidget* parent = nullptr);

  // The value at a slider position, and the value shown now.
  double valueAt(int position) const;
  double realValue() const { return valueAt(value()); }
  // Shows `value`, clamped to the range, without writing it. Ignored while the slider is
  // held, so that the model's echo of a drag never moves the knob under the pointer.
  void display(double value);

 private:
  double steps_;
};

}  // namespace tovi
