/*
 * Frames an image on a gradient canvas and converts the frame's settings to and from JSON.
 * compose() asks layout() for the canvas size and the image's place on it, refuses canvases over
 * the limits, then paints gradient, shadow and image in that order, each over the last. The shadow
 * and the image's clip both come from contentPath(), so they share one rounded edge. No call
 * changes the style.
 */
#include "ToviKit/Model/BackgroundStyle.h"

#include "ToviKit/Imaging/DropShadow.h"
#include "ToviKit/Imaging/ImageOps.h"

#include <QJsonValue>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tovi {

std::vector<RGBA> BackgroundStyle::colors(Preset preset) {
  switch (preset) {
    case Preset::dusk: return {RGBA(0x5B5BF0, 1), RGBA(0xB45BE6, 1), RGBA(0xF07C9A, 1)};
    case Preset::ocean: return {RGBA(0x0F6BD8, 1), RGBA(0x1DB6C9, 1)};
    case Preset::meadow: return {RGBA(0x2FAE6B, 1), RGBA(0xC8E66A, 1)};
    case Preset::sunrise: return {RGBA(0xFF8A3D, 1), RGBA(0xFFC94A, 1)};
    case Preset::graphite: return {RGBA(0x2B2D33, 1), RGBA(0x4A4E57, 1)};
    case Preset::paper: return {RGBA(0xF2F2F5, 1), RGBA(0xE3E4EA, 1)};
    case Preset::none: return {};
  }
  return {};
}

std::optional<double> BackgroundStyle::ratio(Aspect aspect) {
  switch (aspect) {
    case Aspect::automatic: return std::nullopt;
    case Aspect::square: return 1.0;
    case Aspect::landscape: return 16.0 / 9.0;
    case Aspect::classic: return 4.0 / 3.0;
    case Aspect::portrait: return 9.0 / 16.0;
  }
  return std::nullopt;
}

// With 1000 by 500 content, padding 0.1 and a square aspect, pad is 100 and the padded canvas 1200
// by 700. That is wider than 1:1, so the height grows to 1200 and the content starts at (100,
// 350).
BackgroundStyle::Layout BackgroundStyle::layout(Size contentSize) const {
  const double w = contentSize.width;
  const double h = contentSize.height;
  const double pad = std::round(std::max(w, h) * padding);
  double canvasWidth = w + 2 * pad;
  double canvasHeight = h + 2 * pad;
  if (const auto r = ratio(aspect)) {
    // The canvas only ever grows to reach the ratio.
    if (canvasWidth / canvasHeight < *r) {
      canvasWidth = std::round(canvasHeight * *r);
    } else {
      canvasHeight = std::round(canvasWidth / *r);
    }
  }
  // Whole-number origins keep the image on the pixel grid; when the spare space is odd, one margin
  // is a pixel larger than the other.
  const Point origin{std::round((canvasWidth - w) / 2), std::round((canvasHeight - h) / 2)};
  return {{canvasWidth, canvasHeight}, Rect(origin, contentSize)};
}

void BackgroundStyle::drawBackdrop(QPainter& painter, Size canvas, Rect content, double pixelScale) const {
  const std::vector<RGBA> stops = colors(preset);
  // A preset without stops leaves the canvas unfilled. Requiring two also keeps the division by
  // size() - 1 below from dividing by zero; three stops land at 0, 0.5 and 1.
  if (stops.size() >= 2) {
    QLinearGradient gradient(0, 0, canvas.width, canvas.height);
    gradient.setSpread(QGradient::PadSpread);
    for (size_t i = 0; i < stops.size(); ++i) {
      gradient.setColorAt(double(i) / double(stops.size() - 1), stops[i].qColor());
    }
    painter.fillRect(QRectF(0, 0, canvas.width, canvas.height), gradient);
  }
  if (shadow) {
    // Shadow size follows the shorter side: 400 pixels give 14 and a downward offset of 4.9. Below
    // about 229 pixels the floor of 8 takes over.
    const double s = std::max(0.035 * std::min(content.width(), content.height()), 8.0);
    const DropShadow drop{RGBA(0, 0, 0, 0.38), s, {0, 0.35 * s}};
    const QPainterPath outline = contentPath(content, pixelScale);
    drop.paint(painter, outline.boundingRect(), [&](QPainter& layer) {
      layer.fillPath(outline, Qt::white);
    });
  }
}

QPainterPath BackgroundStyle::contentPath(Rect content, double pixelScale) const {
  // Half the shorter side is the largest radius at which opposite corners still fit. width() and
  // height() are absolute values, so the upper bound cannot fall below 0, as std::clamp requires.
  const double radius = std::clamp(cornerRadius * pixelScale, 0.0,
                                   std::min(content.width(), content.height()) / 2);
  QPainterPath path;
  path.addRoundedRect(content.toQRectF(), radius, radius);
  return path;
}

std::optional<QImage> BackgroundStyle::compose(const QImage& image, double pixelScale) const {
  const Layout frame = layout({double(image.width()), double(image.height())});
  const double width = std::max(frame.canvas.width, 1.0);
  const double height = std::max(frame.canvas.height, 1.0);
  // Both limits matter: 30000 by 30000 passes the side limit but has 900 million pixels. The test
  // runs on doubles, before the casts to int below could overflow.
  if (width > maxCanvasSide || height > maxCanvasSide || width * height > maxCanvasPixels) {
    return std::nullopt;
  }
  std::optional<QImage> canvas = ImageOps::makeContext(int(width), int(height));
  if (!canvas) return std::nullopt;

  QPainter painter(&*canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  drawBackdrop(painter, frame.canvas, frame.content, pixelScale);
  painter.save();
  painter.setClipPath(contentPath(frame.content, pixelScale));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(frame.content.toQRectF(), image, QRectF(0, 0, image.width(), image.height()));
  painter.restore();
  // Painting must be finished before the image is handed back.
  painter.end();
  return canvas;
}

QJsonObject BackgroundStyle::toJson() const {
  return {{QStringLiteral("preset"), rawValue(preset)},
          {QStringLiteral("padding"), padding},
          {QStringLiteral("cornerRadius"), cornerRadius},
          {QStringLiteral("shadow"), shadow},
          {QStringLiteral("aspect"), rawValue(aspect)}};
}

std::optional<BackgroundStyle> BackgroundStyle::fromJson(const QJsonObject& json) {
  const QJsonValue padding = json.value(QStringLiteral("padding"));
  const QJsonValue radius = json.value(QStringLiteral("cornerRadius"));
  const QJsonValue shadow = json.value(QStringLiteral("shadow"));
  const auto preset = fromRawValue<Preset>(json.value(QStringLiteral("preset")).toString());
  const auto aspect = fromRawValue<Aspect>(json.value(QStringLiteral("aspect")).toString());
  // One missing or mistyped key rejects the whole style; no field falls back to its default.
  if (!preset || !aspect || !padding.isDouble() || !radius.isDouble() || !shadow.isBool()) {
    return std::nullopt;
  }
  return BackgroundStyle{*preset, padding.toDouble(), radius.toDouble(), shadow.toBool(), *aspect};
}

}  // namespace tovi
