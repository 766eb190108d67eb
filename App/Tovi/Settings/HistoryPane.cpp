/*
 * Builds a settings page from a retention picker and three buttons, and leaves the work itself to
 * callbacks and the history window. The picker writes the chosen days to the preferences and
 * refresh reads them back, so the stored number decides what is shown. A change of that number
 * also runs the purge callback. Deleting goes through a box that answers later by signal, and
 * confirmation_ tells whether one still exists.
 */
#include "Tovi/Settings/HistoryPane.h"

#include "Tovi/Common/ApplicationWindows.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Settings/RowDivider.h"
#include "Tovi/Settings/SettingRow.h"
#include "Tovi/Settings/SettingsCard.h"
#include "Tovi/Settings/Tint.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>

namespace tovi {

HistoryPane::HistoryPane(Preferences& prefs, Services services, ApplicationWindows& windows, QWidget* parent)
    : SettingsPage(tr("History"), tr("Every capture, kept on this computer and searchable by its text."),
                   parent),
      prefs_(prefs),
      services_(std::move(services)),
      windows_(windows),
      keep_(new QComboBox) {
  // The days travel as item data, so what is stored depends neither on the language nor on the
  // menu position: picking the third entry stores 90.
  for (const Retention& retention : retentions) keep_->addItem(tr(retention.title), retention.days);
  keep_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Only a choice of the user is stored; the page setting the shown entry is none.
  connect(keep_, &QComboBox::activated, this,
          [this](int index) { prefs_.setHistoryDays(keep_->itemData(index).toLongLong()); });

  auto* card = new SettingsCard(std::nullopt);
  card->addRow(
      new SettingRow({Glyph::history, std::nullopt, Tint::purple(), tr("Keep captures"),
                      tr("Older ones are removed from the history (saved files stay)."),
                      tr("The text on every capture is recognised on this computer, so you find a capture "
                         "by any word that was on it.")},
                     keep_));
  card->addRow(new RowDivider);
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(14, 14, 14, 14);
  open_ = new QPushButton(tr("Open History"), actions);
  connect(open_, &QAbstractButton::clicked, this, [this] { windows_.showHistory(QString()); });
  reveal_ = new QPushButton(tr("Show in Folder"), actions);
  // The folder is asked for at each click, not remembered from when the page was built.
  connect(reveal_, &QAbstractButton::clicked, this, [this] { services_.reveal(services_.folder()); });
  clear_ = new QPushButton(tr("Clear History…"), actions);
  clear_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(Tint::red().name()));
  connect(clear_, &QAbstractButton::clicked, this, &HistoryPane::confirmClear);
  row->addWidget(open_);
  row->addWidget(reveal_);
  row->addStretch();
  row->addWidget(clear_);
  card->addRow(actions);
  addCard(card);

  refresh();
  follow(prefs, [this] { refresh(); });
  // The new retention applies at once, whoever changed it.
  prefs.observe(Preferences::Setting::historyDays, this, [this] { services_.purge(); });
}

void HistoryPane::confirmClear() {
  // The pointer is cleared only when the box is destroyed, so further clicks until then open no
  // second one.
  if (confirmation_) return;
  confirmation_ = new QMessageBox(QMessageBox::Warning, tr("Delete every capture in the history?"),
                                  tr("Delete every capture in the history?"), QMessageBox::NoButton, this);
  confirmation_->setInformativeText(tr("Files you saved elsewhere stay where they are."));
  // Kept so that the handler can tell this button from Cancel by its address, not by its
  // translated text.
  QPushButton* deleteAll = confirmation_->addButton(tr("Delete All"), QMessageBox::DestructiveRole);
  confirmation_->addButton(QMessageBox::Cancel);
  confirmation_->setDefaultButton(QMessageBox::Cancel);
  confirmation_->setAttribute(Qt::WA_DeleteOnClose);
  // Answered or dismissed, the question goes; only "Delete All" deletes.
  connect(confirmation_, &QMessageBox::buttonClicked, this, [this, deleteAll](QAbstractButton* button) {
    if (button == deleteAll) services_.deleteAll();
  });
  // The box frees itself on closing. Without this reset confirmation() would return a dead box and
  // the guard above would block every later question.
  connect(confirmation_, &QObject::destroyed, this, [this] { confirmation_ = nullptr; });
  // Returns at once, so the answer arrives through the connections made above.
  confirmation_->open();
}

// For a number outside the list, say 14, findData gives -1, and that index leaves the picker
// blank.
void HistoryPane::refresh() {
  // A stored number that is none of the entries shows no entry and stays as it is.
  keep_->setCurrentIndex(keep_->findData(prefs_.historyDays()));
}

}  // namespace tovi
