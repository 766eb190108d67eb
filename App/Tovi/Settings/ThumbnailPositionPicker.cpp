/*
 * Draws two clickable pictures of a screen and ties them to one bound boolean. A click writes the
 * button's side through the binding, then refresh() reads the value back and marks the option that
 * matches it. The selected flag in each option is therefore only a copy for painting; code that
 * changes the value elsewhere has to call refresh() for the ring to move.
 */
#include "Tovi/Settings/ThumbnailPositionPicker.h"

#include "Tovi/Widgets/SettingsStyle.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

namespace tovi {

namespace {

constexpr QSizeF screenSize{84, 52};
constexpr qreal ringOutset = 3;
constexpr qreal captionGap = 5;

// One corner's picture and caption. Selection is the picker's bound value, never a
// state of the button's own, so a click on the chosen one changes nothing.
class PositionOption : public QAbstractButton {
 public:
  PositionOption(bool right, const QString& title, QWidget* parent) : QAbstractButton(parent), right_(right) {
    setText(title);
    setFont(SettingsStyle::caption());
    setCursor(Qt::PointingHandCursor);
    // Comes after the text and font are set, because sizeHint() measures both. The size is fixed
    // here once, so a later change of either would not resize the option.
    setFixedSize(sizeHint());
  }

  bool right() const { return right_; }
  bool selected() const { return selected_; }
  void setSelected(bool selected) {
    selected_ = selected;
    update();
  }

  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    // The ring lies outside the picture, so its outset counts on both sides: 84 + 2 * 3 = 90 wide.
    // A longer caption widens the option instead.
    const int pictureWidth = int(screenSize.width() + 2 * ringOutset);
    return {std::max(pictureWidth, metrics.horizontalAdvance(text())),
            int(screenSize.height() + 2 * ringOutset + captionGap) + metrics.height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF screen(QPointF((width() - screenSize.width()) / 2, ringOutset), screenSize);
    QLinearGradient wallpaper(screen.topLeft(), screen.bottomRight());
    wallpaper.setColorAt(0, QColor::fromRgbF(88 / 255.f, 86 / 255.f, 214 / 255.f, 0.55f));   // indigo
    wallpaper.setColorAt(1, QColor::fromRgbF(1.f, 45 / 255.f, 85 / 255.f, 0.45f));           // pink
    painter.fillPath(SettingsStyle::rounded(screen, 5), wallpaper);

    const QSizeF thumbnail(18, 12);
    // The thumbnail sits 5 in from the side and bottom edges. In an option 90 wide the screen
    // spans 3 to 87, so x is 87 - 5 - 18 = 64 on the right and 3 + 5 = 8 on the left.
    const qreal x = right_ ? screen.right() - 5 - thumbnail.width() : screen.left() + 5;
    const QRectF thumb(QPointF(x, screen.bottom() - 5 - thumbnail.height()), thumbnail);
    painter.fillPath(SettingsStyle::rounded(thumb, 2), QColor::fromRgbF(1, 1, 1, 0.9f));

    const QRectF ring = screen.adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset);
    if (selected_) {
      SettingsStyle::strokeInside(painter, ring, 6, SettingsStyle::accent(*this), 2.5);
    } else {
      SettingsStyle::strokeInside(painter, ring, 6, SettingsStyle::primary(*this, 0.15));
    }

    painter.setPen(selected_ ? SettingsStyle::primary(*this) : SettingsStyle::secondary(*this));
    // The caption starts at 58 + 5 = 63, the same sum sizeHint() puts above the font height, so
    // exactly one line of text fits below.
    painter.drawText(QRectF(0, ring.bottom() + captionGap, width(), height() - ring.bottom() - captionGap),
                     Qt::AlignHCenter | Qt::AlignTop, text());
  }

 private:
  bool right_;
  bool selected_ = false;
};

}  // namespace

ThumbnailPositionPicker::ThumbnailPositionPicker(Binding<bool> onRight, QWidget* parent)
    : QWidget(parent),
      onRight_(std::move(onRight)),
      left_(makeOption(false, tr("Bottom left"))),
      right_(makeOption(true, tr("Bottom right"))) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(left_, 0, Qt::AlignVCenter);
  row->addWidget(right_, 0, Qt::AlignVCenter);
  refresh();
}

QAbstractButton* ThumbnailPositionPicker::makeOption(bool right, const QString& title) {
  auto* option = new PositionOption(right, title, this);
  connect(option, &QAbstractButton::clicked, this, [this, right] {
    // Set before refresh(), which reads the binding again rather than trusting the click.
    onRight_.set(right);
    refresh();
  });
  return option;
}

void ThumbnailPositionPicker::refresh() {
  const bool onRight = onRight_.get();
  for (auto* option : {left_, right_}) {
    auto* position = static_cast<PositionOption*>(option);
    position->setSelected(position->right() == onRight);
  }
}

bool ThumbnailPositionPicker::isSelected(bool right) const {
  // The cast holds because both buttons come from makeOption(), which creates nothing but
  // PositionOption.
  return static_cast<PositionOption*>(option(right))->selected();
}

}  // namespace tovi
