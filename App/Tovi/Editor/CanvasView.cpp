/*
 * Paints the edited picture with its crop or selection overlay, and turns Qt's mouse, key and
 * pinch events into calls on the canvas model. The model answers through signals that repaint the
 * widget or open and close the inline text editor. Three coordinate spaces meet here: image
 * pixels, view points (pixels divided by the pixel scale) and widget coordinates (view points
 * times the zoom). Painting goes from pixels outward and events come back the other way, so both
 * rest on the same layout and content rectangle. A change of zoom or layout has to pass through
 * updateFrame(), which resizes the widget and the open editor together.
 */
#include "Tovi/Editor/CanvasView.h"

#include "Platform/CapsLock.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Editor/CanvasScrollView.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/InlineTextEditor.h"
#include "ToviKit/Imaging/FontCatalog.h"
#include "ToviKit/Imaging/TextLayout.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QThread>

#include <cmath>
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

// An event's time in seconds, as the smart pen's filter takes it.
double seconds(const QInputEvent& event) { return double(event.timestamp()) / 1000; }

}  // namespace

// The Caps Lock query is stored as a callable and run at every key press, so the state is current
// then, not the one at construction.
CanvasView::CanvasView(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model), canvasModel_(model), capsLockOn_(CapsLock::isOn) {
  assertGuiThread();
  // The canvas takes the editor's keys.
  setFocusPolicy(Qt::StrongFocus);
  connect(&canvasModel_, &CanvasModel::repaint, this, qOverload<>(&QWidget::update));
  connect(&canvasModel_, &CanvasModel::editingBegan, this, &CanvasView::openEditor);
  connect(&canvasModel_, &CanvasModel::editingEnded, this, &CanvasView::closeEditor);
  updateFrame();
}

double CanvasView::pixelScale() const { return model_.item()->pixelScale; }

// Null while the crop tool is active, even if the document has a background, so cropping happens
// on the bare image.
const BackgroundStyle* CanvasView::shownBackground() const {
  const std::optional<BackgroundStyle>& background = model_.document().background;
  return model_.tool() != EditorTool::crop && background ? &*background : nullptr;
}

Rect CanvasView::imageRect() const {
  const QImage& original = model_.item()->original;
  return Rect(0, 0, original.width(), original.height());
}

// The crop tool shows the whole image, so a new draft can reach beyond the crop already applied.
Rect CanvasView::contentPixelRect() const {
  if (model_.tool() == EditorTool::crop) return imageRect();
  return model_.document().crop.value_or(imageRect());
}

// The canvas size and the content's place in it, in pixels. Without a background the content
// starts at (0, 0) and fills the canvas.
BackgroundStyle::Layout CanvasView::layout() const {
  const Rect shown = contentPixelRect();
  const Size size{shown.width(), shown.height()};
  if (const BackgroundStyle* background = shownBackground()) return background->layout(size);
  return {size, Rect({0, 0}, size)};
}

// Scales to pixels, takes off the content's offset in the canvas and adds the shown rectangle's
// origin. With pixel scale 2, no background and a crop starting at (100, 40), view point (10, 10)
// becomes image point (120, 60).
Point CanvasView::imagePoint(Point viewPoint) const {
  const Rect r = contentPixelRect();
  const Rect c = layout().content;
  const double s = pixelScale();
  return {viewPoint.x * s - c.minX() + r.minX(), viewPoint.y * s - c.minY() + r.minY()};
}

// The exact inverse of imagePoint(); a change to one needs the matching change in the other, or
// marks land away from the pointer.
Point CanvasView::viewPoint(Point imagePoint) const {
  const Rect r = contentPixelRect();
  const Rect c = layout().content;
  const double s = pixelScale();
  return {(imagePoint.x - r.minX() + c.minX()) / s, (imagePoint.y - r.minY() + c.minY()) / s};
}

// Takes the zoom out of a widget position, which must happen before imagePoint() is applied.
Point CanvasView::eventPoint(QPointF position) const {
  const double z = zoom();
  return {position.x() / z, position.y() / z};
}

// Only the corner needs the offsets; width and height are merely scaled.
Rect CanvasView::viewRect(const Rect& imageRect) const {
  const double s = pixelScale();
  return Rect(viewPoint({imageRect.minX(), imageRect.minY()}),
              Size{imageRect.width() / s, imageRect.height() / s});
}

// Searches all ancestors, because a scroll area puts its widget inside a viewport and is not its
// direct parent.
CanvasScrollView* CanvasView::scrollView() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* scroll = qobject_cast<CanvasScrollView*>(w)) return scroll;
  }
  return nullptr;
}

// A canvas outside a scroll view is shown at 1.
double CanvasView::zoom() const {
  const CanvasScrollView* scroll = scrollView();
  return scroll ? scroll->magnification() : 1;
}

void CanvasView::updateFrame() {
  assertGuiThread();
  const Size canvas = layout().canvas;
  const double s = pixelScale();
  // The frame stays unzoomed, for the overlays; only the widget's size takes the zoom. A canvas
  // 2000 pixels wide at pixel scale 2 and zoom 1.5 gives a frame 1000 wide and a widget 1500 wide.
  frame_ = {canvas.width / s, canvas.height / s};
  const double z = zoom();
  resize(qRound(frame_.width * z), qRound(frame_.height * z));
  // The open editor follows the zoom.
  restyleEditor();
  // A resize to the same size repaints nothing, yet the content may have changed.
  update();
}

// The text is filled in before textChanged is connected, so the initial text is not reported back
// as typing. The callback only asks the model to end the editing; the widget is removed when the
// model's signal reaches closeEditor().
void CanvasView::openEditor(const Annotation& annotation) {
  textEditor_ = new InlineTextEditor([this] { canvasModel_.endEditing(); }, this);
  textEditor_->setPlainText(annotation.text);
  connect(textEditor_, &QTextEdit::textChanged, this, &CanvasView::editorTextChanged);
  restyleEditor();
  // Undo in the editor undoes typing only, never the styling it opened with.
  textEditor_->document()->clearUndoRedoStacks();
  textEditor_->show();
  textEditor_->setFocus(Qt::OtherFocusReason);
  textEditor_->selectAll();
}

void CanvasView::closeEditor() {
  // Escape in the editor ends it from its own key handler, so it goes once that returns.
  InlineTextEditor* editor = std::exchange(textEditor_, nullptr);
  // The member is already null here, so a nested call stops at this check, and restyling or
  // resizing leaves the closing editor alone.
  if (!editor) return;
  editor->disconnect(this);
  editor->hide();
  editor->deleteLater();
  setFocus(Qt::OtherFocusReason);
}

// Formatting applied by restyleEditor() also emits textChanged, so this can run with the text
// unchanged.
void CanvasView::editorTextChanged() {
  canvasModel_.setEditedText(textEditor_->toPlainText());
  resizeEditor();
}

// Does nothing without an open editor or once its mark is gone, which lets updateFrame() call it
// unconditionally.
void CanvasView::restyleEditor() {
  const std::optional<Annotation> mark = canvasModel_.editedMark();
  if (!mark || !textEditor_) return;
  const TextStyle style = mark->style();
  const bool solid = style.background == TextStyle::Background::solid;
  const bool darkText = mark->color.prefersDarkText();
  // On a solid background the mark's colour lies behind the text, so the text turns black or
  // white; otherwise the text itself has the mark's colour.
  const QColor ink = (solid ? (darkText ? RGBA::Black() : RGBA::White()) : mark->color).qColor();

  // The canvas paints zoomed and the editor is not painted by it, so its font is zoomed too.
  QTextCharFormat format;
  // A font size of 48 image pixels at pixel scale 2 and zoom 1.5 becomes 36 here.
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
    // The edit block joins the three format changes into a single undo step.
    QTextCursor all(textEditor_->document());
    all.select(QTextCursor::Document);
    all.beginEditBlock();
    all.setCharFormat(format);
    // An empty line types in its block's format.
    all.setBlockCharFormat(format);
    all.setBlockFormat(block);
    all.endEditBlock();
    // Text typed next takes this format, and the comparison above reads it on the next call.
    textEditor_->setCurrentCharFormat(format);
  }

  // For the translucent style the mark's colour is the text, so the choice is reversed: a colour
  // light enough to want dark text on it gets a dark backdrop, and other colours get a light one.
  QColor backdrop = Qt::transparent;
  if (solid)
    backdrop = mark->color.qColor();
  else if (style.background == TextStyle::Background::translucent)
    backdrop = darkText ? gray(0, 0.62) : gray(1, 0.78);
  // The palette lies outside the document's undo history, so it can be set on every call.
  QPalette palette = textEditor_->palette();
  palette.setColor(QPalette::Base, backdrop);
  // The cursor is drawn in the text colour.
  palette.setColor(QPalette::Text, ink);
  textEditor_->setPalette(palette);

  resizeEditor();
}

// Measures the text in the widget, since typed text is not in the mark until editing ends.
void CanvasView::resizeEditor() {
  const std::optional<Annotation> mark = canvasModel_.editedMark();
  if (!mark || !textEditor_) return;
  const QString text = textEditor_->toPlainText();
  // A space stands in for empty text, so the editor keeps the height of a line.
  const Size size = TextLayout::size(text.isEmpty() ? QStringLiteral(" ") : text, mark->fontSize, mark->style());
  const double s = pixelScale();
  const Point origin = viewPoint(mark->start);
  const double z = zoom();
  // The 12 and 2 are spare room in view points, and grow with the zoom. Text of 200 by 40 pixels
  // at pixel scale 2 and zoom 1.5 gives an editor of 168 by 33.
  textEditor_->setGeometry(QRectF(origin.x * z, origin.y * z, (size.width / s + 12) * z, (size.height / s + 2) * z)
                               .toRect());
}

void CanvasView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, zoom());
}

// The zoom enters only as the painter's scale, so draw() and the overlays work in plain view
// points.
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
  // Undoes the pixel scale for the picture: one painter unit is one canvas pixel until the restore
  // below.
  painter.scale(1 / s, 1 / s);
  QPainterPath shown;
  if (const BackgroundStyle* background = shownBackground()) {
    background->drawBackdrop(painter, frame.canvas, frame.content, s);
    shown = background->contentPath(frame.content, s);
  } else {
    shown.addRect(frame.content.toQRectF());
  }
  shown.setFillRule(Qt::WindingFill);
  // Keeps marks that reach past the content from painting over the backdrop.
  painter.setClipPath(shown, Qt::IntersectClip);
  // Moves the shown rectangle's corner onto the content's corner, so the renderer can draw in
  // image pixels whatever the crop.
  painter.translate(frame.content.minX() - r.minX(), frame.content.minY() - r.minY());
  // The id passed is that of the mark being edited, whose text the inline editor shows in its
  // place.
  model_.renderer().draw(model_.document(), painter, canvasModel_.editingID());
  painter.restore();

  // The overlays, in view points.
  const std::optional<Rect>& draft = model_.cropDraft();
  // The crop draft takes precedence over the selection, and a mark in the inline editor gets no
  // outline or handles.
  if (model_.tool() == EditorTool::crop && draft) {
    drawCrop(painter, *draft);
  } else if (const std::optional<Annotation> selected = model_.selected();
             selected && selected->id != canvasModel_.editingID()) {
    drawSelection(painter, *selected);
  }
}

void CanvasView::drawCrop(QPainter& painter, const Rect& draft) {
  const Rect r = viewRect(draft);

  QPainterPath dimming;
  // Points inside the draft lie in both rectangles, an even count, so the dimming leaves the draft
  // clear.
  dimming.setFillRule(Qt::OddEvenFill);
  dimming.addRect(QRectF(0, 0, frame_.width, frame_.height));
  dimming.addRect(r.toQRectF());
  painter.fillPath(dimming, gray(0, 0.5));

  QPainterPath border;
  // Growing the path by half the pen's width puts the whole line outside the draft, with its inner
  // edge on the draft's boundary.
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

  // These corners come from the converted rectangle and are already view points.
  for (const Point corner : CanvasModel::cropCorners(r)) drawHandle(painter, corner);

  // The label takes the draft in image pixels, not the converted rectangle, so it tells the size
  // of the resulting picture.
  const QString label = sizeLabel(draft);
  const QFont font = FontCatalog::monospacedSystemFont(11, FontCatalog::Weight::semibold);
  const QFontMetricsF metrics(font);
  const QRectF box(r.minX() + 6, r.minY() + 6, metrics.horizontalAdvance(label), metrics.height());
  painter.fillRect(box, gray(0, 0.6));
  painter.setFont(font);
  painter.setPen(Qt::white);
  // Text is placed by its baseline, hence the ascent added to the top of the box.
  painter.drawText(QPointF(box.left(), box.top() + metrics.ascent()), label);
}

void CanvasView::drawSelection(QPainter& painter, const Annotation& annotation) {
  QPen dashed = strokePen(accent(), 1);
  // Dash lengths count in pen widths; at width 1 they are 4 and 3 view points.
  dashed.setDashPattern({4, 3});
  QPainterPath outline;
  outline.addRect(viewRect(annotation.bounds()).insetBy(-3, -3).toQRectF());
  painter.strokePath(outline, dashed);
  // Unlike the crop corners, handles come in image pixels and have to be converted.
  for (const Point handle : CanvasModel::handles(annotation)) drawHandle(painter, viewPoint(handle));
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
  press(*event, 1);
}

// Qt sends this event in place of the second press, so it has to start a gesture just as a press
// does.
void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  press(*event, 2);
}

void CanvasView::press(const QMouseEvent& event, int clickCount) {
  // Keys reach the canvas once the user works on it.
  setFocus(Qt::MouseFocusReason);
  // Comes after the focus change because a press can open the inline editor, which takes the focus
  // for itself; the other order would take it away again.
  canvasModel_.mouseDown({.at = eventImagePoint(event.position()),
                          .clickCount = clickCount,
                          .alt = event.modifiers().testFlag(Qt::AltModifier),
                          .time = seconds(event),
                          .zoom = zoom()});
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
  canvasModel_.mouseDragged({.at = eventImagePoint(event->position()),
                             .shift = event->modifiers().testFlag(Qt::ShiftModifier),
                             .time = seconds(*event)});
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  canvasModel_.mouseUp();
}

void CanvasView::keyPressEvent(QKeyEvent* event) {
  assertGuiThread();
  // A key the model declines goes to the base class, which lets it travel on to the parent widget.
  if (!canvasModel_.keyDown({event->key(), event->modifiers(), event->text(), capsLockOn_()}))
    QWidget::keyPressEvent(event);
}

// QWidget has no separate handler for native gestures, so the pinch is picked out here; other
// events keep their usual route.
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

// The event's value is a relative change: 0.1 at magnification 2 asks for 2.2. Its position is in
// the canvas's widget coordinates, as the anchor requires. Without a scroll view there is no zoom
// to change.
void CanvasView::pinch(const QNativeGestureEvent& event) {
  if (CanvasScrollView* scroll = scrollView())
    scroll->setMagnification(scroll->magnification() * (1 + event.value()), event.position());
}

QColor CanvasView::accent() const { return palette().color(QPalette::Active, QPalette::Highlight); }

// A draft of 1279.8 by 720 pixels reads "1279 × 720".
QString CanvasView::sizeLabel(const Rect& draft) {
  // Formatted from the dropped fraction as it stands, so no size overflows a conversion.
  return QString::number(std::trunc(draft.width()), 'f', 0) + QStringLiteral(" \u00D7 ") +
         QString::number(std::trunc(draft.height()), 'f', 0);
}

}  // namespace tovi
