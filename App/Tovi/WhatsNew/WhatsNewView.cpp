/*
 * Lays out the what's-new content as one fixed-size column, from the application icon down to the
 * closing button. The item rows come from WhatsNew::items() once, at construction, while the panel
 * below them follows the shortcuts by itself. The view does not close anything: a click on the
 * button runs the callback it was given, and the owner decides what that does.
 */
#include "Tovi/WhatsNew/WhatsNewView.h"

#include "Tovi/Common/AppInfo.h"
#include "Tovi/WhatsNew/WhatsNew.h"
#include "Tovi/WhatsNew/WhereToviLives.h"
#include "Tovi/Widgets/RowIcon.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovi {

namespace {

// One item as an icon with its title over its text. The row is a child of `parent`, whose colours
// it is drawn in, and is still to be added to a layout by the caller.
QWidget* itemRow(const WhatsNew::Item& item, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  // Top alignment keeps the icon beside the title when the text wraps to several lines.
  layout->addWidget(new RowIcon(item.glyph, std::nullopt, SettingsStyle::accent(*parent), row), 0,
                    Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(SettingsStyle::label(item.title,
                                        FontCatalog::systemFont(13, FontCatalog::Weight::semibold),
                                        SettingsStyle::primary(*parent), row));
  texts->addWidget(SettingsStyle::label(item.text, FontCatalog::systemFont(12, FontCatalog::Weight::regular),
                                        SettingsStyle::secondary(*parent), row));
  // The stretch gives the texts all the width the icon and the spacing leave, so the text columns
  // of different rows are equally wide.
  layout->addLayout(texts, 1);
  return row;
}

}  // namespace

WhatsNewView::WhatsNewView(const ShortcutSettings& shortcuts, std::function<void()> done, QWidget* parent)
    : QWidget(parent) {
  setFixedSize(size);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(18);
  // No side margins here: the rows and the panel bring their own 36 points, which leaves them 560
  // - 72 = 488 points of width.
  column->setContentsMargins(0, 26, 0, 22);

  column->addWidget(SettingsStyle::appIcon(76, this), 0, Qt::AlignHCenter);

  auto* heading = new QVBoxLayout;
  heading->setSpacing(4);
  QLabel* title = SettingsStyle::label(tr("What's new in Pictavo %1").arg(AppInfo::version()),
                                       FontCatalog::systemFont(24, FontCatalog::Weight::bold),
                                       SettingsStyle::primary(*this), this);
  QLabel* subtitle = SettingsStyle::label(tr("You're up to date. Here's what this version brings."),
                                          FontCatalog::systemFont(13, FontCatalog::Weight::regular),
                                          SettingsStyle::secondary(*this), this);
  for (QLabel* label : {title, subtitle}) {
    label->setAlignment(Qt::AlignHCenter);
    heading->addWidget(label);
  }
  column->addLayout(heading);

  auto* rows = new QVBoxLayout;
  rows->setSpacing(14);
  rows->setContentsMargins(36, 0, 36, 0);
  // items() returns a temporary list that the loop keeps alive to its end; the rows take what they
  // need from each item while they are built.
  for (const WhatsNew::Item& item : WhatsNew::items()) rows->addWidget(itemRow(item, this));
  column->addLayout(rows);

  where_ = new WhereToviLives(shortcuts, this);
  auto* whereBox = new QVBoxLayout;
  whereBox->setContentsMargins(36, 0, 36, 0);
  whereBox->addWidget(where_);
  column->addLayout(whereBox);

  // Takes up the spare height, so the button rests on the bottom margin and the blocks above keep
  // their spacing.
  column->addStretch(1);

  gotIt_ = new QPushButton(tr("Got it"), this);
  gotIt_->setDefault(true);
  SettingsStyle::makeProminent(*gotIt_);
  // The owner may close the window from inside this click. WhatsNew::show does, and deletes its
  // dialog only through deleteLater, so the button outlives its own signal.
  connect(gotIt_, &QPushButton::clicked, this, std::move(done));
  column->addWidget(gotIt_, 0, Qt::AlignHCenter);
}

}  // namespace tovi
