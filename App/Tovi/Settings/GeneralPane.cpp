/*
 * Builds the General page: a card of switches for what follows a capture, and an untitled card
 * with the login switch. The first card's switches read and write Preferences through bindings.
 * The login switch goes through services_ instead, with launchAtLogin_ holding the last answer, so
 * refreshing the rows does not ask the system again.
 */
#include "Tovi/Settings/GeneralPane.h"

#include "Tovi/Common/Preferences.h"
#include "Tovi/Settings/SettingsCard.h"
#include "Tovi/Settings/Tint.h"
#include "Tovi/Settings/ToggleRow.h"

namespace tovi {

// services_ must be declared before launchAtLogin_, as members are initialised in declaration
// order. The first answer is read from the member because the parameter has been moved from by
// then.
GeneralPane::GeneralPane(Preferences& prefs, Services services, QWidget* parent)
    : SettingsPage(tr("General"), tr("What happens after every capture."), parent),
      services_(std::move(services)),
      launchAtLogin_(services_.loginItemEnabled()) {
  // Rows are recorded as they are made, in page order, which is how the handler at the end finds
  // them. Each row's content names a glyph or a symbol and leaves the other nullopt; a last
  // nullopt means no longer explanation.
  const auto addRow = [this](SettingsCard& card, RowContent content, Binding<bool> isOn) {
    rows_.push_back(new ToggleRow(std::move(content), std::move(isOn)));
    card.addDividedRow(rows_.back());
  };

  auto* after = new SettingsCard(tr("After a capture"));
  addRow(
      *after,
      {Glyph::save, std::nullopt, Tint::blue(), tr("Save a file"),
       tr("Every capture becomes a file in your folder."),
       tr("The file is written the moment you capture, before anything else. Choose the folder and the file "
          "names in Saving.")},
      bind(prefs, &Preferences::afterSave, &Preferences::setAfterSave));
  addRow(*after,
         {Glyph::copy, std::nullopt, Tint::teal(), tr("Show the thumbnail"),
          tr("A small preview in the corner to copy, drag, edit or pin."),
          tr("Drag the thumbnail into any app to send the capture. It closes by itself; the pointer over it "
             "holds it. See Thumbnails.")},
         bind(prefs, &Preferences::afterQuickAccess, &Preferences::setAfterQuickAccess));
  addRow(*after,
         {std::nullopt, QStringLiteral("doc.on.clipboard"), Tint::green(), tr("Copy to the clipboard"),
          tr("Paste the capture right away with Ctrl+V."),
          tr("The image goes to the clipboard as PNG, so you can paste it into a chat or a document without "
             "opening anything.")},
         bind(prefs, &Preferences::afterCopy, &Preferences::setAfterCopy));
  // This switch writes its own setting only; the page itself does not turn the thumbnail's switch
  // off.
  addRow(*after,
         {Glyph::pen, std::nullopt, Tint::purple(), tr("Open in the editor"),
          tr("Go straight to marking it up."),
          tr("Instead of the thumbnail, the editor opens with every tool: arrows, text, highlights, blur, a "
             "background.")},
         bind(prefs, &Preferences::afterEditor, &Preferences::setAfterEditor));
  addRow(*after,
         {std::nullopt, QStringLiteral("speaker.wave.2.fill"), Tint::pink(), tr("Play a sound"),
          tr("A soft click when the capture is taken."), std::nullopt},
         bind(prefs, &Preferences::playSound, &Preferences::setPlaySound));
  addCard(after);

  auto* presence = new SettingsCard(std::nullopt);
  addRow(
      *presence,
      {std::nullopt, QStringLiteral("power"), Tint::gray(), tr("Open Pictavo at login"),
       tr("Pictavo waits in the tray from the start."),
       tr("Pictavo is small and only works when you press its keys. With this on, your shortcuts work right "
          "after you log in.")},
      {[this] { return launchAtLogin_; },
       [this](bool on) {
         // The order matters: set first, then ask. If turning it on fails, loginItemEnabled()
         // still answers false and the getter returns that.
         services_.setLoginItem(on);
         // A registration that failed shows as off, not as the choice made.
         launchAtLogin_ = services_.loginItemEnabled();
       }});
  addCard(presence);

  // Refreshes all rows, whichever setting changed, so a setter that alters a second setting shows
  // there too.
  follow(prefs, [this] {
    for (ToggleRow* row : rows_) row->refresh();
  });
}

}  // namespace tovi
