#pragma once

#include "Tovi/Capture/RecordTarget.h"
#include "Tovi/Recording/KeystrokeOverlay.h"
#include "Tovi/Recording/RecordingController.h"
#include "Tovi/Recording/RecordingPanelModel.h"
#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Size.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QScreen;
class QWidget;

namespace tovi {

class AreaBorder;
class RecordingPanel;

// The windows around a running recording: the dashed border just outside a recorded area,
// the floating panel with the clock and the buttons, and the keystroke overlay. GUI thread
// only.
class RecordingWindows final : public RecordingController::Windows {
 public:
  static constexpr double borderGrowth = 4;
  // Between the border's bottom and the panel's top.
  static constexpr double panelGap = 12;
  // Between the panel's bottom and the bottom of the screen's visible part.
  static constexpr double panelMargin = 24;

  // `now` is the time the panel's clock reads; `isHotkey` picks the keys the overlay leaves
  // out.
  explicit RecordingWindows(RecordingPanelModel::Now now = &QDateTime::currentDateTime,
                            KeystrokeOverlay::IsHotkey isHotkey = {});
  ~RecordingWindows() override;
  RecordingWindows(const RecordingWindows&) = delete;
  RecordingWindows& operator=(const RecordingWindows&) = delete;

  // The area in global points on its display's screen as it is now; none when no screen
  // has the display's id.
  static std::optional<Rect> areaOnScreen(const RecordTarget::Area& area);
  // The border's window around an area lying at `area` in global points.
  static Rect borderFrame(const Rect& area);
  // Where a panel of `panel` size goes: centred under the border, panelGap below it, when
  // it fits above the bottom of `visibleFrame`; else centred on `visibleFrame`, panelMargin
  // above its bottom. When that place meets `keystrokes` (the capsule showing the keys, at
  // the bottom of what is recorded) the panel moves panelGap above the capsule, else below
  // it, else beside it: the first of those that lies within `visibleFrame`. Global points,
  // top-left origins.
  static Point panelOrigin(Size panel, const Rect& visibleFrame, const std::optional<Rect>& border,
                           const std::optional<Rect>& keystrokes = std::nullopt);

  void showBorder(const RecordTarget& target) override;
  // On the screen under the pointer, clear of the keystroke overlay's capsule while it is
  // prepared.
  void showPanel(RecordingController& controller) override;
  void close() override;
  std::optional<std::uint32_t> prepareKeystrokes(const RecordTarget& target) override;
  void startKeystrokes() override;
  void stopKeystrokes() override;

  // For the snapshot mode: puts `controller` in a recording of 12 s and opens a floating
  // border over `area` (points from `screen`'s top-left corner) and the panel; gives the
  // panel and the border.
  std::vector<QWidget*> demoPanels(RecordingController& controller, const Rect& area, QScreen* screen);

  RecordingPanel* panel() const { return panel_.get(); }
  AreaBorder* border() const { return border_.get(); }
  // The overlay that prepareKeystrokes, startKeystrokes and stopKeystrokes drive.
  KeystrokeOverlay& keystrokes() { return keys_; }

 private:
  void openBorder(const Rect& area, bool clickThrough);

  RecordingPanelModel::Now now_;
  std::unique_ptr<RecordingPanel> panel_;
  std::unique_ptr<AreaBorder> border_;
  KeystrokeOverlay keys_;
};

}  // namespace tovi
