/*
 * Lays out two cards, one for the corner and one for the closing time, and binds each picker
 * straight to its preference, so a choice is written without further code here. The follow
 * callback covers the other direction, bringing both pickers up to date after preference changes
 * made elsewhere.
 */
#include "Tovi/Settings/ThumbnailsPane.h"

#include "Tovi/Common/Preferences.h"
#include "Tovi/Settings/SegmentedPicker.h"
#include "Tovi/Settings/SettingRow.h"
#include "Tovi/Settings/SettingsCard.h"
#include "Tovi/Settings/ThumbnailPositionPicker.h"
#include "Tovi/Settings/Tint.h"

#include <QHBoxLayout>

namespace tovi {

// Labels and values of the closing times pair up by position: "5 s" is 5, "30 s" is 30 and "Never"
// is stored as 0. Both lists must keep the same length and order.
ThumbnailsPane::ThumbnailsPane(Preferences& prefs, QWidget* parent)
    : SettingsPage(tr("Thumbnails"), tr("The little preview after a capture."), parent),
      corner_(new ThumbnailPositionPicker(
          bind(prefs, &Preferences::quickAccessOnRight, &Preferences::setQuickAccessOnRight))),
      autoClose_(new SegmentedPicker(
          {tr("5 s"), tr("7 s"), tr("10 s"), tr("30 s"), tr("Never")},
          SegmentedPicker::over<qint64>({5, 7, 10, 30, 0}, bind(prefs, &Preferences::quickAccessAutoClose,
                                                                &Preferences::setQuickAccessAutoClose)))) {
  auto* where = new SettingsCard(tr("Where"));
  where->addRow(new SettingRow(
      {Glyph::copy, std::nullopt, Tint::teal(), tr("Corner"),
       tr("Thumbnails stack up in this corner, newest at the bottom."),
       tr("Drag a thumbnail into a chat, a mail or the file manager to send a copy of the capture; "
          "the saved file stays in your folder.")},
      nullptr));
  auto* picker = new QWidget;
  auto* inset = new QHBoxLayout(picker);
  inset->setContentsMargins(58, 0, 0, 14);
  // corner_ was created without a parent; adding it to this layout makes picker its parent and
  // owner.
  inset->addWidget(corner_);
  inset->addStretch();
  where->addRow(picker);
  addCard(where);

  auto* howLong = new SettingsCard(tr("How long"));
  howLong->addRow(
      new SettingRow({Glyph::timer, std::nullopt, Tint::orange(), tr("Close by itself"),
                      tr("The pointer over a thumbnail holds it; when it leaves, a few more seconds."),
                      tr("The capture is already saved when the thumbnail closes. Choose Never to keep "
                         "thumbnails until you close them.")},
                     autoClose_));
  addCard(howLong);

  follow(prefs, [this] {
    corner_->refresh();
    autoClose_->refresh();
  });
}

}  // namespace tovi
