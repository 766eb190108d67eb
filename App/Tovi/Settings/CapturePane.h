#pragma once

#include "Tovi/Settings/SettingsPage.h"
#include "ToviKit/Model/BackgroundStyle.h"

#include <vector>

class QAbstractButton;

namespace tovi {

class Preferences;
class ToggleRow;

// The Capture page: how a still capture is taken. Every switch stores at once; under
// "Put windows on a background", while it is on, one swatch per background preset.
class CapturePane : public SettingsPage {
  Q_OBJECT

 public:
  // `prefs` must outlive the page.
  explicit CapturePane(Preferences& prefs, QWidget* parent = nullptr);

  // The switches in page order.
  const std::vector<ToggleRow*>& rows() const { return rows_; }
  // The row of swatches, shown only while windows are put on a background.
  QWidget* presetPicker() const { return presets_; }
  // The swatches in preset order, none left out.
  const std::vector<QAbstractButton*>& swatches() const { return swatches_; }
  // The preset a swatch stands for.
  static BackgroundStyle::Preset preset(const QAbstractButton& swatch);

 private:
  QWidget* makePresetPicker();
  void refresh();

  Preferences& prefs_;
  std::vector<ToggleRow*> rows_;
  QWidget* presets_ = nullptr;
  std::vector<QAbstractButton*> swatches_;
};

}  // namespace tovi
