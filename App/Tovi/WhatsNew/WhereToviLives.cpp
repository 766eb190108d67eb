/*
 * Builds a tinted panel with the tray icon on the left and, beside it, a hint over the key
 * combinations of three capture actions. The action list in the header sets the order: captions,
 * key views and grid cells all go by the same index. The key views are made once and kept, and a
 * change of the shortcuts only gives each of them its new combination.
 */
#include "Tovi/WhatsNew/WhereToviLives.h"

#include "Tovi/Icons/Brand.h"
#include "Tovi/Common/ShortcutSettings.h"
#include "Tovi/Widgets/KeycapsView.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tovi {

namespace {

// The menu bar icon as the menu bar shows it: a template tinted in the primary colour, on
// a quaternary fill.
class MenuBarIconTile : public QWidget {
 public:
  explicit MenuBarIconTile(QWidget* parent) : QWidget(parent) { setFixedSize(26, 26); }

 protected:
  // The icon is tinted on an image of its own first: composing it straight onto the tile would
  // also work on the fill already painted there.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(SettingsStyle::rounded(rect(), 6), SettingsStyle::primary(*this, 0.08));
    constexpr int iconSide = 18;
    QImage icon = Brand::menuBarImage(false)
                      .pixmap(QSize(iconSide, iconSide), devicePixelRatioF())
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only the template's alpha counts: paint the colour through it.
    QPainter tint(&icon);
    // SourceIn replaces each pixel's colour with the fill's, scaled by the alpha already there:
    // transparent pixels stay transparent and soft edges stay soft. This needs an image format
    // with alpha, hence the conversion above.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(icon.rect(), SettingsStyle::primary(*this));
    // The image must be finished before the tile's painter reads it.
    tint.end();
    // (26 - 18) / 2 = 4 points on each side. The target rectangle is in points, so an icon
    // rendered at 36 pixels for a ratio of 2 still covers 18.
    const int inset = (width() - iconSide) / 2;
    painter.drawImage(QRect(inset, inset, iconSide, iconSide), icon);
  }
};

}  // namespace

WhereToviLives::WhereToviLives(const ShortcutSettings& shortcuts, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setSpacing(12);
  row->setContentsMargins(12, 12, 12, 12);
  row->addWidget(new MenuBarIconTile(this), 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(SettingsStyle::label(
      tr("Pictavo lives in the tray. Where your desktop has none, or it is full, just press:"),
      FontCatalog::systemFont(11, FontCatalog::Weight::regular), SettingsStyle::secondary(*this), this));
  // Two pairs a line: three combinations of named caps ("Ctrl", "Shift") are wider than
  // the panel.
  auto* pairs = new QGridLayout;
  pairs->setHorizontalSpacing(10);
  pairs->setVerticalSpacing(4);
  constexpr int pairsPerLine = 2;
  // Must stay in the order of `actions`, as both are read with one index.
  const std::array captions{tr("area"), tr("screen"), tr("all")};
  for (std::size_t i = 0; i < actions.size(); ++i) {
    auto* pair = new QHBoxLayout;
    pair->setSpacing(4);
    caps_[i] = new KeycapsView(shortcuts.combo(actions[i]), this);
    pair->addWidget(caps_[i]);
    QLabel* caption =
        SettingsStyle::label(captions[i], SettingsStyle::caption(), SettingsStyle::secondary(*this), this);
    caption->setWordWrap(false);
    pair->addWidget(caption);
    pair->addStretch();
    pairs->addLayout(pair, int(i) / pairsPerLine, int(i) % pairsPerLine);
  }
  // Column 2 holds nothing; giving it the stretch lets it swallow the spare width, so the pairs
  // stay together on the left.
  pairs->setColumnStretch(pairsPerLine, 1);
  texts->addLayout(pairs);
  row->addLayout(texts, 1);

  // With the panel as context the connection ends when the panel goes, and with the settings as
  // sender the captured reference is not used after them.
  connect(&shortcuts, &ShortcutSettings::changed, this, [this, &shortcuts] {
    for (std::size_t i = 0; i < actions.size(); ++i) caps_[i]->setCombo(shortcuts.combo(actions[i]));
  });
}

// Null for an action the panel does not show.
KeycapsView* WhereToviLives::caps(HotkeyAction action) const {
  const auto found = std::find(actions.begin(), actions.end(), action);
  return found == actions.end() ? nullptr : caps_[std::size_t(found - actions.begin())];
}

// Paints only the faint rounded background; the children draw themselves on top.
void WhereToviLives::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(SettingsStyle::rounded(rect(), 12), SettingsStyle::primary(*this, 0.04));
}

}  // namespace tovi
