#include "Tovi/Editor/LiveSlider.h"

#include "Tovi/Editor/EditorModel.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tovi {

namespace {

// A key press moves a fiftieth of the range, Page Up and Down a tenth.
constexpr int keySteps = 50;
constexpr int pageSteps = 10;

}  // namespace

LiveSlider::LiveSlider(EditorModel& model, double minimum, double maximum, double steps, Write write,
                       QWidget* parent)
    : QSlider(Qt::Horizontal, parent), steps_(steps) {
  setRange(int(std::lround(minimum * steps)), int(std::lround(maximum * steps)));
  setSingleStep(std::max(1, (this->maximum() - this->minimum()) / keySteps));
  setPageStep(std::max(1, (this->maximum() - this->minimum()) / pageSteps));
  connect(this, &QSlider::sliderPressed, this, [&model] { model.beginLiveChange(); });
  connect(this, &QSlider::valueChanged, this,
          [this, write = std::move(write)](int position) { write(valueAt(position), isSliderDown()); });
  connect(this, &QSlider::sliderReleased, this, [&model] { model.finishLiveChange(); });
}

double LiveSlider::valueAt(int position) const { return position / steps_; }

void LiveSlider::display(double value) {
  if (isSliderDown()) return;
  const QSignalBlocker quiet(this);
  // Clamped before rounding: a size far outside the range must not overflow the position.
  const double clamped = std::clamp(value, valueAt(minimum()), valueAt(maximum()));
  setValue(int(std::lround(clamped * steps_)));
}

}  // namespace tovi
