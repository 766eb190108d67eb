/*
 * Builds a scrolling page from nested widgets: the scroll area holds a canvas, and the canvas
 * centres a column of limited width. The column's layout holds the header, then the cards, then a
 * stretch that must stay last. Pages add cards through addCard and can have a refresh function run
 * on each change of the preferences.
 */
#include "Tovi/Settings/SettingsPage.h"

#include "Tovi/Common/Preferences.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace tovi {

SettingsPage::SettingsPage(const QString& title, const QString& subtitle, QWidget* parent)
    : QScrollArea(parent), column_(new QWidget), stack_(new QVBoxLayout(column_)) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  // With the bar always on, the width left for the content does not depend on how long the page
  // is.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* header = new QVBoxLayout;
  header->setSpacing(4);
  header->setContentsMargins(0, 0, 0, 2);
  header->addWidget(SettingsStyle::label(title, FontCatalog::systemFont(26, FontCatalog::Weight::bold),
                                         SettingsStyle::primary(*this), column_));
  header->addWidget(SettingsStyle::label(subtitle, SettingsStyle::callout(), SettingsStyle::secondary(*this), column_));

  stack_->setContentsMargins(28, 24, 28, 24);
  stack_->setSpacing(18);
  stack_->addLayout(header);
  // Room to spare stays under the cards; the cards keep their heights.
  stack_->addStretch(1);
  // The limit includes the side margins, so the cards are at most 640 - 2 * 28 = 584 wide.
  column_->setMaximumWidth(maxColumnWidth);

  auto* canvas = new QWidget;
  canvas->setAutoFillBackground(false);
  auto* centring = new QHBoxLayout(canvas);
  centring->setContentsMargins(0, 0, 0, 0);
  // The column takes the width first; once it is at its widest the two sides share the rest.
  column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Zero wide but free to grow, unlike the column, which asks for the space. On a canvas 1000 wide
  // the column gets 640 and each side 180.
  centring->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum));
  centring->addWidget(column_);
  centring->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum));
  setWidget(canvas);
  viewport()->setAutoFillBackground(false);
}

// Inserts just before the closing stretch. With header and stretch the count is 2, so the first
// card goes to index 1 and the next to index 2.
void SettingsPage::addCard(QWidget* card) { stack_->insertWidget(stack_->count() - 1, card); }

void SettingsPage::follow(Preferences& prefs, std::function<void()> refresh) {
  // Passing the page as context ends the connection when the page is destroyed. The function is
  // not run at once, so the page must show its first values itself, and a second call adds a
  // function without replacing the first.
  connect(&prefs, &Preferences::changed, this, [refresh = std::move(refresh)] { refresh(); });
}

}  // namespace tovi
