/*
 * Builds the page from two cards: the switch for the standard keys with its picture and warning,
 * then one recorder row per command. The preferences hold the lasting state, and refresh() copies
 * it into the first card's widgets. Whether other programs hold the keys is asked through a
 * service and cached in keysOff_, so a path that may change the answer must read it again before
 * calling refresh(). The recorders follow the preferences by themselves.
 */
#include "Tovi/Settings/ShortcutsPane.h"

#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/StandardKeys.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Settings/RowDivider.h"
#include "Tovi/Settings/ScreenshotKeysPicture.h"
#include "Tovi/Settings/SettingsCard.h"
#include "Tovi/Settings/Tint.h"
#include "Tovi/Settings/ToggleRow.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Model/RawValue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace tovi {

namespace {

constexpr int warningIconSide = 14;

// The icon and tint of a command's row.
std::pair<Glyph, QColor> iconOf(HotkeyAction action) {
  // With no default label, a compiler that checks enum switches can point out a command added
  // without an icon; the return below covers a value outside the enum. The two clipboard commands
  // reuse the screen and area glyphs and differ from the plain captures by their green tint.
  switch (action) {
    case HotkeyAction::captureArea:
      return {Glyph::area, Tint::orange()};
    case HotkeyAction::captureScreen:
      return {Glyph::screen, Tint::orange()};
    case HotkeyAction::captureWindow:
      return {Glyph::window, Tint::orange()};
    case HotkeyAction::allInOne:
      return {Glyph::allInOne, Tint::orange()};
    case HotkeyAction::repeatArea:
      return {Glyph::previous, Tint::orange()};
    case HotkeyAction::captureText:
      return {Glyph::captureText, Tint::indigo()};
    case HotkeyAction::scrolling:
      return {Glyph::scrolling, Tint::orange()};
    case HotkeyAction::recordVideo:
      return {Glyph::record, Tint::red()};
    case HotkeyAction::recordGIF:
      return {Glyph::gif, Tint::red()};
    case HotkeyAction::openHistory:
      return {Glyph::history, Tint::purple()};
    case HotkeyAction::captureScreenToClipboard:
      return {Glyph::screen, Tint::green()};
    case HotkeyAction::captureAreaToClipboard:
      return {Glyph::area, Tint::green()};
  }
  return {Glyph::area, Tint::orange()};
}

}  // namespace

// keysOff_ is filled by calling through services_, since the parameter has been moved from by
// then. Members initialise in declaration order, so services_ must stay declared ahead of
// keysOff_.
ShortcutsPane::ShortcutsPane(Preferences& prefs, Services services, QWidget* parent)
    : SettingsPage(tr("Shortcuts"), tr("Keys that work in every app."), parent),
      prefs_(prefs),
      services_(std::move(services)),
      keysOff_(services_.systemKeysOff()) {
  auto* standard = new SettingsCard(std::nullopt);
  standardKeys_ = new ToggleRow(
      {Glyph::area, std::nullopt, Tint::orange(), tr("The standard screenshot keys"),
       tr("Ctrl+Shift+3 the screen, 4 an area, 5 everything — now Pictavo's."),
       tr("Pictavo holds these keys while this is on and lets them go when you turn it off; keys another "
          "program "
          "holds stay with it. With Super the capture goes to the clipboard only; Ctrl+Shift+6 takes a "
          "window.")},
      {[this] { return prefs_.useStandardKeys(); }, [this](bool on) { setStandardKeys(on); }});
  standard->addRow(standardKeys_);

  auto* pictureRow = new QWidget;
  auto* pictureLayout = new QHBoxLayout(pictureRow);
  // The left inset of 58 is the 14 + 44 that makeWarning() spells out, so picture and warning line
  // start at the same x.
  pictureLayout->setContentsMargins(58, 0, 0, 14);
  picture_ = new ScreenshotKeysPicture(prefs_.useStandardKeys(), pictureRow);
  pictureLayout->addWidget(picture_);
  pictureLayout->addStretch();
  standard->addRow(pictureRow);
  warning_ = makeWarning();
  standard->addRow(warning_);
  addCard(standard);

  auto* all = new SettingsCard(tr("All shortcuts"));
  for (const HotkeyAction action : allCases<HotkeyAction>()) {
    // A divider goes before every row but the first: twelve commands give eleven dividers.
    if (!rows_.empty()) all->addRow(new RowDivider);
    auto* recorder = new ShortcutRecorder(action, prefs_, services_.recorder);
    const auto [glyph, tint] = iconOf(action);
    auto* row =
        new SettingRow({glyph, std::nullopt, tint, title(action), subtitle(action), std::nullopt}, recorder);
    all->addRow(row);
    rows_.push_back(row);
    recorders_.push_back(recorder);
  }
  addCard(all);

  // Set up last, because refresh() uses the switch, the picture and the warning, which must all
  // exist by then.
  follow(prefs_, [this] { refresh(); });
  refresh();
}

QWidget* ShortcutsPane::makeWarning() {
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(14 + 44, 0, 14, 12);
  layout->setSpacing(6);
  auto* icon = new QLabel(line);
  const qreal scale = devicePixelRatioF();
  QPixmap triangle = QPixmap::fromImage(
      SymbolIcon::render(u"exclamationmark.triangle.fill", warningIconSide, scale, Tint::orange()));
  // The ratio tells Qt to lay the image out in logical pixels: at a scale of 2, an image 28 pixels
  // wide takes up 14.
  triangle.setDevicePixelRatio(scale);
  icon->setPixmap(triangle);
  layout->addWidget(icon);
  layout->addWidget(SettingsStyle::label(tr("Another program still has these keys."),
                                         SettingsStyle::caption(), SettingsStyle::secondary(*line), line),
                    0);
  layout->addStretch();
  auto* open = new QPushButton(tr("Open Keyboard Shortcuts"), line);
  connect(open, &QPushButton::clicked, this, [this] { services_.openKeyboardShortcuts(); });
  layout->addWidget(open);
  return line;
}

// The order matters: the choice is stored, then applied, and only then is the state of the keys
// asked again, since applying may change it. The closing refresh() shows the new keysOff_, which a
// refresh set off by the store could not have known.
void ShortcutsPane::setStandardKeys(bool on) {
  // Stored as decided, off included.
  prefs_.setUseStandardKeysStored(on);
  services_.standardKeys->apply(on);
  keysOff_ = services_.systemKeysOff();
  refresh();
}

void ShortcutsPane::showEvent(QShowEvent* event) {
  SettingsPage::showEvent(event);
  // Another program may have taken or released the keys while the page was hidden, and no
  // preference change would report that.
  keysOff_ = services_.systemKeysOff();
  refresh();
}

void ShortcutsPane::refresh() {
  const bool on = prefs_.useStandardKeys();
  standardKeys_->refresh();
  picture_->setOn(on);
  // The warning needs both: the switch on and the keys still held elsewhere. With the switch off
  // it stays hidden whatever keysOff_ says.
  warning_->setVisible(on && !keysOff_);
}

}  // namespace tovi
