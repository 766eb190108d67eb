#pragma once

#include "ToviKit/Model/BackgroundStyle.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;

namespace tovi {

class EditorModel;
class LiveSlider;
class PaintedButton;

// The editor's background panel: the gradient presets, the aspect, the padding and corner
// sliders and the shadow of the document's decorative background. It shows the document's
// background, or the default one while there is none, and writes nothing until a control
// is used: each click or choice is one undo step, each slider drag one step in all.
class BackgroundControls final : public QWidget {
  Q_OBJECT

 public:
  explicit BackgroundControls(EditorModel& model, QWidget* parent = nullptr);

  // The style the panel shows for the model's document.
  static BackgroundStyle shownStyle(const EditorModel& model);

  // The controls, in the panel's order: one swatch per preset but none.
  const std::vector<PaintedButton*>& swatches() const { return swatches_; }
  QComboBox* aspectPicker() const { return aspect_; }
  LiveSlider* paddingSlider() const { return padding_; }
  LiveSlider* cornerSlider() const { return corners_; }
  QCheckBox* shadowToggle() const { return shadow_; }

 private:
  void showStyle();

  EditorModel& model_;
  std::vector<PaintedButton*> swatches_;
  QComboBox* aspect_ = nullptr;
  LiveSlider* padding_ = nullptr;
  LiveSlider* corners_ = nullptr;
  QCheckBox* shadow_ = nullptr;
};

}  // namespace tovi
