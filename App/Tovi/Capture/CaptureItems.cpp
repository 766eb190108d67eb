/*
 * Builds items for stills: make() settles the pixels and their scale, and window() then puts the
 * background in the item's document, so the original picture stays the bare window.
 */
#include "Tovi/Capture/CaptureItems.h"

#include "Tovi/Capture/CaptureItem.h"
#include "ToviKit/Imaging/ImageOps.h"

#include <QDateTime>

namespace tovi::CaptureItems {

std::shared_ptr<CaptureItem> make(const Settings& settings, CaptureKind kind, const QImage& image,
                                  double scale, const std::optional<QString>& app) {
  if (settings.downscaleRetina && scale > 1) {
    // A 400 x 200 image at scale 2 is redrawn at 200 x 100, and the item gets scale 1 to match. If
    // that fails, the full picture below keeps scale 2.
    if (auto small = ImageOps::resized(image, Size(image.width() / scale, image.height() / scale)))
      return std::make_shared<CaptureItem>(kind, *small, 1, app, QDateTime::currentDateTime());
  }
  return std::make_shared<CaptureItem>(kind, image, scale, app, QDateTime::currentDateTime());
}

std::shared_ptr<CaptureItem> window(const Settings& settings, const QImage& image, double scale,
                                    const std::optional<QString>& app) {
  auto item = make(settings, CaptureKind::window, image, scale, app);
  if (settings.windowBackground) {
    BackgroundStyle style;
    style.preset = settings.windowBackgroundPreset;
    style.padding = windowPadding;
    style.cornerRadius = 0;
    style.shadow = !settings.windowShadow;
    style.aspect = BackgroundStyle::Aspect::automatic;
    item->document.background = style;
  }
  return item;
}

}  // namespace tovi::CaptureItems
