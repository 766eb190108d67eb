#pragma once

#include "ToviKit/Model/BackgroundStyle.h"
#include "ToviKit/Model/CaptureKind.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace tovi {

class CaptureItem;

// The capture items of stills as the grabber's pictures become them, under the settings
// in force: downscaled to one pixel per point when asked, and window captures on the
// window background when asked. Main thread only.
namespace CaptureItems {

// The settings a still is made under, read when it is taken.
struct Settings {
  // Whether a still keeps one pixel a point rather than the display's scale.
  bool downscaleRetina = false;
  // Whether a window is set on a background, and which.
  bool windowBackground = false;
  BackgroundStyle::Preset windowBackgroundPreset = BackgroundStyle::Preset::dusk;
  // Whether a window's own shadow is captured with it.
  bool windowShadow = true;
};

// A new item of `kind` made now from `image` at `scale` pixels per point. With the
// downscale setting on and a scale above 1 the picture is redrawn at one pixel per point
// (kept as it is when that fails); a scale below 1 (or not a number) counts as 1.
std::shared_ptr<CaptureItem> make(const Settings& settings, CaptureKind kind, const QImage& image,
                                  double scale, const std::optional<QString>& app);

// make() for a grabbed window, set on the preferred background when the window
// background setting is on: padded, square, with a shadow of its own only when the
// window's own was not captured.
std::shared_ptr<CaptureItem> window(const Settings& settings, const QImage& image, double scale,
                                    const std::optional<QString>& app);

// Share of the picture's size added around a window on its background.
inline constexpr double windowPadding = 0.06;

}  // namespace CaptureItems

}  // namespace tovi
