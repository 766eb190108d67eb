/*
 * Lays out the capsule as one row and ties it to the model in both directions: the model's change
 * signal refreshes the clock label, and button clicks go straight to the model's methods. The
 * panel keeps no recording state of its own; its only changing member is the drag grip.
 * Background, border and corner shape are drawn and cut here, since the window itself is
 * translucent.
 */
#include "Tovi/Recording/RecordingPanel.h"

#include "Platform/FloatingPanels.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Recording/RecordingPanelModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace tovi {

namespace {

const QColor red(255, 69, 58);

QFont semibold(const QFont& base, int pixelSize) {
  QFont font = base;
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::DemiBold);
  return font;
}

QToolButton* iconButton(const char* symbol, const QString& help, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(QIcon(QPixmap::fromImage(SymbolIcon::render(QString::fromLatin1(symbol), 16, 2, Qt::white))));
  button->setIconSize(QSize(16, 16));
  button->setToolTip(help);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"));
  return button;
}

// The recording's red dot.
class Dot : public QWidget {
 public:
  explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(9, 9); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawEllipse(rect());
  }
};

}  // namespace

RecordingPanel::RecordingPanel(RecordingPanelModel* model) : model_(model) {
  // Parenting hands the model to Qt's object tree, so it and its timer are deleted with the panel.
  model_->setParent(this);
  FloatingPanels::setUp(this, FloatingPanels::Input::taken);
  setAttribute(Qt::WA_TranslucentBackground);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(10);
  row->addWidget(new Dot(this), 0, Qt::AlignVCenter);

  // The first text is read directly, because the model already took a reading in its constructor,
  // before anything could be connected to its signal.
  clock_ = new QLabel(model_->elapsed(), this);
  clock_->setFont(semibold(font(), 13));
  clock_->setMinimumWidth(40);
  clock_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  clock_->setStyleSheet(QStringLiteral("color: white;"));
  row->addWidget(clock_);
  connect(model_, &RecordingPanelModel::elapsedChanged, clock_, [this] { clock_->setText(model_->elapsed()); });

  stop_ = new QPushButton(tr("Stop"), this);
  stop_->setIcon(QIcon(QPixmap::fromImage(SymbolIcon::render(u"stop.fill", 12, 2, Qt::white))));
  stop_->setFont(semibold(font(), 12));
  stop_->setFocusPolicy(Qt::NoFocus);
  stop_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                      " border-radius: 5px; padding: 3px 8px; }"
                                      "QPushButton:pressed { background: %2; }")
                           .arg(red.name(), red.darker(120).name()));
  row->addWidget(stop_);
  connect(stop_, &QPushButton::clicked, model_, &RecordingPanelModel::stop);

  restart_ = iconButton("arrow.counterclockwise", tr("Restart"), this);
  row->addWidget(restart_);
  connect(restart_, &QToolButton::clicked, model_, &RecordingPanelModel::restart);
  cancel_ = iconButton("trash", tr("Cancel and delete"), this);
  row->addWidget(cancel_);
  connect(cancel_, &QToolButton::clicked, model_, &RecordingPanelModel::cancel);

  // Must come after the last addWidget: the size hint is taken once and then fixed.
  setFixedSize(sizeHint());
}

void RecordingPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A one-pixel pen straddles its path, so the half-pixel inset keeps the whole stroke inside the
  // widget. At a height of 40 the box is 39 high and the radius 19.5.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = box.height() / 2;
  // The dark material, without its blur.
  painter.setBrush(QColor(30, 30, 32, 235));
  painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.15), 1));
  painter.drawRoundedRect(box, radius, radius);
}

void RecordingPanel::resizeEvent(QResizeEvent*) { FloatingPanels::roundCorners(this, height() / 2.0); }

// The panel is no window a window manager keeps, so it moves itself.
void RecordingPanel::mousePressEvent(QMouseEvent* event) {
  // Buttons consume their own presses, so a drag starts only from the background, the dot or the
  // clock.
  if (event->button() == Qt::LeftButton) grip_ = event->position().toPoint();
}

void RecordingPanel::mouseMoveEvent(QMouseEvent* event) {
  // With the grip at (20, 10) and the pointer at (500, 300) on screen, the corner goes to (480,
  // 290).
  if (grip_) move(event->globalPosition().toPoint() - *grip_);
}

// Releasing whichever button ends the drag.
void RecordingPanel::mouseReleaseEvent(QMouseEvent*) { grip_.reset(); }

}  // namespace tovi
