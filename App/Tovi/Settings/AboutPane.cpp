/*
 * Builds the About page once, in its constructor: a card with a single row, holding the icon, the
 * name above the version, and the update button set apart by a stretch, then a line of text after
 * the card. Name, version and build come from `info` through AppInfo. The updater serves the
 * button alone, whose click handler keeps a reference to it.
 */
#include "Tovi/Settings/AboutPane.h"

#include "Tovi/Common/AppInfo.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Settings/SettingsCard.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovi {

namespace {

constexpr int iconSide = 72;

}  // namespace

AboutPane::AboutPane(Updater& updater, const QVariantMap& info, QWidget* parent)
    : SettingsPage(tr("About"), tr("The version you have, and whether a newer one is out."), parent) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(16);
  // Without a window icon nothing is added and icon_ stays null, so callers of icon() must check
  // it.
  if (!QApplication::windowIcon().isNull()) {
    icon_ = SettingsStyle::appIcon(iconSide, content);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
  }

  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  name_ =
      SettingsStyle::label(AppInfo::name(info), FontCatalog::systemFont(17, FontCatalog::Weight::semibold),
                           SettingsStyle::primary(*this), content);
  version_ = SettingsStyle::label(tr("Version %1 (%2)").arg(AppInfo::version(info), AppInfo::build(info)),
                                  SettingsStyle::callout(), SettingsStyle::secondary(*this), content);
  column->addWidget(name_);
  column->addWidget(version_);
  row->addLayout(column);
  row->addStretch();

  checkForUpdates_ = new QPushButton(tr("Check for Updates…"), content);
  // Read once, as the page is built. The click handler asks for the controller again and does
  // nothing when there is none.
  checkForUpdates_->setEnabled(updater.controller() != nullptr);
  connect(checkForUpdates_, &QPushButton::clicked, this, [&updater] {
    if (Updater::Controller* controller = updater.controller()) controller->checkForUpdates();
  });
  row->addWidget(checkForUpdates_, 0, Qt::AlignVCenter);

  auto* card = new SettingsCard(std::nullopt);
  card->addRow(content);
  addCard(card);
  addCard(SettingsStyle::label(
      tr("Screenshots and screen recordings for Linux. Everything happens on this computer: "
         "no account, no cloud, no tracking."),
      SettingsStyle::callout(), SettingsStyle::secondary(*this), nullptr));
}

}  // namespace tovi
