/*
 * Gives each settings page its translated title and its tinted icon. Both functions switch over
 * the enum without a default branch, so a compiler can warn when a new tab lacks a case. A value
 * outside the enum falls through to an empty title or a null icon.
 */
#include "Tovi/Settings/SettingsTab.h"

#include "Tovi/Settings/Tint.h"
#include "Tovi/Widgets/RowIcon.h"
#include "Tovi/Widgets/SettingsStyle.h"

#include <QCoreApplication>

namespace tovi {

// The text is looked up on each call, so it follows the translator installed at that time. These
// are free functions without a tr of their own, so the context is named explicitly.
QString title(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::general:
      return QCoreApplication::translate("Settings", "General");
    case SettingsTab::saving:
      return QCoreApplication::translate("Settings", "Saving");
    case SettingsTab::thumbnails:
      return QCoreApplication::translate("Settings", "Thumbnails");
    case SettingsTab::capture:
      return QCoreApplication::translate("Settings", "Capture");
    case SettingsTab::recording:
      return QCoreApplication::translate("Settings", "Recording");
    case SettingsTab::shortcuts:
      return QCoreApplication::translate("Settings", "Shortcuts");
    case SettingsTab::history:
      return QCoreApplication::translate("Settings", "History");
    case SettingsTab::about:
      return QCoreApplication::translate("Settings", "About");
  }
  return {};
}

// The parent must not be null: it owns the icon, and the about case also reads its colours.
RowIcon* makeIcon(SettingsTab tab, QWidget* parent) {
  // The two helpers fill one of the icon's first two arguments and leave the other empty, so an
  // icon has either a glyph or a symbol.
  const auto glyph = [parent](Glyph g, QColor tint) { return new RowIcon(g, std::nullopt, tint, parent); };
  const auto symbol = [parent](const char* name, QColor tint) {
    return new RowIcon(std::nullopt, QString::fromLatin1(name), tint, parent);
  };
  switch (tab) {
    case SettingsTab::general:
      return symbol("gearshape.fill", Tint::gray());
    case SettingsTab::saving:
      return glyph(Glyph::save, Tint::blue());
    case SettingsTab::thumbnails:
      return glyph(Glyph::copy, Tint::teal());
    case SettingsTab::capture:
      return glyph(Glyph::area, Tint::indigo());
    case SettingsTab::recording:
      return glyph(Glyph::record, Tint::red());
    case SettingsTab::shortcuts:
      return symbol("command", Tint::orange());
    case SettingsTab::history:
      return glyph(Glyph::history, Tint::purple());
    case SettingsTab::about: {
      // The icon's gradient sets its own opacity: the grey of secondary text as it shows.
      const QColor text = SettingsStyle::secondary(*parent);
      const QColor back = parent->palette().color(QPalette::Base);
      // Blends the translucent text colour over the base colour, channel by channel, into an
      // opaque one. Black at alpha 0.5 on white gives 0 * 0.5 + 1 * 0.5 = 0.5, a middle grey.
      const qreal a = text.alphaF();
      return symbol("info", QColor::fromRgbF(float(text.redF() * a + back.redF() * (1 - a)),
                                             float(text.greenF() * a + back.greenF() * (1 - a)),
                                             float(text.blueF() * a + back.blueF() * (1 - a))));
    }
  }
  return nullptr;
}

}  // namespace tovi
