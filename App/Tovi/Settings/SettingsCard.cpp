/*
 * Stacks an optional caption over a body widget and collects rows in the body's layout. The card
 * itself paints the rounded background and border, behind the body only, so the caption stays
 * outside the shape.
 */
#include "Tovi/Settings/SettingsCard.h"

#include "Tovi/Settings/RowDivider.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tovi {

namespace {

constexpr qreal radius = 14;

}  // namespace

SettingsCard::SettingsCard(std::optional<QString> title, QWidget* parent)
    : QWidget(parent), body_(new QWidget(this)), rows_(new QVBoxLayout(body_)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  if (title) {
    QFont font = FontCatalog::systemFont(11, FontCatalog::Weight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    caption_ = SettingsStyle::label(title->toUpper(), font, SettingsStyle::secondary(*this), this);
    caption_->setContentsMargins(4, 0, 0, 0);
    column->addWidget(caption_);
  }
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  column->addWidget(body_);
}

void SettingsCard::addRow(QWidget* row) { rows_->addWidget(row); }

void SettingsCard::addDividedRow(QWidget* row) {
  // The divider goes in before the new row and never after it, so none is left at the end. Three
  // rows added this way to an empty card give five items.
  if (rows_->count() > 0) addRow(new RowDivider);
  addRow(row);
}

void SettingsCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The body is a direct child, so its geometry is already in the card's coordinates and follows
  // each layout change.
  const QRectF card(body_->geometry());
  painter.fillPath(SettingsStyle::rounded(card, radius), SettingsStyle::secondaryBackground(*this, 0.65));
  SettingsStyle::strokeInside(painter, card, radius, SettingsStyle::primary(*this, 0.08));
}

}  // namespace tovi
