/*
 * Wraps a drawing function in a QIcon engine that rasterises it on request. Both paint() and
 * pixmap() go through render(), which draws on a transparent image and, when given a colour,
 * replaces the drawn colours but keeps their alpha. The ink set at construction decides that
 * colour. No image is kept here, so a template icon takes the palette's colour at the time it is
 * drawn.
 */
#include "Tovi/Icons/DrawnIconEngine.h"

#include "Tovi/Icons/IconPainter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <cmath>

namespace tovi {

// Having a colour or not selects the ink; without one the stored colour is invalid and is not
// read. The rounded size only feeds availableSizes() and does not limit drawing.
DrawnIconEngine::DrawnIconEngine(IconDrawing drawing, qreal size, QString name, std::optional<QColor> colour)
    : DrawnIconEngine(std::move(drawing), {QSize(int(std::lround(size)), int(std::lround(size)))},
                      std::move(name), colour ? Ink::fixed : Ink::templateTint, colour.value_or(QColor())) {}

DrawnIconEngine::DrawnIconEngine(IconDrawing drawing, QList<QSize> sizes, QString name, Ink ink,
                                 QColor colour)
    : drawing_(std::move(drawing)),
      sizes_(std::move(sizes)),
      name_(std::move(name)),
      ink_(ink),
      colour_(colour) {}

QIcon DrawnIconEngine::icon(IconDrawing drawing, qreal size, QString name, std::optional<QColor> colour) {
  QIcon icon(new DrawnIconEngine(std::move(drawing), size, std::move(name), colour));
  // Only template icons are masks, so a platform that recolours masks leaves fixed colours alone.
  icon.setIsMask(!colour);
  return icon;
}

QIcon DrawnIconEngine::fullColourIcon(IconDrawing drawing, const QList<int>& sizes, QString name) {
  QList<QSize> squares;
  for (const int side : sizes) squares << QSize(side, side);
  return QIcon(new DrawnIconEngine(std::move(drawing), squares, std::move(name), Ink::own, QColor()));
}

QImage DrawnIconEngine::render(const IconDrawing& drawing, qreal size, qreal scale,
                               std::optional<QColor> colour) {
  const qreal extent = size * scale;
  // Also refuses NaN; beyond the limit no icon is meant and the allocation would fail.
  if (!(extent >= 0.5 && extent <= maxPixels)) return {};
  // A partial pixel is rounded up so the edge is not cut: 18 points at 1.25 give 22.5, so 23
  // pixels. The small subtraction stops floating-point noise just above 27 from making 28.
  const int pixels = int(std::ceil(extent - 1e-6));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  image.fill(Qt::transparent);
  // Set before the painter opens, so the painter works in points and the scaling below only maps
  // the 18 units to the size. At size 36 and scale 2 a unit is 2 points, or 4 pixels.
  image.setDevicePixelRatio(scale);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / IconPainter::designSize, size / IconPainter::designSize);
  drawing(painter);
  if (!colour) return image;
  // Only the alpha of the black drawing counts: colour every pixel it covers.
  painter.resetTransform();
  // SourceIn multiplies the new colour by the alpha already there, so empty pixels stay empty and
  // soft edges stay soft. The rectangle is in points, since resetting the transform keeps the
  // pixel ratio: 23 pixels at 1.25 are 18.4 points, which covers the rounded-up last pixel.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRectF(0, 0, pixels / scale, pixels / scale), *colour);
  return image;
}

QColor DrawnIconEngine::templateColour(QIcon::Mode mode) {
  const QPalette palette = QGuiApplication::palette();
  switch (mode) {
    case QIcon::Disabled:
      return palette.color(QPalette::Disabled, QPalette::WindowText);
    case QIcon::Selected:
      return palette.color(QPalette::Active, QPalette::HighlightedText);
    case QIcon::Normal:
    case QIcon::Active:
      break;
  }
  return palette.color(QPalette::Active, QPalette::WindowText);
}

std::optional<QColor> DrawnIconEngine::colour(QIcon::Mode mode) const {
  switch (ink_) {
    case Ink::templateTint:
      return templateColour(mode);
    case Ink::own:
      // Full-colour icons look the same in every mode, disabled included.
      return std::nullopt;
    case Ink::fixed:
      break;
  }
  QColor c = colour_;
  if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.5f);
  return c;
}

void DrawnIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) {
  const qreal side = std::min(rect.width(), rect.height());
  if (side <= 0) return;
  const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  const QImage image = render(drawing_, side, scale, colour(mode));
  // Centres the square: in a 40 x 20 rectangle the side is 20 and the icon starts 10 to the right.
  const QPointF origin(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
  painter->drawImage(QRectF(origin, QSizeF(side, side)), image);
}

QPixmap DrawnIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  const QSize actual = actualSize(size, mode, state);
  if (actual.isEmpty()) return {};
  // The width counts as pixels here, so the ratio is 1; a width over maxPixels yields a null
  // pixmap.
  return QPixmap::fromImage(render(drawing_, actual.width(), 1, colour(mode)));
}

QSize DrawnIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
  // Vectors fit any size: the largest square inside the one asked for.
  const int side = std::max(0, std::min(size.width(), size.height()));
  return {side, side};
}

QList<QSize> DrawnIconEngine::availableSizes(QIcon::Mode, QIcon::State) { return sizes_; }

QString DrawnIconEngine::iconName() { return name_; }

QString DrawnIconEngine::key() const { return QStringLiteral("DrawnIconEngine"); }

QIconEngine* DrawnIconEngine::clone() const { return new DrawnIconEngine(*this); }

bool DrawnIconEngine::isNull() { return false; }

}  // namespace tovi
