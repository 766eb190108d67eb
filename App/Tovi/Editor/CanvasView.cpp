#include "Tovi/Editor/CanvasView.h"

#include "Platform/Async.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Editor/CanvasScrollView.h"
#include "Platform/CapsLock.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/InlineTextEditor.h"
#include "ToviKit/Imaging/FontCatalog.h"
#include "ToviKit/Imaging/TextLayout.h"
#include "ToviKit/Ink/SmartInk.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QThread>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <utility>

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

// A highlighter or plain pen stroke takes the next point this far from the last one, in image
// pixels, so a resting pointer adds nothing.
constexpr double strokePointSpacing = 1.5;
// A shape whose end lies nearer its press point than this, in image pixels, was a click.
constexpr double smallestShape = 3;
// A smart stroke keeps filtered points at least this far apart, in image pixels.
constexpr double smartPointSpacing = 1.0;
// The pointer rests while it stays within this many view points of where it last rested.
constexpr double holdRadius = 3;
// How long the pointer rests before a smart stroke snaps to its shape.
constexpr std::chrono::milliseconds holdTime{550};
// The release adds the last pointer position when the filter lags further behind it, in
// image pixels.
constexpr double finalPointSpacing = 0.5;

// Clockwise from the top left, as crop corners are numbered.
std::array<Point, 4> corners(const Rect& r) {
  return {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()}, Point{r.maxX(), r.maxY()},
          Point{r.minX(), r.maxY()}};
}

bool isStroke(Annotation::Kind kind) {
  return kind == Annotation::Kind::highlighter || kind == Annotation::Kind::pen;
}

std::optional<Annotation> withID(const EditorDocument& document, const QUuid& id) {
  const auto& marks = document.annotations;
  const auto found = std::find_if(marks.begin(), marks.end(), [&](const Annotation& a) { return a.id == id; });
  if (found == marks.end()) return std::nullopt;
  return *found;
}

// The corner opposite `origin` of the square spanned from it towards `to`, its side the
// larger distance on either axis.
Point squared(Point origin, Point to) {
  const double side = std::max(std::abs(to.x - origin.x), std::abs(to.y - origin.y));
  return {to.x < origin.x ? origin.x - side : origin.x + side, to.y < origin.y ? origin.y - side : origin.y + side};
}

// A move along its larger component only; equal components move vertically.
Point dominantAxis(Point d) { return std::abs(d.y) < std::abs(d.x) ? Point{d.x, 0} : Point{0, d.y}; }

// The mark with handle `index` (in the order of CanvasView::handles) at `to`.
Annotation withHandleAt(Annotation mark, int index, Point to, bool shift) {
  if (mark.kind == Annotation::Kind::arrow || mark.kind == Annotation::Kind::line) {
    if (index == 0)
      mark.start = shift ? to.snapped45(mark.end) : to;
    else
      mark.end = shift ? to.snapped45(mark.start) : to;
    return mark;
  }
  switch (index) {
    case 0:
      mark.start = to;
      break;
    case 1:
      mark.end.x = to.x;
      mark.start.y = to.y;
      break;
    case 2:
      mark.end = to;
      break;
    default:
      mark.start.x = to.x;
      mark.end.y = to.y;
      break;
  }
  return mark;
}

// Runs `then` after `length` on the program's clock unless `stop` comes first.
QCoro::Task<> after(Async::Duration length, std::stop_token stop, std::function<void()> then) {
  co_await Async::sleep(length, stop);
  // A stop may come after the clock's wake was already on its way.
  if (!stop.stop_requested()) then();
}

// An event's time in seconds, as the smart pen's filter takes it.
double seconds(const QInputEvent& event) { return double(event.timestamp()) / 1000; }

}  // namespace

CanvasView::CanvasView(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model), capsLockOn_(CapsLock::isOn) {
  assertGuiThread();
  // The canvas takes the editor's keys.
  setFocusPolicy(Qt::StrongFocus);
  updateFrame();
}

CanvasView::~CanvasView() { cancelSnap(); }

double CanvasView::pixelScale() const { return model_.item()->pixelScale; }

const BackgroundStyle* CanvasView::shownBackground() const {
  const std::optional<BackgroundStyle>& background = model_.document().background;
  return model_.tool() != EditorTool::crop && background ? &*background : nullptr;
}

Rect CanvasView::imageRect() const {
  const QImage& original = model_.item()->original;
  return Rect(0, 0, original.width(), original.height());
}

Rect CanvasView::contentPixelRect() const {
  if (model_.tool() == EditorTool::crop) return imageRect();
  return model_.document().crop.value_or(imageRect());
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

CanvasScrollView* CanvasView::scrollView() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* scroll = qobject_cast<CanvasScrollView*>(w)) return scroll;
  }
  return nullptr;
}

double CanvasView::zoom() const {
  const CanvasScrollView* scroll = scrollView();
  return scroll ? scroll->magnification() : 1;
}

void CanvasView::updateFrame() {
  assertGuiThread();
  const Size canvas = layout().canvas;
  const double s = pixelScale();
  frame_ = {canvas.width / s, canvas.height / s};
  const double z = zoom();
  resize(qRound(frame_.width * z), qRound(frame_.height * z));
  // The open editor follows the zoom.
  restyleEditor();
  update();
}

void CanvasView::beginEditing(const Annotation& annotation) {
  assertGuiThread();
  endEditing();
  editingID_ = annotation.id;
  textEditor_ = new InlineTextEditor([this] { endEditing(); }, this);
  textEditor_->setPlainText(annotation.text);
  connect(textEditor_, &QTextEdit::textChanged, this, &CanvasView::resizeEditor);
  restyleEditor();
  // Undo in the editor undoes typing only, never the styling it opened with.
  textEditor_->document()->clearUndoRedoStacks();
  textEditor_->show();
  textEditor_->setFocus(Qt::OtherFocusReason);
  textEditor_->selectAll();
  update();
}

void CanvasView::endEditing() {
  if (!textEditor_ || !editingID_) return;
  const QUuid id = *std::exchange(editingID_, std::nullopt);
  const QString text = textEditor_->toPlainText().trimmed();
  // Escape in the editor ends it from its own key handler, so it goes once that returns.
  InlineTextEditor* editor = std::exchange(textEditor_, nullptr);
  editor->disconnect(this);
  editor->hide();
  editor->deleteLater();

  if (text.isEmpty()) {
    EditorDocument next = model_.document();
    next.remove(id);
    model_.change(std::move(next));
    model_.setSelectedID(std::nullopt);
  } else if (std::optional<Annotation> mark = withID(model_.document(), id); mark && mark->text != text) {
    mark->text = text;
    EditorDocument next = model_.document();
    next.replace(*mark);
    model_.change(std::move(next));
  }
  setFocus(Qt::OtherFocusReason);
  update();
}

std::optional<Annotation> CanvasView::editedMark() const {
  if (!textEditor_ || !editingID_) return std::nullopt;
  return withID(model_.document(), *editingID_);
}

void CanvasView::restyleEditor() {
  const std::optional<Annotation> mark = editedMark();
  if (!mark) return;
  const TextStyle style = mark->style();
  const bool solid = style.background == TextStyle::Background::solid;
  const bool darkText = mark->color.prefersDarkText();
  const QColor ink = (solid ? (darkText ? RGBA::Black() : RGBA::White()) : mark->color).qColor();

  // The canvas paints zoomed and the editor is not painted by it, so its font is zoomed too.
  QTextCharFormat format;
  format.setFont(style.makeFont(mark->fontSize / pixelScale() * zoom()).font);
  format.setForeground(ink);
  format.setFontUnderline(style.underline);
  format.setFontStrikeOut(style.strikethrough);
  QTextBlockFormat block;
  switch (style.alignment) {
    case TextStyle::Alignment::left:
      block.setAlignment(Qt::AlignLeft);
      break;
    case TextStyle::Alignment::center:
      block.setAlignment(Qt::AlignHCenter);
      break;
    case TextStyle::Alignment::right:
      block.setAlignment(Qt::AlignRight);
      break;
  }
  // Applying a format is a step of the editor's undo; an unchanged style records none.
  if (textEditor_->currentCharFormat() != format || textEditor_->alignment() != block.alignment()) {
    QTextCursor all(textEditor_->document());
    all.select(QTextCursor::Document);
    all.beginEditBlock();
    all.setCharFormat(format);
    // An empty line types in its block's format.
    all.setBlockCharFormat(format);
    all.setBlockFormat(block);
    all.endEditBlock();
    textEditor_->setCurrentCharFormat(format);
  }

  QColor backdrop = Qt::transparent;
  if (solid)
    backdrop = mark->color.qColor();
  else if (style.background == TextStyle::Background::translucent)
    backdrop = darkText ? gray(0, 0.62) : gray(1, 0.78);
  QPalette palette = textEditor_->palette();
  palette.setColor(QPalette::Base, backdrop);
  // The cursor is drawn in the text colour.
  palette.setColor(QPalette::Text, ink);
  textEditor_->setPalette(palette);

  resizeEditor();
}

void CanvasView::resizeEditor() {
  const std::optional<Annotation> mark = editedMark();
  if (!mark) return;
  const QString text = textEditor_->toPlainText();
  const Size size = TextLayout::size(text.isEmpty() ? QStringLiteral(" ") : text, mark->fontSize, mark->style());
  const double s = pixelScale();
  const Point origin = viewPoint(mark->start);
  const double z = zoom();
  textEditor_->setGeometry(QRectF(origin.x * z, origin.y * z, (size.width / s + 12) * z, (size.height / s + 2) * z)
                               .toRect());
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

  for (const Point corner : corners(r)) drawHandle(painter, corner);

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

void CanvasView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  press(eventPoint(event->position()), event->modifiers().testFlag(Qt::AltModifier), seconds(*event));
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  press(eventPoint(event->position()), event->modifiers().testFlag(Qt::AltModifier), seconds(*event), 2);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
  dragTo(eventPoint(event->position()), event->modifiers().testFlag(Qt::ShiftModifier), seconds(*event));
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  release();
}

void CanvasView::keyPressEvent(QKeyEvent* event) {
  assertGuiThread();
  // Keys the open editor leaves alone (an arrow at the end of its text) do not reach the
  // marks under it.
  if (textEditor_) return QWidget::keyPressEvent(event);
  const int k = event->key();
  const double step = pixelScale() * (event->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1);
  const std::optional<Annotation> selected = model_.selected();
  if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
    model_.deleteSelection();
  } else if (k == Qt::Key_Escape) {
    if (model_.tool() == EditorTool::crop)
      model_.setTool(EditorTool::select);
    else
      model_.setSelectedID(std::nullopt);
  } else if ((k == Qt::Key_Return || k == Qt::Key_Enter) && model_.tool() == EditorTool::crop) {
    model_.applyCrop();
  } else if ((k == Qt::Key_Return || k == Qt::Key_Enter) && selected && selected->kind == Annotation::Kind::text) {
    beginEditing(*selected);
  } else if (k == Qt::Key_Left && selected) {
    nudge({-step, 0});
  } else if (k == Qt::Key_Right && selected) {
    nudge({step, 0});
  } else if (k == Qt::Key_Up && selected) {
    nudge({0, -step});
  } else if (k == Qt::Key_Down && selected) {
    nudge({0, step});
  } else if (!chooseTool(*event)) {
    return QWidget::keyPressEvent(event);
  }
  update();
}

void CanvasView::nudge(Point d) {
  EditorDocument next = model_.document();
  next.replace(model_.selected()->offset(d));
  model_.change(std::move(next));
}

bool CanvasView::chooseTool(const QKeyEvent& event) {
  if ((event.modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier || capsLockOn_()) return false;
  const QString typed = event.text().toLower();
  if (typed.isEmpty()) return false;
  for (const auto& [tool, name] : RawValues<EditorTool>::table) {
    if (key(tool) != typed.front()) continue;
    model_.setTool(tool);
    return true;
  }
  return false;
}

bool CanvasView::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      pinch(*gesture);
      return true;
    }
  }
  return QWidget::event(event);
}

void CanvasView::pinch(const QNativeGestureEvent& event) {
  if (CanvasScrollView* scroll = scrollView())
    scroll->setMagnification(scroll->magnification() * (1 + event.value()), event.position());
}

double CanvasView::hitTolerance() const { return pixelScale() * 6 / std::max(zoom(), 0.1); }

void CanvasView::press(Point p, bool alt, double time, int clickCount) {
  assertGuiThread();
  // A release that never arrived (the pointer taken by another grab) still ends its
  // gesture, so no drag is left half-recorded under the new one.
  if (!std::holds_alternative<std::monostate>(drag_)) release();
  // Text being typed is committed before the press reads the document.
  endEditing();
  // Keys reach the canvas once the user works on it.
  setFocus(Qt::MouseFocusReason);
  const Point ip = imagePoint(p);
  const EditorTool tool = model_.tool();
  if (tool == EditorTool::crop) return pressCrop(p, ip);

  // A handle of the selected mark wins over any mark lying on top of it.
  if (const std::optional<Annotation> selected = model_.selected()) {
    const std::vector<Point> grips = handles(*selected);
    for (size_t i = 0; i < grips.size(); ++i) {
      if (viewPoint(grips[i]).distance(p) > grabRadius) continue;
      model_.beginLiveChange();
      drag_ = DragHandle{selected->id, int(i), *selected};
      return;
    }
  }

  const std::optional<Annotation> hit = model_.document().annotation(ip, hitTolerance());
  const bool hitText = hit && hit->kind == Annotation::Kind::text;
  // Any tool edits a text on a double click, and the text tool on a single one.
  if (hitText && (clickCount == 2 || tool == EditorTool::text)) {
    model_.select(hit);
    return beginEditing(*hit);
  }
  switch (tool) {
    case EditorTool::text:
      return placeText(ip);
    case EditorTool::select:
      model_.select(hit);
      if (hit) pickUp(*hit, ip);
      break;
    case EditorTool::counter:
      if (!hit || hit->kind != Annotation::Kind::counter) {
        const Annotation counter = model_.newAnnotation(Annotation::Kind::counter, ip);
        EditorDocument next = model_.document();
        next.annotations.push_back(counter);
        model_.change(std::move(next));
        model_.select(counter);
        break;
      }
      [[fallthrough]];
    default:
      // A drawing tool picks up the mark under it; Alt draws over it instead.
      if (hit && !alt) {
        model_.select(hit);
        pickUp(*hit, ip);
      } else {
        startMark(*kind(tool), ip, time);
      }
      break;
  }
  update();
}

void CanvasView::placeText(Point ip) {
  // Above the click by most of a line of the stroke size's text, so the text sits on it.
  const double lift = 0.6 * fontSize(model_.size(), pixelScale());
  const Annotation text = model_.newAnnotation(Annotation::Kind::text, {ip.x, ip.y - lift});
  EditorDocument next = model_.document();
  next.annotations.push_back(text);
  model_.change(std::move(next));
  model_.select(text);
  beginEditing(text);
}

void CanvasView::pickUp(const Annotation& mark, Point ip) {
  model_.beginLiveChange();
  drag_ = DragMove{mark.id, ip, mark};
}

void CanvasView::startMark(Annotation::Kind kind, Point ip, double time) {
  Annotation mark = model_.newAnnotation(kind, ip);
  if (isStroke(kind)) mark.points = {ip};
  if (mark.smart) startSmartStroke(ip, time);
  model_.beginLiveChange();
  EditorDocument next = model_.document();
  next.annotations.push_back(mark);
  model_.liveEdit(std::move(next));
  // The id only: the controls keep what the user set for the new mark.
  model_.setSelectedID(mark.id);
  drag_ = DragCreate{mark.id, ip};
}

void CanvasView::pressCrop(Point p, Point ip) {
  const Rect draft = model_.cropDraft().value_or(imageRect());
  const std::array<Point, 4> grips = corners(viewRect(draft));
  for (size_t i = 0; i < grips.size(); ++i) {
    if (grips[i].distance(p) > grabRadius) continue;
    drag_ = DragCropHandle{int(i), draft};
    return;
  }
  if (draft.contains(ip))
    drag_ = DragCropMove{ip, draft};
  else
    drag_ = DragCropNew{ip};
  // A click without a drag leaves the draft as it is.
}

void CanvasView::dragTo(Point p, bool shift, double time) {
  assertGuiThread();
  const Point ip = imagePoint(p);
  // A copy: the live edits below notify observers, which must not pull the gesture away
  // from under this step.
  const Drag drag = drag_;
  if (const auto* create = std::get_if<DragCreate>(&drag)) {
    if (!dragCreate(*create, ip, shift, time)) return;
  } else if (const auto* move = std::get_if<DragMove>(&drag)) {
    const Point d = ip - move->from;
    // Always from the mark as it was at the press, so no error accumulates.
    liveReplace(move->original.offset(shift ? dominantAxis(d) : d));
  } else if (const auto* handle = std::get_if<DragHandle>(&drag)) {
    liveReplace(withHandleAt(handle->original, handle->index, ip, shift));
  } else if (const auto* cropNew = std::get_if<DragCropNew>(&drag)) {
    spanCropDraft(cropNew->origin, ip);
  } else if (const auto* cropMove = std::get_if<DragCropMove>(&drag)) {
    // Slides at its size and stops at the image's edges.
    const Rect image = imageRect();
    const Rect r = cropMove->original;
    const Point moved = Point{r.minX(), r.minY()} + (ip - cropMove->from);
    model_.setCropDraft(Rect(std::min(std::max(moved.x, 0.0), image.width() - r.width()),
                             std::min(std::max(moved.y, 0.0), image.height() - r.height()), r.width(),
                             r.height()));
  } else if (const auto* cropHandle = std::get_if<DragCropHandle>(&drag)) {
    // Spanned from the opposite corner, so dragging past it turns the draft over.
    spanCropDraft(corners(cropHandle->original)[size_t(cropHandle->index + 2) % 4], ip);
  } else {
    return;
  }
  update();
}

bool CanvasView::dragCreate(const DragCreate& drag, Point ip, bool shift, double time) {
  std::optional<Annotation> mark = withID(model_.document(), drag.id);
  // Gone by an undo or a delete during the drag; or a snapped stroke, which stays as
  // recognised until the release.
  if (!mark || snapped_) return false;
  switch (mark->kind) {
    case Annotation::Kind::arrow:
    case Annotation::Kind::line:
      mark->end = shift ? ip.snapped45(drag.origin) : ip;
      break;
    case Annotation::Kind::pen:
      if (mark->smart) {
        followSmartStroke(*mark, ip, time);
        break;
      }
      [[fallthrough]];
    case Annotation::Kind::highlighter: {
      std::vector<Point>& points = mark->points;
      if (!points.empty()) {
        if (shift)
          points = {points.front(), ip.snapped45(points.front())};
        else if (ip.distance(points.back()) >= strokePointSpacing)
          points.push_back(ip);
      }
      mark->end = ip;
      break;
    }
    default:
      mark->end = shift ? squared(drag.origin, ip) : ip;
      break;
  }
  liveReplace(*mark);
  return true;
}

void CanvasView::liveReplace(const Annotation& mark) {
  EditorDocument next = model_.document();
  next.replace(mark);
  model_.liveEdit(std::move(next));
}

void CanvasView::spanCropDraft(Point a, Point b) {
  const Rect clipped = Rect::fromCorners(a, b).intersected(imageRect());
  if (!clipped.isNull()) model_.setCropDraft(clipped);
}

void CanvasView::release() {
  assertGuiThread();
  const Drag ended = std::exchange(drag_, std::monostate{});
  if (std::holds_alternative<DragMove>(ended) || std::holds_alternative<DragHandle>(ended))
    model_.finishLiveChange();
  else if (const auto* create = std::get_if<DragCreate>(&ended))
    finishCreate(*create);
  update();
}

void CanvasView::finishCreate(const DragCreate& drag) {
  // Nothing snaps after the release.
  cancelSnap();
  const std::optional<Annotation> mark = withID(model_.document(), drag.id);
  if (!mark) {
    // Whatever took the mark away recorded its own step; this gesture records none, and
    // leaves no stale start behind for the next one.
    model_.cancelLiveChange();
    snapped_ = false;
    return;
  }
  const bool tooSmall = isStroke(mark->kind) ? mark->points.size() < 2
                                             : drag.origin.distance(mark->end) < smallestShape;
  if (!snapped_ && tooSmall) {
    EditorDocument next = model_.document();
    next.remove(mark->id);
    model_.liveEdit(std::move(next));
    model_.setSelectedID(std::nullopt);
  } else if (!snapped_ && mark->kind == Annotation::Kind::pen && mark->smart) {
    liveReplace(finishedSmartStroke(*mark));
  }
  snapped_ = false;
  model_.finishLiveChange();
}

void CanvasView::startSmartStroke(Point ip, double time) {
  // A fresh filter, which the press only primes: the stroke starts at the raw press point.
  inkFilter_.reset();
  inkFilter_.filter(ip, time);
  snapped_ = false;
  lastRaw_ = ip;
  holdAnchor_ = ip;
}

void CanvasView::followSmartStroke(Annotation& stroke, Point ip, double time) {
  lastRaw_ = ip;
  const Point f = inkFilter_.filter(ip, time);
  if (!stroke.points.empty() && f.distance(stroke.points.back()) >= smartPointSpacing)
    stroke.points.push_back(f);
  stroke.end = f;
  // Moving on restarts the wait; a tremor within the radius does not. No timer runs before
  // the pointer first leaves the press point, so a press held still never snaps.
  if (ip.distance(holdAnchor_) > holdRadius * pixelScale()) {
    holdAnchor_ = ip;
    scheduleSnap(stroke.id);
  }
}

Annotation CanvasView::finishedSmartStroke(Annotation stroke) const {
  // The filter lags behind the pointer; the stroke still ends where the pointer was dragged.
  if (!stroke.points.empty() && lastRaw_.distance(stroke.points.back()) > finalPointSpacing)
    stroke.points.push_back(lastRaw_);
  return SmartInk::finish(stroke, false, pixelScale());
}

void CanvasView::scheduleSnap(const QUuid& id) {
  cancelSnap();
  const double scale = pixelScale();
  holdTask_.emplace();
  after(holdTime, holdTask_->get_token(), [canvas = QPointer<CanvasView>(this), id, scale] {
    if (canvas) canvas->snap(id, scale);
  });
}

void CanvasView::cancelSnap() {
  if (holdTask_) holdTask_->request_stop();
  holdTask_.reset();
}

void CanvasView::snap(const QUuid& id, double scale) {
  assertGuiThread();
  const auto* create = std::get_if<DragCreate>(&drag_);
  if (!create || create->id != id) return;
  const std::optional<Annotation> stroke = withID(model_.document(), id);
  if (!stroke || stroke->kind != Annotation::Kind::pen) return;
  // No shape yet: the stroke goes on, and a later rest may still snap it.
  if (!SmartInk::recognize(stroke->points, true, scale)) return;
  snapped_ = true;
  liveReplace(SmartInk::finish(*stroke, true, scale));
  // Linux has no haptic feedback to mark the snap: the canvas alone shows it.
  update();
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
