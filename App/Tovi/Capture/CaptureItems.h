#pragma once

#include "ToviKit/Model/CaptureKind.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace tovi {

class CaptureItem;
class Preferences;

// The capture items of stills as the grabber's pictures become them, under the
// preferences in force: downscaled to one pixel per point when asked, and window
// captures on the window background when asked. Main thread only.
namespace CaptureItems {

// A new item of `kind` made now from `image` at `scale` pixels per point. With the
// downscale preference on and a scale above 1 the picture is redrawn at one pixel per
// point (kept as it is when that fails); a scale below 1 (or not a number) counts as 1.
std::shared_ptr<CaptureItem> make(const Preferences& prefs, CaptureKind kind, const QImage& image,
                                  double scale, const std::optional<QString>& app);

// make() for a grabbed window, set on the preferred background when the window
// background preference is on: padded, square, with a shadow of its own only when the
// window's own was not captured.
std::shared_ptr<CaptureItem> window(const Preferences& prefs, const QImage& image, double scale,
                                    const std::optional<QString>& app);

// Share of the picture's size added around a window on its background.
inline constexpr double windowPadding = 0.06;

}  // namespace CaptureItems

}  // namespace tovi
