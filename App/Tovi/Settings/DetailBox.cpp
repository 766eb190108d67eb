#include "Tovi/Settings/DetailBox.h"

#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tovi {

namespace {

constexpr int gapAbove = 4;
constexpr int padding = 8;
constexpr qreal signSize = 11;

}  // namespace

DetailBox::DetailBox(const QString& detail, QColor tint, QWidget* parent) : QWidget(parent), tint_(tint) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(padding, gapAbove + padding, padding, padding);
  layout->setSpacing(6);

  auto* sign = new QLabel(this);
  sign->setPixmap(QPixmap::fromImage(SymbolIcon::render(u"info.circle.fill", signSize, devicePixelRatioF(), tint)));
  layout->addWidget(sign, 0, Qt::AlignTop);

  auto* text = SettingsStyle::label(detail, FontCatalog::systemFont(12, FontCatalog::Weight::regular),
                                    SettingsStyle::primary(*this, 0.85), this);
  // Its height for a width is asked before the box first shows, for the space it grows
  // into: the parts count while hidden, and the text keeps its wrapping height.
  QSizePolicy wraps(QSizePolicy::Expanding, QSizePolicy::Preferred);
  wraps.setHeightForWidth(true);
  wraps.setRetainSizeWhenHidden(true);
  text->setSizePolicy(wraps);
  layout->addWidget(text, 1);
  QSizePolicy kept = sign->sizePolicy();
  kept.setRetainSizeWhenHidden(true);
  sign->setSizePolicy(kept);
}

void DetailBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = tint_;
  fill.setAlphaF(0.1f);
  painter.fillPath(SettingsStyle::rounded(QRectF(rect()).adjusted(0, gapAbove, 0, 0), 8), fill);
}

}  // namespace tovi
