/*
 * Draws the capture's side panel and turns its buttons and keys into calls on the model's
 * controller. The panel keeps no copy of the capture's state: signals from the model lead to
 * showModel(), which refreshes the labels, the auto-scroll button and the preview together. Clicks
 * and keys go the other way, through small forwarding methods that look the controller up each
 * time and do nothing when there is none. The preview box reads the picture from the model as it
 * paints, so the model has to outlive the panel.
 */
#include "Tovi/Scrolling/ScrollingPanel.h"

#include "Platform/FloatingPanels.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Scrolling/ScrollingCaptureController.h"
#include "Tovi/Scrolling/ScrollingModel.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tovi {

namespace {

constexpr qreal smallIcon = 12;

// Small buttons as wide as the longest of their texts need: the style's own minimum
// width would push three of them past the panel's 240 points.
void fitWidth(QPushButton* button, const QStringList& texts) {
  // The widest text decides, plus the icon with a gap of 4 if there is one, plus 16 for padding: a
  // text 60 wide with a 12 point icon gives 60 + 16 + 16 = 92.
  int text = 0;
  for (const QString& t : texts) text = std::max(text, button->fontMetrics().horizontalAdvance(t));
  const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
  button->setFixedWidth(text + icon + 16);
}

}  // namespace

// The page so far, scaled to fit on a dark rounded box, or a symbol while there is none.
class ScrollingPanel::PreviewBox : public QWidget {
 public:
  static constexpr qreal radius = 8;
  static constexpr qreal inset = 4;
  static constexpr qreal symbolSize = 30;

  explicit PreviewBox(const ScrollingModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  bool showsPage() const { return !model_.preview().isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 64));
    painter.drawPath(SettingsStyle::rounded(QRectF(rect()), radius));
    const QRectF inner = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (showsPage()) {
      // The whole page stays visible however tall it gets: a page of 800 x 4000 in an inner box of
      // 200 x 300 is drawn 60 x 300, centred. A page smaller than the box is enlarged the same
      // way.
      const QSizeF fitted = QSizeF(model_.preview().size()).scaled(inner.size(), Qt::KeepAspectRatio);
      const QRectF target(inner.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted);
      painter.drawImage(target, model_.preview());
      return;
    }
    // Rendered for the screen's pixel ratio but drawn into a square of symbolSize points, so it
    // keeps its size on dense screens.
    const QImage symbol = SymbolIcon::render(u"arrow.down.doc", symbolSize, devicePixelRatioF(),
                                             SettingsStyle::secondary(*this));
    painter.drawImage(QRectF(QPointF(inner.center()) - QPointF(symbolSize, symbolSize) / 2,
                             QSizeF(symbolSize, symbolSize)),
                      symbol);
  }

 private:
  const ScrollingModel& model_;
};

ScrollingPanel::ScrollingPanel(ScrollingModel& model, bool movable, QWidget* parent)
    : QWidget(parent), model_(model), movable_(movable) {
  FloatingPanels::setUp(this, FloatingPanels::Input::focusable);
  setWindowTitle(tr("Scrolling Capture"));
  // Lets the corners outside the rounded shape drawn by paintEvent() stay see-through, and the
  // slightly transparent fill show what lies behind.
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::StrongFocus);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(spacing);

  auto* title = SettingsStyle::label(tr("Scrolling Capture"), FontCatalog::systemFont(13, FontCatalog::Weight::semibold),
                                     SettingsStyle::primary(*this), this);
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);

  preview_ = new PreviewBox(model_, this);
  // The one stretching row: the preview takes the height that the title, labels and buttons leave
  // over.
  column->addWidget(preview_, 1);

  status_ = SettingsStyle::label({}, SettingsStyle::callout(), SettingsStyle::secondary(*this), this);
  status_->setAlignment(Qt::AlignHCenter);
  column->addWidget(status_);

  height_ = SettingsStyle::label({}, FontCatalog::monospacedSystemFont(10, FontCatalog::Weight::regular),
                                 SettingsStyle::secondary(*this), this);
  height_->setAlignment(Qt::AlignHCenter);
  column->addWidget(height_);

  auto* row = new QHBoxLayout;
  const QFont small = FontCatalog::systemFont(11, FontCatalog::Weight::regular);
  const auto button = [&](const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setFont(small);
    b->setIconSize(QSize(int(smallIcon), int(smallIcon)));
    // The panel keeps the focus, so Escape and Return always reach it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
  };
  autoScroll_ = button({});
  cancel_ = button(tr("Cancel"));
  done_ = button(tr("Done"));
  QPalette prominent = done_->palette();
  prominent.setColor(QPalette::Button, SettingsStyle::accent(*this));
  prominent.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
  done_->setPalette(prominent);
  row->addWidget(autoScroll_);
  row->addStretch(1);
  row->addWidget(cancel_);
  row->addWidget(done_);
  column->addLayout(row);
  // Has to come before fitWidth(): it gives the auto-scroll button its icon, and without one the
  // width would come out 16 short.
  showModel();
  // Measured for both texts, so the button keeps its width when auto-scroll is switched.
  fitWidth(autoScroll_, {tr("Auto-scroll"), tr("Stop")});
  fitWidth(cancel_, {cancel_->text()});
  fitWidth(done_, {done_->text()});

  // A panel the window manager keeps: it follows the user to every workspace like the others.
  FloatingPanels::joinAllWorkspaces(this);

  connect(autoScroll_, &QPushButton::clicked, this, &ScrollingPanel::toggleAutoScroll);
  connect(cancel_, &QPushButton::clicked, this, &ScrollingPanel::cancel);
  connect(done_, &QPushButton::clicked, this, &ScrollingPanel::finish);
  // One slot serves all four, as the signals share a signature and showModel() reads everything
  // afresh. The connections end with the panel.
  for (auto signal : {&ScrollingModel::previewChanged, &ScrollingModel::heightChanged,
                      &ScrollingModel::statusChanged, &ScrollingModel::autoScrollingChanged})
    connect(&model_, signal, this, &ScrollingPanel::showModel);
}

bool ScrollingPanel::showsPage() const { return preview_->showsPage(); }

void ScrollingPanel::showModel() {
  status_->setText(model_.status());
  // Height 0 means no page yet, so the label is hidden rather than showing "0 px".
  height_->setVisible(model_.height() >= 1);
  height_->setText(tr("%1 px").arg(model_.height()));
  const bool on = model_.autoScrolling();
  autoScroll_->setText(on ? tr("Stop") : tr("Auto-scroll"));
  autoScroll_->setIcon(SymbolIcon::image(on ? u"pause.fill" : u"arrow.down.circle", smallIcon));
  // The box holds no picture of its own, so it must be told to repaint; it then picks up the new
  // page or goes back to the symbol.
  preview_->update();
}

void ScrollingPanel::toggleAutoScroll() {
  if (ScrollingCaptureController* c = model_.controller()) c->toggleAutoScroll();
}

void ScrollingPanel::cancel() {
  if (ScrollingCaptureController* c = model_.controller()) c->stop();
}

void ScrollingPanel::finish() {
  if (ScrollingCaptureController* c = model_.controller()) c->finish();
}

void ScrollingPanel::paintEvent(QPaintEvent*) {
  // Stands for the platform's regular material: true blur needs a compositor.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor material = palette().color(QPalette::Window);
  material.setAlphaF(0.94f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(material);
  painter.drawPath(SettingsStyle::rounded(QRectF(rect()), cornerRadius));
  SettingsStyle::strokeInside(painter, QRectF(rect()), cornerRadius, QColor(255, 255, 255, 31));
}

void ScrollingPanel::resizeEvent(QResizeEvent*) { FloatingPanels::roundCorners(this, cornerRadius); }

void ScrollingPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      cancel();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      finish();
      return;
    default:
      // Other keys go to the base class, which ignores them so that a parent may handle them.
      QWidget::keyPressEvent(event);
  }
}

void ScrollingPanel::mousePressEvent(QMouseEvent* event) {
  // The buttons refuse the focus, so a press on the background is what brings the keys back to the
  // panel.
  setFocus(Qt::MouseFocusReason);
  if (movable_ && event->button() == Qt::LeftButton) grip_ = event->position().toPoint();
}

void ScrollingPanel::mouseMoveEvent(QMouseEvent* event) {
  // Keeps the gripped point under the pointer: gripped at (20, 10) with the pointer at global
  // (500, 300), the window goes to (480, 290). Without a grip, moves are ignored.
  if (grip_) move(event->globalPosition().toPoint() - *grip_);
}

// Releasing any button ends the drag, and clearing an empty grip does no harm.
void ScrollingPanel::mouseReleaseEvent(QMouseEvent*) { grip_.reset(); }

}  // namespace tovi
