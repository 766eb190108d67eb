#pragma once

#include <QPointer>

#include <memory>
#include <vector>

namespace tovi {

class CaptureItem;
class Preferences;
class ThumbnailPanel;

// The floating thumbnails shown after captures, stacked upwards from a bottom corner of
// the main screen (the left one unless the preferences say right), at most six: a
// seventh closes the oldest. Main thread only.
class QuickAccessController {
 public:
  explicit QuickAccessController(Preferences& prefs);

  // The instance of the process, made at first use by the composition root.
  static QuickAccessController& shared();

  // Shows the capture's thumbnail; one already shown for the same item takes its picture
  // again instead.
  void show(const std::shared_ptr<CaptureItem>& item);
  // The thumbnails shown, oldest first.
  std::vector<ThumbnailPanel*> panels() const;
  // Takes every thumbnail off the screen at once.
  void closeAll();

  static constexpr int maxPanels = 6;
  // Points between the thumbnails, and between them and the screen's edges.
  static constexpr int spacing = 12;

 private:
  void layOut();

  Preferences& prefs_;
  std::vector<QPointer<ThumbnailPanel>> panels_;
};

}  // namespace tovi
