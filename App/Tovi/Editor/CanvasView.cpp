#include "Tovi/Editor/CanvasView.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Editor/CanvasScrollView.h"
#include "Tovi/Editor/EditorModel.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <cmath>

namespace tovi {

namespace {

void assertGuiThread() { Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread()); }

QColor gray(double white, double alpha) {
  QColor color = QColor::fromRgbF(float(white), float(white), float(white));
  color.setAlphaF(float(alpha));
  return color;
}

// Strokes end and join as the drawing code of the overlays expects: butt ends (a dash of 4
// is 4 long) and mitred corners.
QPen strokePen(const QColor& color, double width) {
  return QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

}  // namespace

CanvasView::CanvasView(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  assertGuiThread();
  // The canvas takes the editor's keys.
  setFocusPolicy(Qt::StrongFocus);
  updateFrame();
}

double CanvasView::pixelScale() const { return model_.item()->pixelScale; }

const BackgroundStyle* CanvasView::shownBackground() const {
  const std::optional<BackgroundStyle>& background = model_.document().background;
  return model_.tool() != EditorTool::crop && background ? &*background : nullptr;
}

Rect CanvasView::contentPixelRect() const {
  const QImage& original = model_.item()->original;
  const Rect whole(0, 0, original.width(), original.height());
  if (model_.tool() == EditorTool::crop) return whole;
  return model_.document().crop.value_or(whole);
}

BackgroundStyle::Layout CanvasView::layout() const {
  const Rect shown = contentPixelRect();
  const Size size{shown.width(), shown.height()};
  if (const BackgroundStyle* background = shownBackground()) return background->layout(size);
  return {size, Rect({0, 0}, size)};
}

Point CanvasView::imagePoint(Point viewPoint) const {
  const Rect r = contentPixelRect();
  const Rect c = layout().content;
  const double s = pixelScale();
  return {viewPoint.x * s - c.minX() + r.minX(), viewPoint.y * s - c.minY() + r.minY()};
}

Point CanvasView::viewPoint(Point imagePoint) const {
  const Rect r = contentPixelRect();
  const Rect c = layout().content;
  const double s = pixelScale();
  return {(imagePoint.x - r.minX() + c.minX()) / s, (imagePoint.y - r.minY() + c.minY()) / s};
}

Point CanvasView::eventPoint(QPointF position) const {
  const double z = zoom();
  return {position.x() / z, position.y() / z};
}

Rect CanvasView::viewRect(const Rect& imageRect) const {
  const double s = pixelScale();
  return Rect(viewPoint({imageRect.minX(), imageRect.minY()}),
              Size{imageRect.width() / s, imageRect.height() / s});
}

double CanvasView::zoom() const {
  for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (const auto* scroll = qobject_cast<const CanvasScrollView*>(w)) return scroll->magnification();
  }
  return 1;
}

void CanvasView::updateFrame() {
  assertGuiThread();
  const Size canvas = layout().canvas;
  const double s = pixelScale();
  frame_ = {canvas.width / s, canvas.height / s};
  const double z = zoom();
  resize(qRound(frame_.width * z), qRound(frame_.height * z));
  update();
}

void CanvasView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, zoom());
}

void CanvasView::paint(QPainter& painter, double zoom) {
  assertGuiThread();
  painter.save();
  painter.scale(zoom, zoom);
  draw(painter);
  painter.restore();
}

void CanvasView::draw(QPainter& painter) {
  const BackgroundStyle::Layout frame = layout();
  const Rect r = contentPixelRect();
  const double s = pixelScale();
  painter.setRenderHint(QPainter::Antialiasing);

  // The picture, in canvas pixels.
  painter.save();
  painter.scale(1 / s, 1 / s);
  QPainterPath shown;
  if (const BackgroundStyle* background = shownBackground()) {
    background->drawBackdrop(painter, frame.canvas, frame.content, s);
    shown = background->contentPath(frame.content, s);
  } else {
    shown.addRect(frame.content.toQRectF());
  }
  shown.setFillRule(Qt::WindingFill);
  painter.setClipPath(shown, Qt::IntersectClip);
  painter.translate(frame.content.minX() - r.minX(), frame.content.minY() - r.minY());
  model_.renderer().draw(model_.document(), painter, editingID_);
  painter.restore();

  // The overlays, in view points.
  const std::optional<Rect>& draft = model_.cropDraft();
  if (model_.tool() == EditorTool::crop && draft) {
    drawCrop(painter, *draft);
  } else if (const std::optional<Annotation> selected = model_.selected();
             selected && selected->id != editingID_) {
    drawSelection(painter, *selected);
  }
}

void CanvasView::drawCrop(QPainter& painter, const Rect& draft) {
  const Rect r = viewRect(draft);

  QPainterPath dimming;
  dimming.setFillRule(Qt::OddEvenFill);
  dimming.addRect(QRectF(0, 0, frame_.width, frame_.height));
  dimming.addRect(r.toQRectF());
  painter.fillPath(dimming, gray(0, 0.5));

  QPainterPath border;
  border.addRect(r.insetBy(-0.5, -0.5).toQRectF());
  painter.strokePath(border, strokePen(Qt::white, 1));

  QPainterPath thirds;
  for (const double k : {1.0 / 3, 2.0 / 3}) {
    const double x = r.minX() + r.width() * k;
    const double y = r.minY() + r.height() * k;
    thirds.moveTo(x, r.minY());
    thirds.lineTo(x, r.maxY());
    thirds.moveTo(r.minX(), y);
    thirds.lineTo(r.maxX(), y);
  }
  painter.strokePath(thirds, strokePen(gray(1, 0.35), 1));

  for (const Point corner : {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()}, Point{r.maxX(), r.maxY()},
                             Point{r.minX(), r.maxY()}})
    drawHandle(painter, corner);

  const QString label = sizeLabel(draft);
  const QFont font = FontCatalog::monospacedSystemFont(11, FontCatalog::Weight::semibold);
  const QFontMetricsF metrics(font);
  const QRectF box(r.minX() + 6, r.minY() + 6, metrics.horizontalAdvance(label), metrics.height());
  painter.fillRect(box, gray(0, 0.6));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QPointF(box.left(), box.top() + metrics.ascent()), label);
}

void CanvasView::drawSelection(QPainter& painter, const Annotation& annotation) {
  QPen dashed = strokePen(accent(), 1);
  dashed.setDashPattern({4, 3});
  QPainterPath outline;
  outline.addRect(viewRect(annotation.bounds()).insetBy(-3, -3).toQRectF());
  painter.strokePath(outline, dashed);
  for (const Point handle : handles(annotation)) drawHandle(painter, viewPoint(handle));
}

void CanvasView::drawHandle(QPainter& painter, Point center) const {
  QPainterPath circle;
  const double r = handleDiameter / 2;
  circle.addEllipse(QRectF(center.x - r, center.y - r, handleDiameter, handleDiameter));
  painter.fillPath(circle, Qt::white);
  painter.strokePath(circle, strokePen(accent(), 1.5));
}

QColor CanvasView::accent() const { return palette().color(QPalette::Active, QPalette::Highlight); }

std::vector<Point> CanvasView::handles(const Annotation& annotation) {
  const Point a = annotation.start;
  const Point b = annotation.end;
  switch (annotation.kind) {
    case Annotation::Kind::arrow:
    case Annotation::Kind::line:
      return {a, b};
    case Annotation::Kind::rectangle:
    case Annotation::Kind::ellipse:
    case Annotation::Kind::blur:
    case Annotation::Kind::pixelate:
    case Annotation::Kind::magnifier:
    case Annotation::Kind::spotlight:
      return {a, {b.x, a.y}, b, {a.x, b.y}};
    case Annotation::Kind::text:
    case Annotation::Kind::highlighter:
    case Annotation::Kind::pen:
    case Annotation::Kind::counter:
      return {};
  }
  return {};
}

QString CanvasView::sizeLabel(const Rect& draft) {
  // Formatted from the dropped fraction as it stands, so no size overflows a conversion.
  return QString::number(std::trunc(draft.width()), 'f', 0) + QStringLiteral(" \u00D7 ") +
         QString::number(std::trunc(draft.height()), 'f', 0);
}

}  // namespace tovi
