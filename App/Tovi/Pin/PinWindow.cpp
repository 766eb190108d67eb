/*
 * Shows one capture in a frameless window that stays on top, and lets menu, keys, wheel and
 * gestures lead to the same few methods. The window's own size changes go through setFrame(),
 * which keeps the exact rectangle in frame_ beside the rounded geometry. resizeEvent() compares
 * the two to tell those changes from resizes made outside, and corrects the latter to the
 * picture's aspect. Closing tells the owner through onClose before the window is deleted.
 */
#include "Tovi/Pin/PinWindow.h"

#include "Platform/FloatingPanels.h"
#include "Platform/X11.h"
#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Notifier.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tovi {

namespace {

// Points from an edge within which a press resizes rather than moves.
constexpr int resizeMargin = 6;

// The text a key gives with Ctrl ignored, Shift still applied: Ctrl+Shift+S is "S".
QString charactersIgnoringCommand(const QKeyEvent& event) {
  // Works from the key code because the event's own text is a control character when Ctrl is held
  // with a letter.
  const int key = event.key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    const QChar letter(u'a' + (key - Qt::Key_A));
    return event.modifiers() & Qt::ShiftModifier ? letter.toUpper() : letter;
  }
  // The codes of printable ASCII keys equal their characters. Other keys give an empty string,
  // which matches no shortcut in act().
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return QChar(key);
  return {};
}

// The window edges near `p` in a window of `size`; none in the middle.
Qt::Edges edgesAt(QPoint p, QSize size) {
  // Two edges together mean a corner: in a window of 200 by 100, the point (3, 97) is left of 6
  // and not above 94, so it gives left and bottom.
  Qt::Edges edges;
  if (p.x() < resizeMargin) edges |= Qt::LeftEdge;
  if (p.x() >= size.width() - resizeMargin) edges |= Qt::RightEdge;
  if (p.y() < resizeMargin) edges |= Qt::TopEdge;
  if (p.y() >= size.height() - resizeMargin) edges |= Qt::BottomEdge;
  return edges;
}

}  // namespace

PinWindow::PinWindow(Item item, const QImage& picture, const Rect& frame, CaptureActions& actions,
                     Notifier& notifier)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      item_(std::move(item)),
      actions_(actions),
      notifier_(notifier),
      picture_(picture),
      aspect_(double(picture.width()) / std::max(picture.height(), 1)) {
  // Deletion is put off to the event loop, so a method that calls close() can still return
  // normally.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Pinned Capture"));
  FloatingPanels::joinAllWorkspaces(this);
  buildMenu();
  setFrame(frame);
}

Size PinWindow::pointSize(QSize pixels, double pixelScale) {
  // For example, 2880 by 1800 pixels at a pixelScale of 2 are 1440 by 900 points.
  return {pixels.width() / pixelScale, pixels.height() / pixelScale};
}

// Keeps the centre in place. Both lower limits derive from minimumWidth, so the smallest window
// still has the picture's aspect: at aspect 2 the height stops at half of minimumWidth.
Rect PinWindow::resized(const Rect& frame, Size size, double aspect) {
  const double width = std::max(size.width, minimumWidth);
  const double height = std::max(size.height, minimumWidth / aspect);
  const Point centre = frame.center();
  return {centre.x - width / 2, centre.y - height / 2, width, height};
}

void PinWindow::setLocked(bool locked) {
  locked_ = locked;
  // The flag gives the X window an empty input shape; set on the window alone, so the
  // pin stays mapped where it is.
  overrideWindowFlags(windowFlags().setFlag(Qt::WindowTransparentForInput, locked));
  // Before the native window exists there is no handle; the flag recorded in the widget above then
  // applies when it is created.
  if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowTransparentForInput, locked);
  update();
}

void PinWindow::copyImage() {
  if (!actions_.copy(*item_)) {
    CaptureClipboard::toastNotCopied(notifier_);
    return;
  }
  notifier_.toast(tr("Copied to the clipboard"), std::nullopt, QStringLiteral("doc.on.clipboard.fill"), 1.8);
}

void PinWindow::saveImage() {
  const auto saved = actions_.save(item_, true);
  if (!saved) notifier_.report(CaptureError::failed(saved.error().errorDescription()));
}

void PinWindow::editImage() {
  actions_.openEditor(item_);
  close();
}

void PinWindow::setOpacityPercent(int percent) { setWindowOpacity(percent / 100.0); }

// Once locked, the pin gets no clicks and its own menu cannot be opened by one, so the toast says
// where to unlock it.
void PinWindow::lock() {
  setLocked(true);
  notifier_.toast(tr("Pinned image locked"), tr("Unlock it from the tray menu: Pinned Images › Unlock All"),
                  QStringLiteral("lock.fill"), 3);
}

void PinWindow::actualSize() {
  // The size is taken from renderedPicture() at this moment, not from picture_; aspect_ only sets
  // the lower limit for the height.
  setFrame(resized(frame(), pointSize(item_->renderedPicture().size(), item_->pixelScale), aspect_));
}

void PinWindow::scale(double factor) {
  // Starting from the unrounded frame() keeps rounding errors from adding up over many zoom steps.
  // The height follows from aspect_, not from the current height.
  const double width = factor * frame().width();
  setFrame(resized(frame(), {width, width / aspect_}, aspect_));
}

Rect PinWindow::frame() const {
  // While the geometry still equals the rounded frame_, the exact values count: a width of 100.4
  // is shown as 100, but zooming goes on from 100.4. After a move or resize from elsewhere, the
  // real geometry counts.
  return geometry() == rounded(frame_) ? frame_ : Rect::fromQRectF(QRectF(geometry()));
}

void PinWindow::setFrame(const Rect& frame) {
  // Has to come before setGeometry(), which can run resizeEvent() at once; with the old frame_
  // that would take this change for one made outside.
  frame_ = frame;
  setGeometry(rounded(frame));
}

QRect PinWindow::rounded(const Rect& frame) {
  // Width and height are rounded by themselves rather than from the edges, so a fractional
  // position never changes the size.
  return {int(std::lround(frame.minX())), int(std::lround(frame.minY())), int(std::lround(frame.width())),
          int(std::lround(frame.height()))};
}

void PinWindow::buildMenu() {
  menu_ = new QMenu(this);
  menu_->addAction(tr("Copy"), this, &PinWindow::copyImage);
  menu_->addAction(tr("Save"), this, &PinWindow::saveImage);
  menu_->addAction(tr("Edit"), this, &PinWindow::editImage);
  menu_->addSeparator();
  QMenu* opacity = menu_->addMenu(tr("Opacity"));
  opacityEntry_ = opacity->menuAction();
  for (const int percent : {100, 75, 50, 25})
    opacity->addAction(tr("%1 %").arg(percent), this, [this, percent] { setOpacityPercent(percent); })
        ->setData(percent);
  // QMenu shows no tool tips by default, and showOpacityEntry() explains the disabled entry in
  // one.
  menu_->setToolTipsVisible(true);
  // A compositing manager may start or stop while the pin is up.
  connect(menu_, &QMenu::aboutToShow, this, &PinWindow::showOpacityEntry);
  menu_->addAction(tr("Lock (Clicks Pass Through)"), this, &PinWindow::lock);
  menu_->addAction(tr("Actual Size"), this, &PinWindow::actualSize);
  menu_->addSeparator();
  menu_->addAction(tr("Close"), this, &PinWindow::close);
}

void PinWindow::showOpacityEntry() {
  // Off X11 the display server composites windows itself.
  xcb_connection_t* const x11 = X11::applicationConnection();
  // Without an X11 connection the test ends at the first half, so compositorRunning() is not
  // called with null.
  const bool composited = !x11 || X11::compositorRunning(x11);
  opacityEntry_->setEnabled(composited);
  opacityEntry_->setText(composited ? tr("Opacity") : tr("Opacity (needs a compositing manager)"));
  opacityEntry_->setToolTip(
      composited ? QString() : tr("Without a compositing manager, X draws every window fully opaque."));
}

// Compares the changes relative to the old sides by cross-multiplying. From 400 by 200 to 420 by
// 240, 20 * 200 = 4000 is less than 40 * 400 = 16000, so the height leads and, at aspect 2, the
// width becomes 480.
void PinWindow::keepAspect(QSize oldSize) {
  const QSize now = size();
  // The side the user changed more leads; the other follows.
  const bool widthLeads = std::abs(now.width() - oldSize.width()) * oldSize.height() >=
                          std::abs(now.height() - oldSize.height()) * oldSize.width();
  const QSize kept = widthLeads ? QSize(now.width(), int(std::lround(now.width() / aspect_)))
                                : QSize(int(std::lround(now.height() * aspect_)), now.height());
  // The top left corner stays put. The resize this causes matches frame_, so resizeEvent() does
  // not call back here again.
  if (kept != now) setFrame(Rect(geometry().x(), geometry().y(), kept.width(), kept.height()));
}

bool PinWindow::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // The gesture reports a relative change, so a value of 0.1 enlarges the pin by 10 %.
      scale(1 + gesture->value());
      return true;
    }
  }
  return QWidget::event(event);
}

void PinWindow::paintEvent(QPaintEvent*) {
  // The scaled picture is kept in device pixels and made again only when that size changes, so
  // other repaints skip the costly smooth scaling.
  if (shown_.size() != size() * devicePixelRatio()) {
    shown_ = picture_.scaled(size() * devicePixelRatio(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shown_.setDevicePixelRatio(devicePixelRatio());
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath corners;
  corners.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  painter.setClipPath(corners);
  painter.setOpacity(pictureOpacity());
  painter.drawImage(QPoint(0, 0), shown_);
  // The picture's opacity must not weaken the outline, which has its own alpha of 102 out of 255,
  // or 40 %.
  painter.setOpacity(1);
  painter.setPen(QPen(QColor(255, 255, 255, 102), 1));
  painter.setBrush(Qt::NoBrush);
  // Moving in by half a point puts the whole 1-point line inside the window; on the edge itself,
  // half of it would be cut off.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

void PinWindow::resizeEvent(QResizeEvent* event) {
  // Without a compositor the corners outside the rounding would show black: cut them off.
  FloatingPanels::roundCorners(this, cornerRadius);
  if (size() != rounded(frame_).size()) keepAspect(event->oldSize());
}

void PinWindow::closeEvent(QCloseEvent* event) {
  // The base class goes first because only then is it settled whether the close is accepted; a
  // refused close must not reach onClose.
  QWidget::closeEvent(event);
  if (event->isAccepted() && onClose) onClose(this);
}

void PinWindow::keyPressEvent(QKeyEvent* event) {
  if (!act(*event)) return QWidget::keyPressEvent(event);
  event->accept();
}

bool PinWindow::act(const QKeyEvent& event) {
  const int step = event.modifiers() & Qt::ShiftModifier ? 10 : 1;
  switch (event.key()) {
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_Left: move(pos() + QPoint(-step, 0)); return true;
    case Qt::Key_Right: move(pos() + QPoint(step, 0)); return true;
    case Qt::Key_Up: move(pos() + QPoint(0, -step)); return true;
    case Qt::Key_Down: move(pos() + QPoint(0, step)); return true;
    default: break;
  }
  // Escape and the arrows were handled above and need no Ctrl; the shortcuts below do.
  if (!(event.modifiers() & Qt::ControlModifier)) return false;
  const QString characters = charactersIgnoringCommand(event);
  // The letters are compared in lower case, so Ctrl+Shift+S, which gives "S", matches nothing and
  // goes on to the base class.
  if (characters == u"w")
    close();
  else if (characters == u"c")
    copyImage();
  else if (characters == u"s")
    saveImage();
  else if (characters == u"=" || characters == u"+")
    scale(zoomStep);
  else if (characters == u"-")
    scale(1 / zoomStep);
  else if (characters == u"0")
    actualSize();
  else
    return false;
  return true;
}

void PinWindow::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // One event is one step, however large its delta, and a purely horizontal scroll leaves the size
  // alone.
  if (delta != 0) scale(delta > 0 ? wheelStep : 1 / wheelStep);
  event->accept();
}

void PinWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  QWindow* window = windowHandle();
  const Qt::Edges edges = edgesAt(event->position().toPoint(), size());
  if (edges ? window->startSystemResize(edges) : window->startSystemMove()) return;
  // No window manager to move the pin: it follows the pointer itself.
  grabbedAt_ = event->globalPosition().toPoint() - pos();
}

void PinWindow::mouseMoveEvent(QMouseEvent* event) {
  // Acts only after a press that the window manager did not take. With the pin at (100, 100) and a
  // press at (130, 120), the offset is (30, 20), so a pointer at (150, 140) puts the pin at (120,
  // 120).
  if (grabbedAt_) move(event->globalPosition().toPoint() - *grabbedAt_);
}

void PinWindow::mouseReleaseEvent(QMouseEvent*) { grabbedAt_.reset(); }

void PinWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) editImage();
}

void PinWindow::contextMenuEvent(QContextMenuEvent* event) {
  // Not exec(): a menu whose pin closes while it is open goes with the pin.
  menu_->popup(event->globalPos());
}

}  // namespace tovi
