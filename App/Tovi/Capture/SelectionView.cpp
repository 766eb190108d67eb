/*
 * Paints the selection overlay and turns Qt's pointer and key events into calls on the
 * SelectionModel, which holds the selection state. Handled pointer moves, left clicks and mapped
 * keys end in settle(), which brings the cursor, the toolbar's place and the picture into line
 * with the model. The model answers through signals: a confirmed selection builds a toolbar with
 * its own model, a cleared one takes both down, and the outcome is passed on as this view's own
 * signal.
 */
#include "Tovi/Capture/SelectionView.h"

#include "Platform/DisplayGeometry.h"
#include "Tovi/Capture/SelectionToolbar.h"
#include "Tovi/Capture/SelectionToolbarModel.h"
#include "Tovi/Common/Toast.h"
#include "Tovi/Common/ToastView.h"
#include "ToviKit/Annotation/AnnotationRenderer.h"
#include "ToviKit/Imaging/DropShadow.h"
#include "ToviKit/Imaging/FontCatalog.h"
#include "ToviKit/Imaging/ImageOps.h"

#include <QClipboard>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovi {

namespace {

QColor black(double alpha) { return QColor::fromRgbF(0, 0, 0, float(alpha)); }
QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

QFont labelFont() { return FontCatalog::monospacedSystemFont(12, FontCatalog::Weight::semibold); }

Qt::CursorShape cursorShape(SelectionModel::Cursor cursor) {
  switch (cursor) {
    case SelectionModel::Cursor::crosshair:
      return Qt::CrossCursor;
    case SelectionModel::Cursor::pointingHand:
      return Qt::PointingHandCursor;
    case SelectionModel::Cursor::openHand:
      return Qt::OpenHandCursor;
    case SelectionModel::Cursor::closedHand:
      return Qt::ClosedHandCursor;
    case SelectionModel::Cursor::resizeUpDown:
      return Qt::SizeVerCursor;
    case SelectionModel::Cursor::resizeLeftRight:
      return Qt::SizeHorCursor;
  }
  // Reached by a value that no case names, so that the function returns something on every path.
  return Qt::CrossCursor;
}

// Return and the keypad's Enter are one key to the model. A key without an entry gives nullopt,
// which keyPressEvent() takes as not its own.
std::optional<SelectionModel::Key> selectionKey(int key) {
  using K = SelectionModel::Key;
  switch (key) {
    case Qt::Key_Escape:
      return K::escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return K::enter;
    case Qt::Key_Space:
      return K::space;
    case Qt::Key_Left:
      return K::left;
    case Qt::Key_Right:
      return K::right;
    case Qt::Key_Down:
      return K::down;
    case Qt::Key_Up:
      return K::up;
    default:
      return std::nullopt;
  }
}

// The position is relative to the widget that gets the event, which is already the model's space,
// and keeps its fractions of a point.
Point position(const QSinglePointEvent* event) { return Point::fromQPointF(event->position()); }

// The loupe's magnified square: 15 x 15 pixels at 8.4 points each.
constexpr double loupeCell = SelectionModel::loupeSide / SelectionModel::loupeSamples;
// In points: the hint's usual top edge, and its gap below a toast it would overlap. A toast that
// ends at 90 makes the hint ask for a top of 98.
constexpr double hintTop = 64;
constexpr double hintBelowToast = 8;

}  // namespace

// Fields are initialised in the order of their declaration, so showFrozen_ can test frozen_, while
// the argument has been moved from by then. A null image counts as no picture, and showFrozen_ is
// then false whatever was asked.
SelectionView::SelectionView(SelectionPurpose purpose, const Display& display, std::optional<QImage> frozen,
                             bool showFrozen, std::vector<Window> windows, SelectionSettings& settings,
                             QWidget* parent)
    : QWidget(parent),
      model_(purpose, display.id, display.frame.size, display.scale, std::move(windows), settings),
      settings_(settings),
      frozen_(frozen && !frozen->isNull() ? std::move(frozen) : std::nullopt),
      showFrozen_(showFrozen && frozen_) {
  resize(display.frame.size.toQSizeF().toSize());
  // Without tracking, Qt reports moves only while a button is held, and the crosshair and loupe
  // must follow a free pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::CrossCursor);
  connect(&model_, &SelectionModel::finished, this, &SelectionView::finished);
  connect(&model_, &SelectionModel::selectionStarted, this, &SelectionView::selectionStarted);
  // This and the next connection tie the toolbar to the model's state; clearSelection() relies on
  // the second to take the toolbar down.
  connect(&model_, &SelectionModel::selectionConfirmed, this, &SelectionView::showToolbar);
  connect(&model_, &SelectionModel::selectionCleared, this, &SelectionView::removeToolbar);
}

void SelectionView::setMode(SelectionModel::Mode mode) {
  model_.setMode(mode);
  update();
}

void SelectionView::setMouse(Point p) {
  model_.setMouse(p);
  update();
}

void SelectionView::setSelection(std::optional<Rect> r) {
  model_.setSelection(r);
  // An open toolbar has to move along with the selection; without a toolbar or a selection this
  // does nothing.
  positionToolbar();
  update();
}

void SelectionView::setConfirmed(bool c) {
  model_.setConfirmed(c);
  update();
}

void SelectionView::clearSelection() {
  model_.clearSelection();
  update();
}

void SelectionView::perform(const SelectionAction& action) { model_.perform(action); }

// Goes straight to the signal and past the model, whose selection stays as it was.
void SelectionView::finish(const SelectionOutcome& outcome) { emit finished(outcome); }

// Every toolbar starts without a delay, and so does the view: Return must never start a
// countdown that no toolbar on display announces.
void SelectionView::showToolbar() {
  // A repeated confirmation must not leave two toolbars, so the earlier one goes first.
  removeToolbar();
  toolbarModel_ = new SelectionToolbarModel(model_.purpose(), this, this);
  toolbar_ = new SelectionToolbar(*toolbarModel_, settings_, this);
  toolbar_->resize(toolbar_->sizeHint());
  toolbar_->show();
  // The timer's title sets the toolbar's width.
  connect(toolbarModel_, &SelectionToolbarModel::timerChanged, this, &SelectionView::positionToolbar);
  // Return uses the delay this toolbar shows, whatever was written to the view behind it.
  model_.setToolbarTimer(toolbarModel_->timer());
  // A chosen delay reaches the model twice: here as the toolbar's timer, and through
  // setTimerSeconds(), which the toolbar's model calls on the view after this signal.
  connect(toolbarModel_, &SelectionToolbarModel::timerChanged, this,
          [this](int seconds) { model_.setToolbarTimer(seconds); });
  positionToolbar();
}

void SelectionView::removeToolbar() {
  // Later: the toolbar may be handling the click that got here.
  if (toolbar_) {
    // The deletion waits for the event loop, so without hiding it the toolbar would stay visible
    // until then. Clearing the pointer makes positionToolbar() and sizeLabelFrame() treat it as
    // gone at once.
    toolbar_->hide();
    toolbar_->deleteLater();
    toolbar_ = nullptr;
  }
  if (toolbarModel_) {
    // A toolbar on its way out no longer speaks for the view.
    disconnect(toolbarModel_, nullptr, this, nullptr);
    // Deferred as well, since the call that led here may have come through this object's
    // perform().
    toolbarModel_->deleteLater();
    toolbarModel_ = nullptr;
  }
  // Done even when there was no toolbar. No value means that none is shown, which is not the same
  // as a shown toolbar with a delay of 0.
  model_.setToolbarTimer(std::nullopt);
  model_.setTimerSeconds(0);
}

void SelectionView::positionToolbar() {
  if (!toolbar_ || !model_.selection()) return;
  // The size hint is asked for at each call, because a title of "5 s" instead of "Timer" changes
  // the width. The model chooses the place, and toRect() then rounds it to the whole numbers a
  // widget's geometry needs.
  const Rect frame = model_.toolbarFrame(Size::fromQSizeF(QSizeF(toolbar_->sizeHint())));
  toolbar_->setGeometry(frame.toQRectF().toRect());
}

void SelectionView::settle() {
  setCursor(cursorShape(model_.cursor()));
  positionToolbar();
  update();
}

void SelectionView::mouseMoveEvent(QMouseEvent* event) {
  // A move event has no button of its own, so a drag is told by the buttons held during it.
  if (event->buttons() & Qt::LeftButton) {
    model_.mouseDragged(position(event), event->modifiers() & Qt::ShiftModifier);
  } else {
    model_.mouseMoved(position(event));
  }
  settle();
}

void SelectionView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  model_.mouseDown(position(event), 1);
  settle();
}

// Qt delivers the second press of a double click here and not to mousePressEvent(). The model
// therefore sees mouseDown with 1, mouseUp, mouseDown with 2, mouseUp.
void SelectionView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  model_.mouseDown(position(event), 2);
  settle();
}

void SelectionView::mouseReleaseEvent(QMouseEvent* event) {
  // Here button() is the one let go, so releasing the right button during a left drag does not end
  // the drag.
  if (event->button() != Qt::LeftButton) return;
  model_.mouseUp(position(event));
  settle();
}

void SelectionView::makeKey() {
  if (!window()->isVisible()) return;
  window()->activateWindow();
  setFocus();
  // Moves a keyboard grab held by another widget of this application but does not start one: with
  // no holder, the focus set above has to do.
  if (QWidget* holder = keyboardGrabber(); holder && holder != this) grabKeyboard();
}

// The keys follow the pointer from display to display.
void SelectionView::enterEvent(QEnterEvent* event) {
  makeKey();
  // The pointer is already inside before any move is reported, so the entry point is fed in as a
  // move; otherwise the crosshair and loupe would be drawn at the last known spot.
  model_.mouseMoved(position(event));
  settle();
}

// hintFrame() depends on the screen the pointer is on, so the view it leaves needs a redraw for
// its hint to go away.
void SelectionView::leaveEvent(QEvent*) { update(); }

void SelectionView::keyPressEvent(QKeyEvent* event) {
  // Tested without regard to modifiers, so Ctrl+C copies the colour too. The key counts as handled
  // even when there is no picture to read from.
  if (event->key() == Qt::Key_C) {
    copyColour();
    return;
  }
  const std::optional<SelectionModel::Key> key = selectionKey(event->key());
  if (!key) {
    // The base class ignores the event, which lets Qt offer it to the parent widget.
    QWidget::keyPressEvent(event);
    return;
  }
  model_.keyPressed(*key, event->modifiers() & Qt::ShiftModifier);
  settle();
}

void SelectionView::copyColour() {
  if (!frozen_) return;
  // This is a position in the picture's pixels, not in points, so it can index frozen_ directly.
  // The average over a 1 x 1 rectangle is that pixel's own colour.
  const Point px = model_.pixelUnderMouse();
  const std::optional<RGBA> colour = ImageOps::averageColor(*frozen_, Rect(px.x, px.y, 1, 1));
  if (!colour) return;
  const QString hex = colour->hexString();
  QGuiApplication::clipboard()->setText(hex);
  // Must come before the toast is looked up: a directly connected listener may show the toast
  // during this call, and its end has to trigger the redraw that moves the hint back up.
  emit colourCopied(hex);
  // The hint line makes way for the toast that says so while it shows.
  if (const ToastView* toast = Toast::panel())
    connect(toast, &QObject::destroyed, this, qOverload<>(&QWidget::update));
  update();
}

QString SelectionView::hint(SelectionPurpose purpose) {
  switch (purpose) {
    case SelectionPurpose::screenshot:
      return tr("Drag to capture an area \u00B7 Click a window \u00B7 Space: windows \u00B7 Esc: cancel");
    case SelectionPurpose::text:
      return tr("Drag over the text to copy it \u00B7 Esc: cancel");
    case SelectionPurpose::allInOne:
      return tr("Drag to choose an area \u00B7 Space: windows \u00B7 Return: full screen \u00B7 Esc: cancel");
    case SelectionPurpose::record:
      return tr(
          "Drag to record an area \u00B7 Space: a window \u00B7 Return: full screen \u00B7 Esc: cancel");
    case SelectionPurpose::scroll:
      return tr("Drag over the content you will scroll \u00B7 Esc: cancel");
  }
  return {};
}

// Paints from back to front: picture, dimming, frame with handles and size label or else the
// crosshair, then the loupe and last the hint. A layer moved earlier would be covered by those
// that follow it.
void SelectionView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (showFrozen_) drawFrozen(painter);

  const std::optional<Rect> hole = model_.hole();
  QPainterPath dimming;
  // With this rule a point inside both rectangles is crossed twice and stays unfilled, so the hole
  // is left clear and the rest gets one even coat.
  dimming.setFillRule(Qt::OddEvenFill);
  dimming.addRect(model_.bounds().toQRectF());
  if (hole) dimming.addRect(hole->toQRectF());
  painter.fillPath(dimming, black(showFrozen_ ? 0.35 : 0.25));

  if (hole) {
    // The tint marks a window that is only proposed; once there is a selection its content shows
    // untinted.
    if (model_.mode() == SelectionModel::Mode::window && !model_.selection()) {
      QColor accent = palette().color(QPalette::Highlight);
      accent.setAlphaF(0.18f);
      painter.fillRect(hole->toQRectF(), accent);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(black(0.45), 3));
    // Negative insets grow the rectangle. This 3 point line, centred 1 point outside the hole,
    // reaches from 0.5 inside to 2.5 outside. The white line drawn next covers 0 to 1 outside,
    // which leaves a dark rim on both of its sides, visible on light and dark content alike.
    painter.drawRect(hole->insetBy(-1, -1).toQRectF());
    painter.setPen(QPen(white(0.95), 1));
    painter.drawRect(hole->insetBy(-0.5, -0.5).toQRectF());
    if (model_.confirmed()) {
      painter.setPen(QPen(black(0.5), 1));
      painter.setBrush(Qt::white);
      for (const Rect& handle : SelectionModel::handleRects(*hole)) painter.drawEllipse(handle.toQRectF());
    }
    if (const std::optional<Rect> box = sizeLabelFrame()) drawLabel(painter, model_.sizeText(*hole), *box);
  } else if (model_.mode() == SelectionModel::Mode::area && !model_.dragOrigin()) {
    // Right after a press there can be a drag origin and no hole yet; then neither the frame nor
    // the crosshair is drawn.
    drawCrosshair(painter);
  }
  if (model_.showsLoupe() && frozen_) drawLoupe(painter);
  if (const std::optional<Rect> box = hintFrame()) drawLabel(painter, hint(model_.purpose()), *box);
}

// The picture upright over the whole display, smoothly scaled from pixels to points.
void SelectionView::drawFrozen(QPainter& painter) const {
  // Saving and restoring keeps the smooth scaling from applying to whatever is painted later.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  AnnotationRenderer::drawImage(*frozen_, model_.bounds(), painter);
  painter.restore();
}

// The extra 14 and 6 are twice the padding of 7 at the sides and 3 above and below that
// drawLabel() uses to place the text, so they must change together. A text 100 wide and 16 high
// gets a box of 114 x 22.
Size SelectionView::labelSize(const QString& text) {
  const QFontMetricsF metrics(labelFont());
  return {metrics.horizontalAdvance(text) + 14, metrics.height() + 6};
}

void SelectionView::drawLabel(QPainter& painter, const QString& text, const Rect& box) {
  const QFont font = labelFont();
  QPainterPath rounded;
  rounded.addRoundedRect(box.toQRectF(), 6, 6);
  painter.fillPath(rounded, black(0.72));
  painter.setFont(font);
  painter.setPen(Qt::white);
  // Drawing at a point places the baseline there, not the top of the text, so the ascent is added:
  // a box top of 64 and an ascent of 12 give a baseline at 79.
  painter.drawText(QPointF(box.minX() + 7, box.minY() + 3 + QFontMetricsF(font).ascent()), text);
}

std::optional<Rect> SelectionView::sizeLabelFrame() const {
  const std::optional<Rect> hole = model_.hole();
  if (!hole) return std::nullopt;
  std::optional<Rect> toolbar;
  // The toolbar's geometry is in its parent's space, the same as the hole's, so the model can
  // compare the two when it places the label.
  if (toolbar_) toolbar = Rect::fromQRectF(QRectF(toolbar_->geometry()));
  return model_.sizeLabelFrame(*hole, labelSize(model_.sizeText(*hole)), toolbar);
}

std::optional<Rect> SelectionView::hintFrame() const {
  if (!model_.showsHint()) return std::nullopt;
  // The screen under the pointer decides, not the keyboard focus, and it is asked for at each
  // call. With an overlay on each of several displays, the hint shows on one at a time.
  if (DisplayGeometry::displayID(DisplayGeometry::screenUnderMouse()) != model_.displayID())
    return std::nullopt;
  const QString text = hint(model_.purpose());
  const double w =
      QFontMetricsF(FontCatalog::systemFont(13, FontCatalog::Weight::medium)).horizontalAdvance(text);
  const Size size = labelSize(text);
  const Rect box = model_.labelBox({model_.bounds().midX() - (w + 14) / 2, hintTop}, size);
  // A toast shows at the top of the screen too ("Colour copied"): the hint goes below it.
  if (const std::optional<Rect> toast = toastFrame(); toast && box.intersects(*toast))
    return model_.labelBox({box.minX(), toast->maxY() + hintBelowToast}, size);
  return box;
}

std::optional<Rect> SelectionView::toastFrame() const {
  const ToastView* toast = Toast::panel();
  if (!toast) return std::nullopt;
  const QRect frame = toast->frameGeometry();
  // Only the corner is mapped from global to local coordinates; the size carries over because the
  // mapping is a mere shift.
  return Rect::fromQRectF(QRectF(QPointF(mapFromGlobal(frame.topLeft())), QSizeF(frame.size())));
}

void SelectionView::drawCrosshair(QPainter& painter) const {
  const Rect bounds = model_.bounds();
  // Rounding and adding a half centres the 1 point line on a whole column: 100.3 becomes 100.5 and
  // the line fills 100 to 101, instead of blurring across two columns.
  const double x = std::round(model_.mouse().x) + 0.5;
  const double y = std::round(model_.mouse().y) + 0.5;
  QPainterPath lines;
  lines.moveTo(0, y);
  lines.lineTo(bounds.maxX(), y);
  lines.moveTo(x, 0);
  lines.lineTo(x, bounds.maxY());
  // The lines' soft dark edge, cheap enough for every pointer move: a wider faint stroke
  // under each line stands in for a blurred shadow.
  painter.strokePath(lines, QPen(black(0.3), 3));
  painter.strokePath(lines, QPen(white(0.55), 1));
}

void SelectionView::drawLoupe(QPainter& painter) const {
  const Rect circle = model_.loupeCircle();
  const Point px = model_.pixelUnderMouse();
  // Puts the pointer's pixel in the middle of the 15: for px.x = 100 the sample runs from 93 up to
  // 108, and 100 is cell 7. The marker square below uses the same 7, so a change of loupeSamples
  // must change both.
  const Rect sample(px.x - 7, px.y - 7, SelectionModel::loupeSamples, SelectionModel::loupeSamples);
  QPainterPath disc;
  disc.addEllipse(circle.toQRectF());

  const DropShadow shadow{RGBA(0, 0, 0, 0.5), 10, {0, 3}};
  // Painted before the clip is set, which would cut away everything outside the disc and so the
  // shadow with it.
  shadow.paint(painter, circle.toQRectF(),
               [&disc](QPainter& p) { p.fillPath(disc, QColor::fromRgbF(0.1f, 0.1f, 0.1f)); });

  painter.save();
  painter.setClipPath(disc);
  if (const std::optional<QImage> pixels = ImageOps::crop(*frozen_, sample)) {
    // Near the picture's edge only part of the sample exists, and it must land in its own cells.
    // With px.x = 2 the sample starts at -5 and the taken part at 0, so drawing starts 5 cells in,
    // at 42 points, and the pointer's pixel stays in the middle.
    const Rect taken = sample.intersected(Rect(0, 0, frozen_->width(), frozen_->height()));
    const QRectF target(circle.minX() + loupeCell * (taken.minX() - sample.minX()),
                        circle.minY() + loupeCell * (taken.minY() - sample.minY()),
                        pixels->width() * loupeCell, pixels->height() * loupeCell);
    // Smooth scaling would blend neighbouring pixels; without it each one stays a sharp square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, *pixels);
  }
  painter.setPen(QPen(black(0.12), 0.5));
  // Draws the 14 inner lines between 15 cells; the outer edges need none.
  for (int i = 1; i < SelectionModel::loupeSamples; ++i) {
    painter.drawLine(QPointF(circle.minX() + i * loupeCell, circle.minY()),
                     QPointF(circle.minX() + i * loupeCell, circle.maxY()));
    painter.drawLine(QPointF(circle.minX(), circle.minY() + i * loupeCell),
                     QPointF(circle.maxX(), circle.minY() + i * loupeCell));
  }
  painter.setPen(QPen(Qt::white, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(
      QRectF(circle.minX() + 7 * loupeCell, circle.minY() + 7 * loupeCell, loupeCell, loupeCell));
  // Ends the clip, without which the label below the disc would not show.
  painter.restore();

  painter.setPen(QPen(white(0.9), 2));
  painter.setBrush(Qt::NoBrush);
  // Inset by half the 2 point pen, so that the ring's outer edge falls on the circle's own.
  painter.drawEllipse(circle.insetBy(1, 1).toQRectF());

  const Point m = model_.mouse();
  // Coordinates are in points and cut, not rounded: 12.9 shows as 12. The colour comes from the
  // picture's pixel, and is left out when none can be read.
  QString text = QStringLiteral("%1, %2").arg(int(m.x)).arg(int(m.y));
  if (const std::optional<RGBA> colour = ImageOps::averageColor(*frozen_, Rect(px.x, px.y, 1, 1)))
    text += QStringLiteral("  \u00B7  ") + colour->hexString();
  drawLabel(painter, text, model_.labelBox({circle.minX(), circle.maxY() + 6}, labelSize(text)));
}

}  // namespace tovi
