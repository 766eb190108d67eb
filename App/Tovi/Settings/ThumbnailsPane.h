#pragma once

#include "Tovi/Settings/SettingsPage.h"

namespace tovi {

class Preferences;
class SegmentedPicker;
class ThumbnailPositionPicker;

// The Thumbnails page: the corner the thumbnails stack up in and how long each stays.
class ThumbnailsPane : public SettingsPage {
  Q_OBJECT

 public:
  // `prefs` must outlive the page.
  explicit ThumbnailsPane(Preferences& prefs, QWidget* parent = nullptr);

  ThumbnailPositionPicker* corner() const { return corner_; }
  SegmentedPicker* autoClose() const { return autoClose_; }

 private:
  ThumbnailPositionPicker* corner_;
  SegmentedPicker* autoClose_;
};

}  // namespace tovi
