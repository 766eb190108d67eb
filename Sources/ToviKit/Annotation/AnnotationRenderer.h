#pragma once

#include "ToviKit/Annotation/EditorDocument.h"
#include "ToviKit/Imaging/DropShadow.h"

#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace tovi {

// Turns a captured bitmap and its annotation document into pixels: the one place marks
// are drawn, for the editor canvas, saved files, the history, thumbnails and pins.
// Geometry is in image pixels with a top-left origin; the pixel scale sizes only the
// renderer's own decorations (shadows, blur and pixel blocks, rounded corners). A renderer
// belongs to one bitmap and is used from one thread at a time: it keeps whole-image
// copies of that bitmap (blurred, pixelated, with its redactions), the shadows the marks
// cast and, for a painter that scales the bitmap down, the bitmap with its redactions at
// that scale, from one draw to the next: a view that redraws while one mark is dragged
// redoes only that mark's work.
//
//   AnnotationRenderer renderer(capture, 2);
//   const std::optional<QImage> picture = renderer.final(document);
class AnnotationRenderer {
 public:
  // How the renderer makes its whole-image copies: the blurred and the pixelated base
  // (image and strength), and the bitmap the redacted base is drawn in (width and
  // height). Tests put stand-ins here to count the copies or to make one fail.
  struct CopyMakers {
    std::function<std::optional<QImage>(const QImage&, double)> blurred;
    std::function<std::optional<QImage>(const QImage&, double)> pixelated;
    std::function<std::optional<QImage>(int, int)> canvas;
  };
  // The bitmap operations themselves.
  static CopyMakers defaultCopyMakers();

  // The base is kept in sRGB, premultiplied, so that every draw is a plain copy of it.
  AnnotationRenderer(const QImage& base, double pixelScale, CopyMakers makers = defaultCopyMakers());

  const QImage& base() const { return base_; }
  // At least 1.
  double pixelScale() const { return pixelScale_; }
  Size size() const { return {double(base_.width()), double(base_.height())}; }

  // Draws the base and the marks, all but the one whose id is `hiding`, into a painter
  // whose user space is the image's pixels. The painter's state is left as it was.
  void draw(const EditorDocument& document, QPainter& painter,
            const std::optional<QUuid>& hiding = std::nullopt);
  // The base with every mark, uncropped and unframed; nothing when no bitmap can be made.
  std::optional<QImage> flattened(const EditorDocument& document);
  // What is saved, copied and shown: flattened, cropped to whole pixels, then framed by
  // the background. A crop or frame that cannot be made leaves the picture without it.
  std::optional<QImage> final(const EditorDocument& document);

  // A transparent sRGB bitmap of at least 1 x 1 to paint into, origin at the top left.
  static std::optional<QImage> topLeftContext(int width, int height);
  // Draws an image upright into a rectangle.
  static void drawImage(const QImage& image, const Rect& rect, QPainter& painter);
  // The outline of an arrow from a tail to its tip: a shaft widening from 0.4 to 1.1 x
  // width, then the head. Empty when the ends are 0.5 pixel apart or closer.
  static QPainterPath arrowPath(Point from, Point to, double width);
  // A stroke through the points, its corners rounded by quadratic curves through the
  // midpoints of the segments.
  static QPainterPath smoothPath(const std::vector<Point>& points);

 private:
  // The base with these redactions drawn on it, kept for the magnifiers.
  struct RedactedBase {
    std::vector<Annotation> redactions;
    QImage image;
  };
  // The base with its redactions as a painter that scales it down draws them, its
  // translation cut to a fraction of a device pixel, kept for a zoomed-out view.
  struct ScaledBase {
    QTransform transform;
    std::vector<Annotation> redactions;
    QImage image;
  };
  // The shadow a mark cast under a device transform.
  struct CastShadow {
    Annotation mark;
    QTransform transform;
    DropShadow::Cast cast;
  };

  // One mark with its own shadow, if its kind casts one.
  void draw(const Annotation& mark, QPainter& painter);
  // Puts the mark's shadow down (the one the previous draw cast, when the mark and the
  // device transform are as they were then), then runs `drawMark`.
  void drawShadowed(const Annotation& mark, const DropShadow& shadow, const QRectF& bounds, QPainter& painter,
                    const std::function<void(QPainter&)>& drawMark);
  // drawShadowed() with the shadow most marks cast: black at 0.3, a pixel scale below,
  // blurred over three times the pixel scale. Overlapping parts of a mark cast one shadow.
  void withMarkShadow(const Annotation& mark, const QRectF& bounds, QPainter& painter,
                      const std::function<void(QPainter&)>& drawMark);
  void drawText(const Annotation& mark, QPainter& painter);
  void drawCounter(const Annotation& mark, QPainter& painter);
  // A blur or pixelate mark: its whole-image copy, shown through the mark's rounded
  // rectangle clipped to the image; an opaque fill there when the copy cannot be made.
  void drawRedaction(const Annotation& mark, QPainter& painter);
  // The dimming around the spotlights, their own areas left clear (overlaps dimmed).
  void drawSpotlights(const std::vector<Annotation>& spotlights, QPainter& painter) const;
  // A lens showing `source` twice as large about its centre, square pixels; a blank lens
  // without a source.
  void drawMagnifier(const Annotation& mark, const std::optional<QImage>& source, QPainter& painter);
  // The cached copy a redaction of this kind shows, made on first need; nothing while
  // it cannot be made.
  const std::optional<QImage>& redactionCopy(Annotation::Kind kind);
  // The base as the redactions leave it; nothing when no bitmap can be made for it.
  std::optional<QImage> redactedBase(const std::vector<Annotation>& redactions);
  // Draws the base and the redactions over it.
  void drawBase(const std::vector<Annotation>& redactions, QPainter& painter);
  // Whether every copy the redactions show could be made.
  bool copiesMade(const std::vector<Annotation>& redactions) const;
  // drawBase() for a painter that scales the base down, as one copy of the scaled base,
  // made again only when the scale, the fraction of the translation or the redactions
  // change; false, drawing nothing, for any other painter or when no copy can be made.
  bool drawScaledBase(const std::vector<Annotation>& redactions, QPainter& painter);
  // Draws an image on the painter's device pixels at `at`, whatever the painter's transform.
  static void putOnDevice(const QImage& image, QPoint at, QPainter& painter);

  QImage base_;
  double pixelScale_;
  CopyMakers makers_;
  std::optional<QImage> blurredCache_;
  std::optional<QImage> pixelatedCache_;
  std::optional<RedactedBase> redactedCache_;
  std::optional<ScaledBase> scaledCache_;
  // The shadows of the draw under way and of the one before it, by mark id: while one
  // mark is dragged, only its own shadow is blurred again.
  QHash<QUuid, CastShadow> shadows_;
  QHash<QUuid, CastShadow> previousShadows_;
};

}  // namespace tovi
