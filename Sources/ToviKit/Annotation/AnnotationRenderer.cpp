/*
 * Paints a capture and its marks with QPainter, into a caller's painter or into a bitmap that is
 * then cropped and framed. A document draw lays down the base with its redactions, then the
 * spotlight dimming, then the remaining marks in list order. Blurred and pixelated copies are made
 * on demand and kept; the full-size and scaled-down redacted bases are kept with the redactions
 * they show, and cast shadows with the mark and transform they were made for. The base never
 * changes after construction, so no cache has to compare it.
 */
#include "ToviKit/Annotation/AnnotationRenderer.h"

#include "ToviKit/Imaging/DropShadow.h"
#include "ToviKit/Imaging/ImageOps.h"
#include "ToviKit/Imaging/TextLayout.h"
#include "ToviKit/Ink/SmartInk.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace tovi {

namespace {

using Kind = Annotation::Kind;

// Strokes with round caps and joins. A path that never leaves its first point is drawn
// as the dot a zero-length round-capped line makes (the path itself cannot hold one).
void strokeRound(QPainter& painter, const QPainterPath& path, double width, const RGBA& color) {
  // Qt's lineTo() ignores a point equal to the current one, so a line with equal ends arrives here
  // with its move-to element alone. A width of 6 gives a dot of radius 3.
  if (path.elementCount() == 1) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color.qColor());
    painter.drawEllipse(QPointF(path.elementAt(0)), width / 2, width / 2);
    return;
  }
  painter.strokePath(path, QPen(color.qColor(), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// The freehand path of a stroke; a stroke without points runs from start to end.
std::vector<Point> strokePoints(const Annotation& mark) {
  // The result always holds at least one point, so smoothPath() never returns an empty path for a
  // stroke.
  return mark.points.empty() ? std::vector<Point>{mark.start, mark.end} : mark.points;
}

// A rectangle or ellipse, filled or outlined; nothing when it has neither width nor height.
void drawShape(const Annotation& mark, QPainter& painter) {
  const Rect box = mark.rect();
  // A box flat in one direction only goes on: outlined, it still shows as a straight line.
  if (box.width() == 0 && box.height() == 0) return;
  QPainterPath outline;
  outline.setFillRule(Qt::WindingFill);
  if (mark.kind == Kind::ellipse) {
    outline.addEllipse(box.toQRectF());
  } else {
    // Each radius is capped at half its side: line width 4 on a 100 x 6 box gives radii of 4
    // across and 3 down.
    outline.addRoundedRect(box.toQRectF(), std::min(box.width() / 2, mark.lineWidth),
                           std::min(box.height() / 2, mark.lineWidth));
  }
  if (mark.filled) {
    painter.fillPath(outline, mark.color.qColor());
  } else {
    painter.strokePath(outline,
                       QPen(mark.color.qColor(), mark.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  }
}

void drawHighlighter(const Annotation& mark, QPainter& painter) {
  // Multiply lets dark content stay dark under the ink while white takes its colour. The mode is
  // left set here; the save and restore in draw() undo it.
  painter.setCompositionMode(QPainter::CompositionMode_Multiply);
  const QColor ink = mark.color.withAlpha(0.45).qColor();
  // The whole path is stroked in one call, so a stroke that crosses itself is not darkened twice
  // at the crossing.
  painter.strokePath(AnnotationRenderer::smoothPath(strokePoints(mark)),
                     QPen(ink, mark.highlighterWidth(), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
}

}  // namespace

// The canvas maker serves redactedBase() alone; flattened() and drawScaledBase() call
// topLeftContext() directly, so a replacement given here does not reach them.
AnnotationRenderer::CopyMakers AnnotationRenderer::defaultCopyMakers() {
  return {ImageOps::blurred, ImageOps::pixelated,
          [](int width, int height) { return topLeftContext(width, height); }};
}

AnnotationRenderer::AnnotationRenderer(const QImage& base, double pixelScale, CopyMakers makers)
    : base_(ImageOps::inSRGB(base, QImage::Format_ARGB32_Premultiplied)),
      pixelScale_(std::max(1.0, pixelScale)),
      makers_(std::move(makers)) {}

// The two shadow maps are swapped once per document draw. Redactions drawn inside it, also those
// for the lenses and the scaled copy, go through the overload for a single mark, so they never
// disturb the swap.
void AnnotationRenderer::draw(const EditorDocument& document, QPainter& painter,
                              const std::optional<QUuid>& hiding) {
  // Shadows this draw does not cast again are dropped at its end.
  previousShadows_ = std::exchange(shadows_, {});
  // Kept in document order, because the base caches compare the whole list: moving, restyling or
  // reordering a redaction makes those copies anew.
  std::vector<Annotation> redactions;
  std::vector<Annotation> spotlights;
  for (const Annotation& mark : document.annotations) {
    // An empty `hiding` equals no id, so nothing is skipped then.
    if (mark.id == hiding) continue;
    if (Annotation::isRedaction(mark.kind)) redactions.push_back(mark);
    if (mark.kind == Kind::spotlight) spotlights.push_back(mark);
  }

  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Redactions first, the spotlights' dimming over them, then every other mark over
  // both, whatever the order of the list.
  if (!drawScaledBase(redactions, painter)) drawBase(redactions, painter);
  painter.setRenderHint(QPainter::Antialiasing);
  // All spotlights go into one call; a call for each would stack the dimming and darken every
  // spotlight's area with the others' shade.
  if (!spotlights.empty()) drawSpotlights(spotlights, painter);
  for (const Annotation& mark : document.annotations) {
    if (mark.id == hiding || Annotation::isRedaction(mark.kind) || mark.kind == Kind::spotlight) continue;
    // A lens gets the base and redactions only, so it shows neither the dimming nor other marks.
    // The first lens makes the redacted base, and later ones normally find it cached.
    if (mark.kind == Kind::magnifier) {
      // The lens must not show what the redactions hide.
      drawMagnifier(mark, redactedBase(redactions), painter);
    } else {
      draw(mark, painter);
    }
  }
  painter.restore();
  previousShadows_.clear();
}

std::optional<QImage> AnnotationRenderer::flattened(const EditorDocument& document) {
  // A base that could not be converted would come out as a blank pixel, not the capture.
  if (base_.isNull()) return std::nullopt;
  std::optional<QImage> canvas = topLeftContext(base_.width(), base_.height());
  if (!canvas) return std::nullopt;
  QPainter painter(&*canvas);
  draw(document, painter);
  // Ended before the return, so no painter is still active on the image when it is handed over.
  painter.end();
  return canvas;
}

std::optional<QImage> AnnotationRenderer::final(const EditorDocument& document) {
  std::optional<QImage> picture = flattened(document);
  if (!picture) return std::nullopt;
  // Cropping comes first, while the picture still has the base's size; the background then frames
  // the cropped result.
  if (document.crop) {
    if (std::optional<QImage> cropped = ImageOps::crop(*picture, *document.crop))
      picture = std::move(cropped);
  }
  if (document.background) {
    if (std::optional<QImage> framed = document.background->compose(*picture, pixelScale_)) {
      picture = std::move(framed);
    }
  }
  return picture;
}

std::optional<QImage> AnnotationRenderer::topLeftContext(int width, int height) {
  return ImageOps::makeContext(width, height);
}

void AnnotationRenderer::drawImage(const QImage& image, const Rect& rect, QPainter& painter) {
  painter.drawImage(rect.toQRectF(), image, QRectF(image.rect()));
}

QPainterPath AnnotationRenderer::arrowPath(Point from, Point to, double width) {
  QPainterPath path;
  const double length = from.distance(to);
  // Also keeps the division by the length below away from zero.
  if (length <= 0.5) return path;
  const Point u = (to - from) * (1 / length);
  const Point n{-u.y, u.x};
  // The cap leaves a short arrow some shaft: at width 5 the head is 26 long, but on an arrow 20
  // long it is 12, leaving 8. The half width of the head is not capped.
  const double head = std::min(3.2 * width + 10, 0.6 * length);
  const double halfHead = 1.6 * width + 6;
  const Point base = to - u * head;
  path.setFillRule(Qt::WindingFill);
  // The outline runs up one side, round the tip and back down the other. From (0, 0) to (100, 0)
  // at width 5 it passes (0, 1), (74, 2.75), (74, 14), (100, 0), then the same points mirrored.
  path.moveTo((from + n * (0.2 * width)).toQPointF());
  path.lineTo((base + n * (0.55 * width)).toQPointF());
  path.lineTo((base + n * halfHead).toQPointF());
  path.lineTo(to.toQPointF());
  path.lineTo((base - n * halfHead).toQPointF());
  path.lineTo((base - n * (0.55 * width)).toQPointF());
  path.lineTo((from - n * (0.2 * width)).toQPointF());
  path.closeSubpath();
  return path;
}

QPainterPath AnnotationRenderer::smoothPath(const std::vector<Point>& points) {
  QPainterPath path;
  if (points.empty()) return path;
  path.moveTo(points.front().toQPointF());
  // Each inner point is a control point and each curve ends halfway to the next point, so
  // neighbouring curves meet in the same direction. For (0, 0), (10, 0), (10, 10) the curve bends
  // at (10, 0), ends at (10, 5), and a straight line finishes it. One or two points skip the loop.
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    const Point middle = (points[i] + points[i + 1]) * 0.5;
    path.quadTo(points[i].toQPointF(), middle.toQPointF());
  }
  path.lineTo(points.back().toQPointF());
  return path;
}

// `drawMark` is handed to cast() and also run directly at the end, so it must paint only on the
// painter it is given and give the same result each time.
void AnnotationRenderer::drawShadowed(const Annotation& mark, const DropShadow& shadow, const QRectF& bounds,
                                      QPainter& painter, const std::function<void(QPainter&)>& drawMark) {
  const QTransform transform = painter.combinedTransform();
  const QRect area = shadow.area(painter, bounds);
  std::optional<DropShadow::Cast> cast;
  const auto kept = previousShadows_.constFind(mark.id);
  // The shadow's own colour, blur and offset are not compared. That holds because callers derive
  // them from the mark and the fixed pixel scale; a shadow depending on anything else would be
  // reused when stale.
  if (kept != previousShadows_.cend() && kept->mark == mark && kept->transform == transform &&
      kept->cast.area == area) {
    cast = kept->cast;
  } else {
    cast = shadow.cast(painter, area, drawMark);
  }
  if (cast) {
    shadow.put(painter, *cast);
    // A reused shadow is stored again too, otherwise it would be lost after this draw. A failed
    // cast stores nothing, so the mark appears without a shadow and the next draw tries again.
    shadows_.insert(mark.id, CastShadow{mark, transform, *cast});
  }
  drawMark(painter);
}

void AnnotationRenderer::withMarkShadow(const Annotation& mark, const QRectF& bounds, QPainter& painter,
                                        const std::function<void(QPainter&)>& drawMark) {
  drawShadowed(mark, DropShadow{RGBA(0, 0, 0, 0.3), 3 * pixelScale_, {0, pixelScale_}}, bounds, painter,
               drawMark);
}

void AnnotationRenderer::draw(const Annotation& mark, QPainter& painter) {
  const auto shadowed = [&](const std::function<void(QPainter&)>& drawMark) {
    // The negative inset grows the bounds by 2 pixels on each side.
    withMarkShadow(mark, mark.bounds().insetBy(-2, -2).toQRectF(), painter, drawMark);
  };

  // The kinds change pen, brush and composition mode freely; this save and the restore at the end
  // keep that from reaching the next mark.
  painter.save();
  switch (mark.kind) {
    case Kind::arrow:
      shadowed([&](QPainter& p) {
        p.fillPath(arrowPath(mark.start, mark.end, mark.lineWidth), mark.color.qColor());
      });
      break;
    case Kind::line:
      shadowed([&](QPainter& p) {
        QPainterPath path(mark.start.toQPointF());
        path.lineTo(mark.end.toQPointF());
        strokeRound(p, path, mark.lineWidth, mark.color);
      });
      break;
    case Kind::rectangle:
    case Kind::ellipse:
      shadowed([&](QPainter& p) { drawShape(mark, p); });
      break;
    case Kind::text:
      drawText(mark, painter);
      break;
    case Kind::highlighter:
      drawHighlighter(mark, painter);
      break;
    case Kind::pen:
      shadowed([&](QPainter& p) {
        // An unset `smart` and false both take the plain round stroke.
        if (mark.smart == true) {
          SmartInk::drawTapered(strokePoints(mark), mark.lineWidth, mark.color, p);
        } else {
          strokeRound(p, smoothPath(strokePoints(mark)), mark.lineWidth, mark.color);
        }
      });
      break;
    case Kind::counter:
      drawCounter(mark, painter);
      break;
    case Kind::blur:
    case Kind::pixelate:
      drawRedaction(mark, painter);
      break;
    case Kind::magnifier:
      drawMagnifier(mark, base_, painter);
      break;
    case Kind::spotlight:
      drawSpotlights({mark}, painter);
      break;
  }
  painter.restore();
}

void AnnotationRenderer::drawRedaction(const Annotation& mark, QPainter& painter) {
  // Clipped to the image because the copy is used as a pattern, which would repeat beyond its
  // edges.
  const Rect area = mark.rect().intersected(Rect(0, 0, base_.width(), base_.height()));
  if (area.isEmpty()) return;
  // At pixel scale 2 the radius is 8, but an area 10 high gets 5.
  const double radius = std::min({4 * pixelScale_, area.width() / 2, area.height() / 2});
  QPainterPath outline;
  outline.setFillRule(Qt::WindingFill);
  outline.addRoundedRect(area.toQRectF(), radius, radius);
  // The copy spans the whole image, so as a pattern it lies exactly over the base.
  const std::optional<QImage>& copy = redactionCopy(mark.kind);
  if (copy) {
    painter.fillPath(outline, QBrush(*copy));
  } else {
    // Never show what the mark is meant to hide: without its copy the area is covered
    // by one opaque colour.
    painter.fillPath(outline, ImageOps::averageColor(base_, area).value_or(RGBA::Black()).qColor());
  }
}

void AnnotationRenderer::drawSpotlights(const std::vector<Annotation>& spotlights, QPainter& painter) const {
  QPainterPath dimmed;
  // With odd-even filling, a point in the image alone counts 1 and is dimmed, in one spotlight 2
  // and clear, in two overlapping ones 3 and dimmed again.
  dimmed.setFillRule(Qt::OddEvenFill);
  dimmed.addRect(0, 0, base_.width(), base_.height());
  for (const Annotation& spotlight : spotlights) {
    const Rect area = spotlight.rect();
    const double radius = std::min({8 * pixelScale_, area.width() / 2, area.height() / 2});
    dimmed.addRoundedRect(area.toQRectF(), radius, radius);
  }
  painter.fillPath(dimmed, RGBA(0, 0, 0, 0.55).qColor());
}

void AnnotationRenderer::drawMagnifier(const Annotation& mark, const std::optional<QImage>& source,
                                       QPainter& painter) {
  const Rect lens = mark.magnifierCircle();
  if (lens.width() <= 4) return;
  QPainterPath circle;
  circle.addEllipse(lens.toQRectF());
  const DropShadow shadow{RGBA(0, 0, 0, 0.45), 8 * pixelScale_, {0, 2 * pixelScale_}};
  // The shadow is cast by the plain disc, not by what the lens shows, so it can be reused even
  // when the redactions change.
  drawShadowed(mark, shadow, lens.toQRectF(), painter, [&](QPainter& p) { p.fillPath(circle, Qt::white); });

  if (source) {
    // Twice the size about the lens centre, pixels kept square; the pattern would repeat
    // past the image's edges, where the white disc shows instead.
    const Point c = lens.center();
    const QRectF magnified(-c.x, -c.y, 2.0 * base_.width(), 2.0 * base_.height());
    QBrush pixels(*source);
    // Maps x to 2x - c, which leaves the centre in place: with c.x = 100, pixel 100 stays at 100
    // and pixel 110 lands at 120. `magnified` is the whole image under the same mapping.
    pixels.setTransform(QTransform(2, 0, 0, 2, -c.x, -c.y));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setClipRect(magnified, Qt::IntersectClip);
    painter.fillPath(circle, pixels);
    painter.restore();
  }
  // Drawn after the restore, so the clip to the magnified image cuts no part of the rim. Line
  // width 4 gives a rim of 3, and width 2 gets the minimum of 2.
  painter.strokePath(circle, QPen(mark.color.qColor(), std::max(0.75 * mark.lineWidth, 2.0)));
}

const std::optional<QImage>& AnnotationRenderer::redactionCopy(Annotation::Kind kind) {
  const bool blur = kind == Kind::blur;
  std::optional<QImage>& cache = blur ? blurredCache_ : pixelatedCache_;
  // A copy that could not be made is tried again at the next draw.
  if (!cache) cache = (blur ? makers_.blurred : makers_.pixelated)(base_, 9 * pixelScale_);
  return cache;
}

void AnnotationRenderer::drawBase(const std::vector<Annotation>& redactions, QPainter& painter) {
  drawImage(base_, Rect(0, 0, base_.width(), base_.height()), painter);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Annotation& redaction : redactions) draw(redaction, painter);
  painter.restore();
}

bool AnnotationRenderer::copiesMade(const std::vector<Annotation>& redactions) const {
  // Only looks at the caches and makes nothing, so it has to run after drawBase(), which fills
  // them. An empty list counts as made.
  return std::all_of(redactions.begin(), redactions.end(), [&](const Annotation& redaction) {
    return (redaction.kind == Kind::blur ? blurredCache_ : pixelatedCache_).has_value();
  });
}

std::optional<QImage> AnnotationRenderer::redactedBase(const std::vector<Annotation>& redactions) {
  if (redactions.empty()) return base_;
  if (redactedCache_ && redactedCache_->redactions == redactions) return redactedCache_->image;
  std::optional<QImage> canvas = makers_.canvas(base_.width(), base_.height());
  // Returning base_ instead would show hidden content in the lens; without a source it stays a
  // white disc.
  if (!canvas) return std::nullopt;
  {
    // The inner scope ends the painter before the canvas is shared with the cache.
    QPainter painter(&*canvas);
    drawBase(redactions, painter);
  }
  // Kept only when every copy it needed was there: covered areas are drawn anew once
  // their copy can be made.
  if (copiesMade(redactions)) redactedCache_ = RedactedBase{redactions, *canvas};
  return canvas;
}

bool AnnotationRenderer::drawScaledBase(const std::vector<Annotation>& redactions, QPainter& painter) {
  const QTransform transform = painter.combinedTransform();
  // Rotated, sheared, mirrored, enlarged and 1:1 views are turned away here, and draw() then
  // paints the base directly.
  if (transform.type() > QTransform::TxScale || transform.m11() >= 1 || transform.m22() >= 1 ||
      transform.m11() <= 0 || transform.m22() <= 0)
    return false;
  // Whole device pixels of the translation are left to the copy, so scrolling keeps it.
  const QPoint whole(int(std::floor(transform.dx())), int(std::floor(transform.dy())));
  // With dx = -37.25 the floor is -38 and the copy keeps 0.75. Rounding down keeps the fraction
  // from going negative, so the copy never starts left of or above its own origin.
  const QTransform onCopy = transform * QTransform::fromTranslate(-whole.x(), -whole.y());
  if (!scaledCache_ || scaledCache_->transform != onCopy || scaledCache_->redactions != redactions) {
    // Dropped first, so the old and new copies are not held together and a failure leaves no
    // outdated one.
    scaledCache_.reset();
    const QRect extent = onCopy.mapRect(QRectF(base_.rect())).toAlignedRect();
    // Sized to the far edge, not the extent's width, because the copy starts at 0. A base 1000
    // wide at half scale with fraction 0.75 ends at 500.75 and needs 501 pixels.
    std::optional<QImage> copy = topLeftContext(extent.right() + 1, extent.bottom() + 1);
    if (!copy) return false;
    {
      QPainter copyPainter(&*copy);
      copyPainter.setTransform(onCopy);
      // Carries over the smooth scaling that draw() has set, since the base is shrunk here and
      // later only copied.
      copyPainter.setRenderHints(painter.renderHints());
      drawBase(redactions, copyPainter);
    }
    // As the redacted base, kept only when it shows every redaction's copy.
    if (!copiesMade(redactions)) {
      putOnDevice(*copy, whole, painter);
      return true;
    }
    scaledCache_ = ScaledBase{onCopy, redactions, std::move(*copy)};
  }
  putOnDevice(scaledCache_->image, whole, painter);
  return true;
}

void AnnotationRenderer::putOnDevice(const QImage& image, QPoint at, QPainter& painter) {
  painter.save();
  // The device's own factor (a high-density device) is undone too: one pixel of the image
  // is one device pixel.
  painter.resetTransform();
  // On a device with factor 2 the combined transform is now a scale of 2; its inverse of 0.5
  // cancels it, so `at` counts device pixels.
  painter.setTransform(painter.combinedTransform().inverted());
  painter.drawImage(at, image);
  painter.restore();
}

void AnnotationRenderer::drawText(const Annotation& mark, QPainter& painter) {
  const TextStyle style = mark.style();
  const bool darkText = mark.color.prefersDarkText();
  const auto plain = [&](QPainter& p) {
    TextLayout::draw(p, mark.text, mark.start, mark.fontSize, mark.color, style, std::nullopt);
  };
  switch (style.background) {
    case TextStyle::Background::none:
      plain(painter);
      break;
    case TextStyle::Background::glow: {
      // A shadow without offset, spreading evenly: black behind light colours, white behind dark
      // ones. Font size 24 gives a blur of 2.88, and size 10 gets the minimum of 2.
      const DropShadow glow{
          darkText ? RGBA(0, 0, 0, 0.55) : RGBA(1, 1, 1, 0.9), std::max(0.12 * mark.fontSize, 2.0), {0, 0}};
      drawShadowed(mark, glow, mark.bounds().toQRectF(), painter, plain);
      break;
    }
    case TextStyle::Background::solid: {
      // Here the mark's colour goes to the backdrop and the letters turn black or white to stand
      // out from it.
      withMarkShadow(mark, mark.bounds().insetBy(-2, -2).toQRectF(), painter, [&](QPainter& p) {
        TextLayout::draw(p, mark.text, mark.start, mark.fontSize, darkText ? RGBA::Black() : RGBA::White(),
                         style, mark.color);
      });
      break;
    }
    case TextStyle::Background::translucent:
      TextLayout::draw(painter, mark.text, mark.start, mark.fontSize, mark.color, style,
                       darkText ? RGBA(0, 0, 0, 0.62) : RGBA(1, 1, 1, 0.78));
      break;
  }
}

void AnnotationRenderer::drawCounter(const Annotation& mark, QPainter& painter) {
  const double d = mark.counterDiameter();
  const QRectF badge(mark.start.x - d / 2, mark.start.y - d / 2, d, d);
  withMarkShadow(mark, badge.adjusted(-2, -2, 2, 2), painter, [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(mark.color.qColor());
    p.drawEllipse(badge);
    // Half the ring's width, so its outer edge meets the badge's: a diameter of 40 gives a ring of
    // 2.4 inset by 1.2. Below 25 the ring stays 1.5 wide and reaches slightly past the edge,
    // within the 2 pixel margin.
    const double inset = 0.03 * d;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(RGBA(1, 1, 1, 0.95).qColor(), std::max(0.06 * d, 1.5)));
    p.drawEllipse(badge.adjusted(inset, inset, -inset, -inset));
  });

  // The label casts no shadow.
  const QString label = QString::number(mark.number);
  // Longer labels get smaller type: at diameter 40, "7" is set at 22.4 and "12" at 19.2.
  const double fontSize = (label.size() == 1 ? 0.56 : 0.48) * d;
  const TextStyle style;
  // Measured with the same size and style it is drawn in, as the position below depends on it.
  const Size size = TextLayout::size(label, fontSize, style);
  TextLayout::draw(painter, label, {mark.start.x - size.width / 2 + 1, mark.start.y - size.height / 2},
                   fontSize, mark.color.prefersDarkText() ? RGBA::Black() : RGBA::White(), style,
                   std::nullopt);
}

}  // namespace tovi
