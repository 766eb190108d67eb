/*
 * Draws a file name and its sign in a rounded chip, laid out by hand from the constants below.
 * sizeHint(), shownName() and paintEvent() rest on the same sum, 10 + 15 + 8 + 10 = 43 of width
 * around the text, so a change to one has to be made in the others.
 */
#include "Tovi/Settings/FileChip.h"

#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tovi {

namespace {

constexpr qreal paddingX = 10;
constexpr qreal paddingY = 6;
constexpr qreal spacing = 8;
// A symbol at 13-point text size.
constexpr qreal iconSize = 15;

}  // namespace

FileChip::FileChip(QString name, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), font_(FontCatalog::monospacedSystemFont(12, FontCatalog::Weight::regular)) {
  // Maximum lets a layout make the chip narrower than sizeHint(), down to minimumSizeHint(), but
  // not wider.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString FileChip::symbolFor(const QString& name) {
  const bool video = name.endsWith(u".mp4", Qt::CaseSensitive) || name.endsWith(u".gif", Qt::CaseSensitive);
  return video ? QStringLiteral("film") : QStringLiteral("photo");
}

void FileChip::setName(QString name) {
  if (name == name_) return;
  name_ = std::move(name);
  // The new name changes the width asked for; update() is needed as well, for when the size stays
  // the same.
  updateGeometry();
  update();
}

QString FileChip::shownName() const {
  const qreal room = width() - 2 * paddingX - iconSize - spacing;
  return QFontMetricsF(font_).elidedText(name_, Qt::ElideMiddle, room);
}

QSize FileChip::sizeHint() const {
  const QFontMetricsF metrics(font_);
  const qreal text = metrics.horizontalAdvance(name_);
  // Rounded up so the name fits whole at this size: text 100.4 wide asks for 144 and gets 101,
  // where 143 would leave 100 and shorten it.
  return {int(std::ceil(2 * paddingX + iconSize + spacing + text)),
          int(std::ceil(2 * paddingY + std::max(iconSize, metrics.height())))};
}

QSize FileChip::minimumSizeHint() const {
  return {int(std::ceil(2 * paddingX + iconSize + spacing + QFontMetricsF(font_).averageCharWidth() * 3)),
          sizeHint().height()};
}

void FileChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(SettingsStyle::rounded(QRectF(rect()), 8), SettingsStyle::primary(*this, 0.05));
  const QImage icon = SymbolIcon::render(symbolFor(name_), iconSize, devicePixelRatioF(), SettingsStyle::accent(*this));
  // The target is in logical units, so an icon rendered for a denser screen still covers 15 x 15.
  painter.drawImage(QRectF(paddingX, (height() - iconSize) / 2, iconSize, iconSize), icon);
  painter.setFont(font_);
  painter.setPen(SettingsStyle::primary(*this));
  const qreal textX = paddingX + iconSize + spacing;
  painter.drawText(QRectF(textX, 0, width() - textX - paddingX, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   shownName());
}

}  // namespace tovi
