#pragma once

#include "Tovi/QuickAccess/ThumbnailModel.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Size.h"

#include <QObject>
#include <QPointer>
#include <QScreen>

#include <chrono>
#include <memory>
#include <vector>

namespace tovi {

class ApplicationWindows;
class CaptureActions;
class CaptureItem;
class HistorySink;
class Notifier;
class QuickAccessSettings;
class RecordingResults;
class ThumbnailPanel;

// The floating thumbnails shown after captures: at most six, stacked upwards from a
// bottom corner (the left one unless the preferences say right) of the screen the pointer
// was on at the latest capture, the newest lowest. A new thumbnail slides in from beyond
// the screen's edge while the others move up; a closed one fades out while the others
// close the gap. Main thread only.
//
//   thumbnails.show(item);
class QuickAccessController : public QObject {
  Q_OBJECT

 public:
  using Item = std::shared_ptr<CaptureItem>;

  // `services`, `actions`, `history`, `recordings` and `windows` serve the actions of every
  // thumbnail, which tell `notifier` how they went. `settings` outlives the controller.
  QuickAccessController(const QuickAccessSettings& settings, ThumbnailModel::Services services,
                        CaptureActions& actions, Notifier& notifier, HistorySink& history,
                        RecordingResults& recordings, ApplicationWindows& windows, QObject* parent = nullptr);
  // Takes the open thumbnails with it.
  ~QuickAccessController() override;

  // Shows the capture's thumbnail and starts its countdown. When one is already shown for
  // the same item (the same object), only its picture is made again: it keeps its place
  // and its countdown. A seventh thumbnail closes the oldest at once.
  void show(const Item& item);
  // Makes the picture of the item's thumbnail again, when one shows it.
  void refresh(const Item& item);
  // Closes one thumbnail, fading it out when `animated`, and moves the rest into place.
  // One no longer open is left alone.
  void close(ThumbnailPanel* panel, bool animated);
  // Takes every thumbnail off the screen at once.
  void closeAll();

  // The open thumbnails, oldest first.
  const std::vector<ThumbnailPanel*>& panels() const { return panels_; }
  // The screen the stack is laid out on; none before the first thumbnail.
  QScreen* anchorScreen() const { return anchorScreen_; }

  // Where thumbnails of `sizes` (oldest first) go in `visible` (a screen's available
  // area): aligned to its left or right side, the newest at the bottom, each inset from
  // the side and the bottom, `gap` apart. Oldest first.
  static std::vector<Rect> frames(const Rect& visible, bool onRight, const std::vector<Size>& sizes);
  // Whether thumbnails of `sizes` all fit in `visible` so stacked, inset from its top too.
  static bool fits(const Rect& visible, const std::vector<Size>& sizes);

  static constexpr int maxVisible = 6;
  // Points between two thumbnails, and between the stack and the screen's edges.
  static constexpr double gap = 10;
  static constexpr double inset = 16;
  // How far beyond its width a new thumbnail starts outside the screen's edge.
  static constexpr int slideDistance = 30;
  static constexpr std::chrono::milliseconds slideIn{220};
  static constexpr std::chrono::milliseconds move{180};
  static constexpr std::chrono::milliseconds fadeOut{180};

 private:
  void layout(bool animated, ThumbnailPanel* newPanel);
  // The screen the stack goes on: the anchor, else the primary one; none without screens.
  const QScreen* layoutScreen() const;
  std::vector<Size> panelSizes() const;
  // Whether the whole stack fits on its screen.
  bool stackFits() const;
  // Off the screen for good.
  static void orderOut(ThumbnailPanel* panel);

  const QuickAccessSettings& settings_;
  ThumbnailModel::Services services_;
  CaptureActions& actions_;
  Notifier& notifier_;
  HistorySink& history_;
  RecordingResults& recordings_;
  ApplicationWindows& windows_;
  std::vector<ThumbnailPanel*> panels_;
  QPointer<QScreen> anchorScreen_;
};

}  // namespace tovi
