/*
 * Lays out, paints and wires the face of one thumbnail. At the bottom lies the drag source, over
 * it a painted layer that lets clicks through, and on top the close button and the action bar. A
 * hover change in the model starts a fade whose value, hoverOpacity_, drives both the controls and
 * the painting: controls and saved badge come in as duration badge and countdown line go out. A
 * deadline change starts or stops the tick that repaints the line. Buttons and menu entries call
 * the model directly, then refreshControls() rereads its state.
 */
#include "Tovi/QuickAccess/ThumbnailView.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Icons/GlyphImages.h"
#include "Tovi/Icons/GlyphView.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/QuickAccess/DragSourceView.h"
#include "Tovi/QuickAccess/ThumbnailControls.h"
#include "Tovi/QuickAccess/ThumbnailModel.h"
#include "ToviKit/Video/DurationText.h"

#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QContextMenuEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tovi {

namespace {

// Stands for the platform's ultra-thin dark material; true blur needs a compositor.
const QColor kMaterial(28, 28, 30, 165);
constexpr qreal kControlsInset = 7;
constexpr QSize kCloseSize(22, 22);
constexpr qreal kCloseGlyph = 11;
constexpr qreal kCloseRadius = 7;
constexpr QSize kActionSize(34, 28);
constexpr qreal kActionGlyph = 15;
constexpr int kBarSpacing = 2;
constexpr int kBarPadding = 3;
constexpr qreal kBarRadius = 11;
constexpr qreal kBadgeInset = 8;
constexpr qreal kBadgePaddingX = 7;
constexpr qreal kBadgePaddingY = 3;
constexpr qreal kTrackHeight = 2.5;
constexpr qreal kTrackInsetX = 10;
constexpr qreal kTrackInsetBottom = 4;
constexpr std::chrono::milliseconds kTick{100};

// Paints over the picture what takes no clicks; clicks go through it to the picture.
class PaintedLayer : public QWidget {
 public:
  // `paint` is kept and called at each repaint with a painter open on this layer, so whatever it
  // captures must live as long as the layer does.
  PaintedLayer(std::function<void(QPainter&)> paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter);
  }

 private:
  std::function<void(QPainter&)> paint_;
};

// A borderless button showing one white glyph in the middle of `frame`.
QToolButton* glyphButton(Glyph glyph, qreal glyphSize, QSize frame, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setFixedSize(frame);
  button->setFocusPolicy(Qt::NoFocus);
  // The second rule hides the arrow Qt draws on a tool button that has a menu, as the More button
  // does.
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                       "QToolButton::menu-indicator { image: none; width: 0; }"));
  auto* view = new GlyphView(glyph, glyphSize, button);
  view->setColor(Qt::white);
  // The glyph lies over the button's middle; this lets the pointer reach the button beneath.
  view->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Rounded up so that a fractional size is not cut. A 15-point glyph in a 34 x 28 button lands at
  // (9, 6), the halves being dropped by integer division.
  const int side = int(std::ceil(glyphSize));
  view->setGeometry((frame.width() - side) / 2, (frame.height() - side) / 2, side, side);
  return button;
}

// The button must come from glyphButton(), which gives it the GlyphView looked up here.
void setGlyph(QToolButton* button, Glyph glyph) { button->findChild<GlyphView*>()->setGlyph(glyph); }

QFont badgeFont(const QFont& base, int pixelSize, QFont::Weight weight) {
  QFont font = base;
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

// A capsule of `fill` at `topLeft` holding `image` then `text`, `spacing` apart, in white.
void paintBadge(QPainter& painter, QPointF topLeft, const QImage& image, qreal imageSize, qreal spacing,
                const QString& text, const QFont& font, const QColor& fill) {
  // The taller of image and text line sets the height, and half the height as corner radius makes
  // the ends round. The pen, brush and font set here stay on the painter, so whatever is painted
  // next sets its own.
  const QFontMetricsF metrics(font);
  const qreal contentHeight = std::max(imageSize, metrics.height());
  const QSizeF size(kBadgePaddingX * 2 + imageSize + spacing + metrics.horizontalAdvance(text),
                    kBadgePaddingY * 2 + contentHeight);
  const QRectF badge(topLeft, size);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(badge, size.height() / 2, size.height() / 2);
  const qreal middle = badge.center().y();
  painter.drawImage(QRectF(badge.left() + kBadgePaddingX, middle - imageSize / 2, imageSize, imageSize), image);
  painter.setPen(Qt::white);
  painter.setFont(font);
  // One unit wider than measured, so that rounding does not clip the end of the text.
  const QRectF textBox(badge.left() + kBadgePaddingX + imageSize + spacing, badge.top(),
                       metrics.horizontalAdvance(text) + 1, size.height());
  painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The height of a badge in `font` with an image of `imageSize`.
qreal badgeHeight(const QFont& font, qreal imageSize) {
  // Must match the height worked out in paintBadge(): a badge placed from the bottom finds its top
  // with this.
  return kBadgePaddingY * 2 + std::max(imageSize, QFontMetricsF(font).height());
}

}  // namespace

ThumbnailView::ThumbnailView(ThumbnailModel* model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      dragSource_(new DragSourceView(model, this)),
      layers_(new PaintedLayer([this](QPainter& painter) { paintLayers(painter); }, this)),
      closeButton_(glyphButton(Glyph::close, kCloseGlyph, kCloseSize, this)),
      bar_(new QWidget(this)),
      moreMenu_(new QMenu(this)) {
  closeButton_->setToolTip(tr("Close"));
  connect(closeButton_, &QToolButton::clicked, model_, &ThumbnailModel::close);

  auto* row = new QHBoxLayout(bar_);
  // Five buttons of 34 with four gaps of 2 and a padding of 3 on both sides make the bar 184 wide
  // and 34 high.
  row->setContentsMargins(kBarPadding, kBarPadding, kBarPadding, kBarPadding);
  row->setSpacing(kBarSpacing);
  const ThumbnailControls controls = ThumbnailControls::of(model_->item()->isVideo(), model_->item()->kind,
                                                           model_->isSaved());
  for (std::size_t i = 0; i < controls.bar.size(); ++i) {
    QToolButton* button = glyphButton(controls.bar[i].glyph, kActionGlyph, kActionSize, bar_);
    // The action of a place never changes; its title and glyph may.
    connect(button, &QToolButton::clicked, model_, controls.bar[i].action);
    // Connected after the action, and Qt calls slots in connection order, so the state is read
    // once the action has returned: a save that set the item's file shows its new title at once.
    connect(button, &QToolButton::clicked, this, &ThumbnailView::refreshControls);
    barButtons_.append(button);
  }
  QToolButton* more = glyphButton(Glyph::more, kActionGlyph, kActionSize, bar_);
  more->setToolTip(tr("More"));
  more->setMenu(moreMenu_);
  more->setPopupMode(QToolButton::InstantPopup);
  // More goes in last, so the indices before it match those of controls.bar, which
  // refreshControls() relies on.
  barButtons_.append(more);
  for (QToolButton* button : barButtons_) row->addWidget(button);
  buildMenu();
  // The pointer may have left while the menu held it; no leave comes then.
  connect(moreMenu_, &QMenu::aboutToHide, this, [this] {
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) model_->hoverChanged(false);
  });

  for (QWidget* control : {static_cast<QWidget*>(closeButton_), bar_}) {
    // Window opacity works on top-level windows only; a child widget needs an effect to fade.
    control->setGraphicsEffect(new QGraphicsOpacityEffect(control));
    control->hide();
  }

  fade_.setDuration(int(hoverFade.count()));
  fade_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    hoverOpacity_ = value.toReal();
    for (QWidget* control : {static_cast<QWidget*>(closeButton_), bar_}) {
      static_cast<QGraphicsOpacityEffect*>(control->graphicsEffect())->setOpacity(hoverOpacity_);
      // While hovering the controls are shown even at opacity 0, where a fade-in begins. At the
      // end of a fade-out they are hidden, so that unseen buttons take no clicks.
      control->setVisible(hoverOpacity_ > 0 || model_->hovering());
    }
    // The layer paints the controls' backgrounds, which have to fade in step with them.
    layers_->update();
  });
  connect(model_, &ThumbnailModel::hoveringChanged, this, &ThumbnailView::hoveringChanged);

  countdownTick_.setInterval(kTick);
  connect(&countdownTick_, &QTimer::timeout, layers_, qOverload<>(&QWidget::update));
  connect(model_, &ThumbnailModel::deadlineChanged, this, &ThumbnailView::deadlineChanged);
  connect(model_, &ThumbnailModel::countdownLengthChanged, layers_, qOverload<>(&QWidget::update));

  // The bar's buttons have no tooltips yet, and the model may already hold a deadline; these calls
  // take over its present state, since signals tell only of later changes.
  refreshControls();
  deadlineChanged();
}

void ThumbnailView::contextMenuEvent(QContextMenuEvent* event) {
  // A right click opens the same menu as the More button.
  refreshControls();
  moreMenu_->popup(event->globalPos());
}

// This and showsSavedBadge() switch at once with the hover state, whereas paintLayers() fades the
// same badges by hoverOpacity_.
std::optional<Glyph> ThumbnailView::durationBadge() const {
  if (!model_->item()->isVideo() || model_->hovering()) return std::nullopt;
  return model_->item()->kind == CaptureKind::gif ? Glyph::gif : Glyph::record;
}

bool ThumbnailView::showsSavedBadge() const { return model_->isSaved() && model_->hovering(); }

// The share of the countdown still left: 3 s of 7 give about 0.43, a passed deadline gives 0. The
// floor of 0.1 keeps a zero length from dividing. The result is not capped at 1, so `length` has
// to cover the time left; the model lengthens it before a longer resume.
double ThumbnailView::countdownFraction(const std::optional<Async::TimePoint>& deadline, double length,
                                        Async::TimePoint now) {
  if (!deadline) return 0;
  const double remaining = std::max(0.0, std::chrono::duration<double>(*deadline - now).count());
  return remaining / std::max(length, 0.1);
}

void ThumbnailView::resizeEvent(QResizeEvent*) {
  dragSource_->setGeometry(rect());
  layers_->setGeometry(rect());
  const int inset = int(kControlsInset);
  closeButton_->setGeometry(width() - inset - kCloseSize.width(), inset, kCloseSize.width(), kCloseSize.height());
  // In a panel of 240 x 135 the 184 x 34 bar goes to x = 28, y = 94.
  const QSize bar = bar_->sizeHint();
  bar_->setGeometry((width() - bar.width()) / 2, height() - inset - bar.height(), bar.width(), bar.height());
  // The order matters: the layer must cover the picture, yet stay below the controls, whose
  // backgrounds it paints.
  layers_->raise();
  closeButton_->raise();
  bar_->raise();
}

// Updates the existing buttons in place, so their connections stay; the menu is not rebuilt.
void ThumbnailView::refreshControls() {
  const ThumbnailControls controls = ThumbnailControls::of(model_->item()->isVideo(), model_->item()->kind,
                                                           model_->isSaved());
  for (std::size_t i = 0; i < controls.bar.size(); ++i) {
    barButtons_[qsizetype(i)]->setToolTip(controls.bar[i].title);
    setGlyph(barButtons_[qsizetype(i)], controls.bar[i].glyph);
  }
  // The saved badge depends on the same state as the titles.
  layers_->update();
}

void ThumbnailView::buildMenu() {
  // The menu depends on the kind of capture alone, which never changes.
  const ThumbnailControls controls = ThumbnailControls::of(model_->item()->isVideo(), model_->item()->kind,
                                                           model_->isSaved());
  for (const ThumbnailControls::MenuItem& item : controls.menu) {
    if (!item.action) {
      moreMenu_->addSeparator();
      continue;
    }
    QAction* action = moreMenu_->addAction(item.title);
    connect(action, &QAction::triggered, model_, item.action);
    // As with the buttons, the refresh is connected after the action and so runs after it.
    connect(action, &QAction::triggered, this, &ThumbnailView::refreshControls);
  }
}

void ThumbnailView::hoveringChanged() {
  refreshControls();
  fade_.stop();
  // Starts from the opacity reached so far, so turning back midway does not jump: a pointer
  // leaving at 0.4 fades from 0.4 to 0.
  fade_.setStartValue(hoverOpacity_);
  fade_.setEndValue(model_->hovering() ? 1.0 : 0.0);
  fade_.start();
}

void ThumbnailView::deadlineChanged() {
  // The bar moves in steps of a tenth of a second, and only while a countdown runs.
  if (model_->deadline())
    countdownTick_.start();
  else
    countdownTick_.stop();
  // Needed when the tick has just stopped: without this repaint the last line would stay on the
  // picture.
  layers_->update();
}

void ThumbnailView::paintLayers(QPainter& painter) {
  // The two opacities add up to 1: at a hover opacity of 0.25 the controls' backgrounds are
  // painted at 0.25, the duration badge and countdown line at 0.75.
  const qreal rest = 1 - hoverOpacity_;
  if (model_->item()->isVideo() && rest > 0) {
    painter.setOpacity(rest);
    paintDurationBadge(painter);
  }
  if (model_->isSaved() && hoverOpacity_ > 0) {
    painter.setOpacity(hoverOpacity_);
    paintSavedBadge(painter);
  }
  if (hoverOpacity_ > 0) {
    painter.setOpacity(hoverOpacity_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMaterial);
    // The controls' geometry is in the view's coordinates; it can be used here unchanged because
    // the layer fills the view from its origin.
    painter.drawRoundedRect(QRectF(closeButton_->geometry()), kCloseRadius, kCloseRadius);
    painter.drawRoundedRect(QRectF(bar_->geometry()), kBarRadius, kBarRadius);
  }
  if (model_->deadline() && rest > 0) {
    painter.setOpacity(rest);
    paintCountdown(painter);
  }
  // The border does not take part in the fade. Its pen is 1 wide and centred on the path, so the
  // half-unit inset keeps the whole stroke inside the widget.
  painter.setOpacity(1);
  painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.3), 1));
  painter.setBrush(Qt::NoBrush);
  // Inside the clip, which cuts the window to the same rounded rectangle.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
}

void ThumbnailView::paintDurationBadge(QPainter& painter) {
  constexpr qreal glyphSize = 12;
  const QFont font = badgeFont(this->font(), 11, QFont::DemiBold);
  const Glyph glyph = model_->item()->kind == CaptureKind::gif ? Glyph::gif : Glyph::record;
  // Rendered for the screen's pixel ratio, then drawn into a box of 12 logical units, which keeps
  // it sharp on dense screens.
  const QImage image = GlyphImages::render(glyph, glyphSize, devicePixelRatioF(), Qt::white);
  const QPointF topLeft(kBadgeInset, height() - kBadgeInset - badgeHeight(font, glyphSize));
  paintBadge(painter, topLeft, image, glyphSize, 4, DurationText::of(model_->item()->duration), font,
             QColor::fromRgbF(0, 0, 0, 0.6));
}

void ThumbnailView::paintSavedBadge(QPainter& painter) {
  constexpr qreal symbolSize = 9;
  const QImage image = SymbolIcon::render(u"checkmark", symbolSize, devicePixelRatioF(), Qt::white);
  // Top left, while the duration badge sits bottom left: halfway through a fade both are painted.
  paintBadge(painter, QPointF(kBadgeInset, kBadgeInset), image, symbolSize, 3, tr("Saved"),
             badgeFont(font(), 10, QFont::DemiBold), QColor::fromRgbF(0, 0, 0, 0.55));
}

void ThumbnailView::paintCountdown(QPainter& painter) {
  // Reads the same clock that schedule() took the deadline from; another clock would make the
  // difference meaningless.
  const double fraction =
      countdownFraction(model_->deadline(), model_->countdownLength(), Async::Clock::current().now());
  // A 240-wide panel has a 220-wide track; with 3.5 s of 7 left the line is 110 long, shrinking
  // towards its left end.
  const QRectF track(kTrackInsetX, height() - kTrackInsetBottom - kTrackHeight, width() - 2 * kTrackInsetX,
                     kTrackHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.85));
  painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * fraction, kTrackHeight)),
                          kTrackHeight / 2, kTrackHeight / 2);
}

}  // namespace tovi
