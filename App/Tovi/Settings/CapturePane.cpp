/*
 * Builds the Capture page from cards of switches and a row of painted gradient swatches, and keeps
 * them level with Preferences. A switch writes through its binding and a swatch through its click
 * handler; refresh() goes the other way, reading the settings back into the rows, the swatches'
 * checks and the picker's visibility. It runs at the end of the constructor and again from the
 * handler given to follow(). It uses presets_, so the picker must be built before the first call.
 */
#include "Tovi/Settings/CapturePane.h"

#include "Tovi/Common/Preferences.h"
#include "Tovi/Settings/RowDivider.h"
#include "Tovi/Settings/SettingsCard.h"
#include "Tovi/Settings/Tint.h"
#include "Tovi/Settings/ToggleRow.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "Tovi/Widgets/ToggleSwitch.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

namespace tovi {

namespace {

// A preset's gradient, top-leading to bottom-trailing, on a 40 x 28 rounded face; the
// chosen one is ringed in the accent colour 3 points outside the face.
class PresetSwatch : public QAbstractButton {
 public:
  static constexpr QSizeF face{40, 28};
  static constexpr qreal ringGap = 3;
  static constexpr qreal ringWidth = 2.5;

  PresetSwatch(BackgroundStyle::Preset preset, QWidget* parent) : QAbstractButton(parent), preset_(preset) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setObjectName(rawValue(preset));
    setAccessibleName(rawValue(preset));
    // The ring draws outside the face: the button keeps room for it.
    const qreal margin = ringGap + ringWidth;
    // The margin is 3 + 2.5 = 5.5 on each side, which makes the button 51 x 39 for a face of 40 x
    // 28.
    setFixedSize((face + QSizeF(2 * margin, 2 * margin)).toSize());
  }

  BackgroundStyle::Preset preset() const { return preset_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF faceRect(QPointF((width() - face.width()) / 2, (height() - face.height()) / 2), face);
    QLinearGradient gradient(faceRect.topLeft(), faceRect.bottomRight());
    const std::vector<RGBA> stops = BackgroundStyle::colors(preset_);
    for (std::size_t i = 0; i < stops.size(); ++i) {
      // Spreads the colours evenly: three of them land at 0, 0.5 and 1. A single colour goes at 0,
      // where the division would be 0 / 0.
      gradient.setColorAt(stops.size() == 1 ? 0.0 : qreal(i) / qreal(stops.size() - 1), stops[i].qColor());
    }
    painter.fillPath(SettingsStyle::rounded(faceRect, 6), gradient);
    if (isChecked()) {
      // A pen is centred on its path, so the path runs 3 + 1.25 = 4.25 outside the face and the
      // stroke covers 3 to 5.5, right up to the button's edge. The corner radius grows by the same
      // 4.25, to 10.25, which keeps the ring parallel to the face.
      const qreal out = ringGap + ringWidth / 2;
      painter.setPen(QPen(SettingsStyle::accent(*this), ringWidth));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(SettingsStyle::rounded(faceRect.adjusted(-out, -out, out, out), 6 + out));
    }
  }

 private:
  BackgroundStyle::Preset preset_;
};

}  // namespace

CapturePane::CapturePane(Preferences& prefs, QWidget* parent)
    : SettingsPage(tr("Capture"), tr("How Pictavo takes the picture."), parent), prefs_(prefs) {
  // Each switch of the page is made here, so rows_ holds them in page order and refresh() reaches
  // them all. A row's content names either a glyph or a symbol, with nullopt for the other.
  const auto addRow = [this](SettingsCard& card, RowContent content, Binding<bool> isOn) {
    rows_.push_back(new ToggleRow(std::move(content), std::move(isOn)));
    card.addDividedRow(rows_.back());
  };

  auto* area = new SettingsCard(tr("Choosing an area"));
  addRow(*area,
         {Glyph::area, std::nullopt, Tint::indigo(), tr("Freeze the screen"),
          tr("What you saw when you pressed the keys is what you get."),
          tr("Menus, tooltips and videos stay still while you choose the area, so nothing changes under the "
             "pointer.")},
         bind(prefs, &Preferences::freezeScreen, &Preferences::setFreezeScreen));
  addRow(*area,
         {Glyph::magnifier, std::nullopt, Tint::blue(), tr("Magnifier"),
          tr("Pixels under the pointer, enlarged, with their colour."),
          tr("Press C while choosing to copy the colour under the pointer as #RRGGBB.")},
         bind(prefs, &Preferences::showMagnifier, &Preferences::setShowMagnifier));
  addCard(area);

  // An X11 grab holds every window on the screen: other programs' windows cannot be left
  // out, so these switches stay off and say why.
  const auto addUnavailableRow = [&](SettingsCard& card, RowContent content) {
    // The binding reads false and drops writes, so refresh() can treat this row like the others
    // and no setting is touched. rows_.back() is this row only once addRow has run.
    addRow(card, std::move(content), {[] { return false; }, [](bool) {}});
    rows_.back()->toggle()->setEnabled(false);
  };
  auto* leaveOut = new SettingsCard(tr("Leave out"));
  addUnavailableRow(
      *leaveOut,
      {std::nullopt, QStringLiteral("menubar.dock.rectangle"), Tint::gray(), tr("Desktop icons"),
       tr("X11 captures every window on the screen: desktop icons stay in the picture."), std::nullopt});
  addUnavailableRow(
      *leaveOut, {std::nullopt, QStringLiteral("bell.badge"), Tint::red(), tr("Notifications"),
                  tr("X11 captures every window on the screen: banners stay in the picture."), std::nullopt});
  addCard(leaveOut);

  auto* windows = new SettingsCard(tr("Windows"));
  addRow(*windows,
         {Glyph::window, std::nullopt, Tint::teal(), tr("Window shadow"),
          tr("Windows that draw their own soft shadow keep it."), std::nullopt},
         bind(prefs, &Preferences::windowShadow, &Preferences::setWindowShadow));
  addRow(*windows,
         {Glyph::backdrop, std::nullopt, Tint::purple(), tr("Put windows on a background"),
          tr("Ready to post: the window on a gradient."),
          tr("You can still change or remove the background in the editor.")},
         bind(prefs, &Preferences::windowBackground, &Preferences::setWindowBackground));
  // Added directly, not through addRow above: the picker is no ToggleRow and has no place in
  // rows_. It follows the switch that shows and hides it.
  windows->addRow(makePresetPicker());
  addCard(windows);

  auto* privacy = new SettingsCard(tr("Privacy"));
  addRow(
      *privacy,
      {Glyph::redact, std::nullopt, Tint::green(), tr("Hide sensitive data automatically"),
       tr("E-mails, phones, cards, IBANs, keys and passwords are pixelated."),
       tr("Found on this computer by reading the capture's text. You can undo any of it in the editor. Off: "
          "use Hide "
          "Sensitive Data on a thumbnail or in the editor when you need it.")},
      bind(prefs, &Preferences::autoRedact, &Preferences::setAutoRedact));
  addCard(privacy);

  refresh();
  follow(prefs, [this] { refresh(); });
}

QWidget* CapturePane::makePresetPicker() {
  presets_ = new QWidget;
  auto* row = new QHBoxLayout(presets_);
  // The swatches' faces line up under the row titles; their buttons hold the ring's room.
  const int ringRoom = qRound(PresetSwatch::ringGap + PresetSwatch::ringWidth);
  row->setContentsMargins(RowDivider::leadingInset - ringRoom, 0, 0, 14 - ringRoom);
  row->setSpacing(8 - 2 * ringRoom);
  for (const BackgroundStyle::Preset preset : allCases<BackgroundStyle::Preset>()) {
    // Whether there is a background at all is the switch's setting, so `none` gets no swatch; were
    // it the stored preset, no swatch would be checked.
    if (preset == BackgroundStyle::Preset::none) continue;
    auto* swatch = new PresetSwatch(preset, presets_);
    // The page shows the stored preset; a click only stores it.
    connect(swatch, &QAbstractButton::clicked, this, [this, preset] {
      // The click has already toggled the swatch's own check, so a click on the chosen one has
      // just unchecked it. refresh() sets the checks from the stored preset again, even when its
      // value did not change.
      prefs_.setWindowBackgroundPreset(preset);
      refresh();
    });
    row->addWidget(swatch);
    swatches_.push_back(swatch);
  }
  row->addStretch();
  return presets_;
}

void CapturePane::refresh() {
  for (ToggleRow* row : rows_) row->refresh();
  // Hiding the picker leaves the stored preset alone, so the same swatch is ringed when the switch
  // comes back on.
  presets_->setVisible(prefs_.windowBackground());
  // The swatches are in no exclusive group: comparing each with the one stored preset is what
  // keeps a single ring.
  for (QAbstractButton* swatch : swatches_)
    swatch->setChecked(preset(*swatch) == prefs_.windowBackgroundPreset());
}

BackgroundStyle::Preset CapturePane::preset(const QAbstractButton& swatch) {
  // The cast is unchecked: pass only buttons taken from swatches(), as another kind of button is
  // undefined behaviour here.
  return static_cast<const PresetSwatch&>(swatch).preset();
}

}  // namespace tovi
