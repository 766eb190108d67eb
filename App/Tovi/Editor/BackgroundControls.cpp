/*
 * Builds the background panel and keeps it in step with the editor's model. A control does not
 * keep the style itself: using it sends the model a small edit that changes one field, and the
 * model's change signal leads back to showStyle, which sets the controls from the document. The
 * buttons, the picker and the checkbox are connected through signals that only a user's action
 * emits, so showing a style does not write it back.
 */
#include "Tovi/Editor/BackgroundControls.h"

#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/LiveSlider.h"
#include "Tovi/Editor/PaintedButton.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>
#include <tuple>
#include <utility>

namespace tovi {

namespace {

using Preset = BackgroundStyle::Preset;
using Aspect = BackgroundStyle::Aspect;

constexpr int panelWidth = 280;
constexpr int rowSpacing = 12;
constexpr int swatchSpacing = 8;
constexpr int pickerWidth = 240;
constexpr int sliderWidth = 150;
// Slider positions per unit: padding in thousandths, corners in hundredths of a point.
constexpr double paddingSteps = 1000;
constexpr double cornerSteps = 100;

struct AspectChoice {
  const char* title;
  Aspect aspect;
};
// The picker's entries are added in this order, and a chosen index is looked up here again, so the
// order may change but the picker must be filled from this table alone.
constexpr std::array<AspectChoice, 5> aspects{{
    {QT_TRANSLATE_NOOP("tovi::BackgroundControls", "Fit"), Aspect::automatic},
    {QT_TRANSLATE_NOOP("tovi::BackgroundControls", "Square 1:1"), Aspect::square},
    {QT_TRANSLATE_NOOP("tovi::BackgroundControls", "Wide 16:9"), Aspect::landscape},
    {QT_TRANSLATE_NOOP("tovi::BackgroundControls", "Classic 4:3"), Aspect::classic},
    {QT_TRANSLATE_NOOP("tovi::BackgroundControls", "Story 9:16"), Aspect::portrait},
}};

// Every preset but none, which the background toggle stands for.
std::vector<Preset> offeredPresets() {
  // Keeps the table's order. The swatches are built from one call and matched by position against
  // another in showStyle, so the result must be the same each time.
  std::vector<Preset> presets;
  for (const auto& [preset, name] : RawValues<Preset>::table)
    if (preset != Preset::none) presets.push_back(preset);
  return presets;
}

// For example "abc" becomes "Abc"; an empty word stays empty.
QString capitalised(const QString& word) { return word.left(1).toUpper() + word.mid(1); }

// A preset's gradient in a rounded rectangle, ringed in the accent colour while current.
class PresetSwatch final : public PaintedButton {
 public:
  PresetSwatch(Preset preset, QWidget* parent)
      : PaintedButton({34, 26}, capitalised(rawValue(preset)), parent), preset_(preset) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    constexpr qreal radius = 6;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    const std::vector<RGBA> colors = BackgroundStyle::colors(preset_);
    // Spreads the colours evenly along the diagonal: three sit at 0, 0.5 and 1. A single colour
    // goes to 0, which avoids dividing zero by zero.
    for (std::size_t i = 0; i < colors.size(); ++i)
      gradient.setColorAt(colors.size() == 1 ? 0 : qreal(i) / qreal(colors.size() - 1), colors[i].qColor());
    painter.fillPath(SettingsStyle::rounded(box, radius), gradient);
    // The ring comes first, so the faint edge line, drawn on every swatch, lies over it.
    if (isChecked()) SettingsStyle::strokeInside(painter, box, radius, SettingsStyle::accent(*this), 2.5);
    SettingsStyle::strokeInside(painter, box, radius, SettingsStyle::primary(*this, 0.15), 1);
  }

 private:
  Preset preset_;
};

}  // namespace

BackgroundControls::BackgroundControls(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setFixedWidth(panelWidth);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(rowSpacing);
  column->setContentsMargins(0, 0, 0, 0);

  auto* title = new QLabel(tr("Background"), this);
  title->setFont(FontCatalog::systemFont(13, FontCatalog::Weight::semibold));
  column->addWidget(title);

  auto* presets = new QHBoxLayout;
  presets->setSpacing(swatchSpacing);
  for (const Preset preset : offeredPresets()) {
    auto* swatch = new PresetSwatch(preset, this);
    // The preset is captured by value because the loop variable is gone by the time of a click.
    // Only this field changes; the rest of the style is kept.
    connect(swatch, &QAbstractButton::clicked, this, [this, preset] {
      model_.setBackground([preset](BackgroundStyle& style) { style.preset = preset; });
    });
    presets->addWidget(swatch, 0, Qt::AlignVCenter);
    swatches_.push_back(swatch);
  }
  presets->addStretch();
  column->addLayout(presets);

  // The picker's width includes its label, as one control of that width.
  auto* size = new QWidget(this);
  size->setFixedWidth(pickerWidth);
  auto* sizeRow = new QHBoxLayout(size);
  sizeRow->setContentsMargins(0, 0, 0, 0);
  sizeRow->addWidget(new QLabel(tr("Size"), size));
  aspect_ = new QComboBox(size);
  for (const AspectChoice& choice : aspects) aspect_->addItem(tr(choice.title));
  sizeRow->addWidget(aspect_, 1);
  // Emitted for a user's choice only. The signal for a changed index would also fire when
  // showStyle sets the picker, and would write to the document.
  connect(aspect_, &QComboBox::activated, this, [this](int index) {
    const Aspect chosen = aspects[std::size_t(index)].aspect;
    model_.setBackground([chosen](BackgroundStyle& style) { style.aspect = chosen; });
  });
  column->addWidget(size);

  // A slider writing one field of the style: live while dragged, else one step.
  const auto slider = [this](double BackgroundStyle::*field, double minimum, double maximum, double steps) {
    return new LiveSlider(
        model_, minimum, maximum, steps,
        [this, field](double value, bool live) {
          // The field and value are copied into the edit, so it does not depend on the slider
          // callback's arguments staying alive.
          const auto edit = [field, value](BackgroundStyle& style) { style.*field = value; };
          if (live)
            model_.liveSetBackground(edit);
          else
            model_.setBackground(edit);
        },
        this);
  };
  // At the given steps per unit, padding runs over positions 20 to 200 and corners over 0 to 2400.
  padding_ = slider(&BackgroundStyle::padding, 0.02, 0.2, paddingSteps);
  corners_ = slider(&BackgroundStyle::cornerRadius, 0, 24, cornerSteps);
  // One grid, so that both sliders start where the longer label ends.
  auto* sliders = new QGridLayout;
  sliders->setVerticalSpacing(rowSpacing);
  // The tuples copy the slider pointers, so both sliders must have been made by now.
  for (const auto& [row, title, control] :
       {std::tuple(0, tr("Padding"), padding_), std::tuple(1, tr("Corners"), corners_)}) {
    sliders->addWidget(new QLabel(title, this), row, 0);
    control->setFixedWidth(sliderWidth);
    sliders->addWidget(control, row, 1);
  }
  // The empty third column takes the spare width, which keeps labels and sliders together at the
  // left.
  sliders->setColumnStretch(2, 1);
  column->addLayout(sliders);

  shadow_ = new QCheckBox(tr("Shadow"), this);
  // Clicked rather than toggled, since setChecked in showStyle emits toggled as well and would
  // turn mere display into an edit.
  connect(shadow_, &QCheckBox::clicked, this,
          [this](bool on) { model_.setBackground([on](BackgroundStyle& style) { style.shadow = on; }); });
  column->addWidget(shadow_);

  connect(&model_, &EditorModel::documentChanged, this, &BackgroundControls::showStyle);
  // The signal reports later changes only, so the first style is shown by hand. It comes last
  // because showStyle uses every control.
  showStyle();
}

BackgroundStyle BackgroundControls::shownStyle(const EditorModel& model) {
  return model.document().background.value_or(EditorModel::defaultBackground());
}

void BackgroundControls::showStyle() {
  const BackgroundStyle style = shownStyle(model_);
  const std::vector<Preset> presets = offeredPresets();
  // A style whose preset is none matches no swatch, so none is ringed.
  for (std::size_t i = 0; i < swatches_.size(); ++i) swatches_[i]->setChecked(presets[i] == style.preset);
  for (std::size_t i = 0; i < aspects.size(); ++i)
    if (aspects[i].aspect == style.aspect) aspect_->setCurrentIndex(int(i));
  padding_->display(style.padding);
  corners_->display(style.cornerRadius);
  shadow_->setChecked(style.shadow);
}

}  // namespace tovi
