/*
 * Builds and paints the bar of choices for a selection. The constructor picks the row of buttons
 * by the model's purpose, and each button paints itself through ToolbarButton. Presses on actions,
 * the timer and cancel go to the model, while the recording switches and the format go to the
 * settings. Shown state comes back by signals from those two, so the bar keeps no copy of its own.
 */
#include "Tovi/Capture/SelectionToolbar.h"

#include "Tovi/Capture/SelectionModel.h"
#include "Tovi/Capture/SelectionSettings.h"
#include "Tovi/Capture/SelectionToolbarModel.h"
#include "Tovi/Capture/SelectionView.h"
#include "Tovi/Icons/GlyphImages.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace tovi {

namespace {

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

QFont primaryFont() { return FontCatalog::systemFont(13, FontCatalog::Weight::semibold); }
QFont menuFont() { return FontCatalog::systemFont(13, FontCatalog::Weight::regular); }
QFont segmentFont() { return FontCatalog::systemFont(12, FontCatalog::Weight::medium); }

// sizeHint() and paintEvent() both lay out from these values, so the measured width matches what
// is drawn.
constexpr double primaryPadding = 12;
constexpr double primaryHeight = 28;
constexpr double labelGap = 6;
constexpr int segmentWidth = 60;

// One button of the bar, drawn by itself in white: an icon (30 x 26), a toggle (an icon
// on a light rounded plate while on), the primary button (glyph and title on the accent
// colour, capsule-shaped), a segment of the format picker, or the timer menu (glyph and
// title, opening its menu at once).
class ToolbarButton final : public QToolButton {
 public:
  // Fixed at construction. sizeHint() and paintEvent() both branch on it, so a new style needs a
  // case in each.
  enum class Style { icon, toggle, primary, segment, menu };

  ToolbarButton(Style style, QWidget* parent) : QToolButton(parent), style_(style) {
    // A click must leave the keyboard focus with the selection view.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (style == Style::menu) setPopupMode(QToolButton::InstantPopup);
  }

  // The picture and its size in points; drawn in white.
  void setDrawing(IconDrawing drawing, double size) {
    // Asks only for a repaint. The width of a primary or menu button also depends on the drawing
    // size, so set that before the button joins a layout.
    drawing_ = std::move(drawing);
    drawingSize_ = size;
    update();
  }

  QSize sizeHint() const override {
    switch (style_) {
      case Style::icon:
      case Style::toggle:
        return {30, 26};
      case Style::segment:
        return {segmentWidth, 22};
      case Style::primary:
      case Style::menu:
        // Rounded up so that a fractional text width is not cut. With a 15 point glyph and a title
        // 60.4 wide, a primary button needs 15 + 6 + 60.4 + 24 = 105.4, giving 106; a menu button
        // needs 89.4, giving 90.
        return {int(std::ceil(labelWidth() + (style_ == Style::primary ? 2 * primaryPadding : 8))),
                int(primaryHeight)};
    }
    return {};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  // The base class is not called, so the platform style adds no frame or menu arrow.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath plate;
    switch (style_) {
      case Style::toggle:
      case Style::segment:
        // The path is built even when unchecked, because the pressed highlight below fills it too.
        plate.addRoundedRect(box, 6, 6);
        if (isChecked()) p.fillPath(plate, white(0.18));
        break;
      case Style::primary: {
        // Half the height as radius makes the ends semicircles: 14 for a button 28 high.
        plate.addRoundedRect(box, box.height() / 2, box.height() / 2);
        // The Active group is named explicitly so that the accent does not fade when the overlay
        // is not the active window.
        QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
        if (isDown()) accent = accent.darker(115);
        p.fillPath(plate, accent);
        break;
      }
      case Style::icon:
      case Style::menu:
        plate.addRoundedRect(box, 6, 6);
        break;
    }
    // Laid over the checked plate, if there is one. The primary button has already shown its press
    // by darkening the accent.
    if (isDown() && style_ != Style::primary) p.fillPath(plate, white(0.12));

    if (style_ == Style::icon || style_ == Style::toggle) {
      // Centred: a 14 point picture in a 30 x 26 button starts at (8, 6).
      drawPicture(p, {(width() - drawingSize_) / 2, (height() - drawingSize_) / 2});
      return;
    }
    if (style_ == Style::segment) {
      p.setFont(segmentFont());
      p.setPen(isChecked() ? white(1) : white(0.75));
      p.drawText(box, Qt::AlignCenter, text());
      return;
    }
    // The menu's 4 is half of the 8 that sizeHint() adds. The text rectangle below runs past the
    // right edge, which does not matter because the text is aligned left.
    const double left = style_ == Style::primary ? primaryPadding : 4;
    drawPicture(p, {left, (height() - drawingSize_) / 2});
    p.setFont(font());
    p.setPen(Qt::white);
    p.drawText(QRectF(left + drawingSize_ + labelGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
               text());
  }

 private:
  double labelWidth() const {
    return drawingSize_ + labelGap + QFontMetricsF(font()).horizontalAdvance(text());
  }
  void drawPicture(QPainter& p, QPointF at) const {
    // An empty drawing paints nothing. Rendering at the current device pixel ratio keeps the
    // picture sharp on a scaled display.
    if (drawing_)
      p.drawImage(at, DrawnIconEngine::render(drawing_, drawingSize_, devicePixelRatioF(), Qt::white));
  }

  Style style_;
  IconDrawing drawing_;
  double drawingSize_ = 0;
};

// A recording switch: which setting it shows and flips, and its two symbols.
struct Switch {
  // Untranslated; makeSwitch() translates it. The struct is copied into handlers that live as long
  // as the button, so these pointers must stay valid that long, as string literals do.
  const char* help;
  const char* on;
  const char* off;
  SelectionSettings::Switch which;
};

// A toggle showing and flipping its setting; the setting decides what it shows, whoever
// changes it.
ToolbarButton* makeSwitch(QWidget* parent, SelectionSettings& settings, Switch s) {
  auto* button = new ToolbarButton(ToolbarButton::Style::toggle, parent);
  button->setCheckable(true);
  button->setToolTip(SelectionToolbar::tr(s.help));
  // Captures the settings by reference, so they must outlive the button.
  const auto show = [&settings, button, s] {
    const bool on = settings.isOn(s.which);
    button->setChecked(on);
    // A symbol that is not found leaves the toggle without a picture, but still working.
    button->setDrawing(SymbolIcon::drawing(QString::fromLatin1(on ? s.on : s.off)).value_or(IconDrawing()),
                       14);
  };
  show();
  // Qt has already flipped the checked state when clicked arrives. The handler flips the stored
  // setting instead, and show() then sets the button from it, so the two agree even if the setting
  // did not change.
  QObject::connect(button, &QToolButton::clicked, button, [&settings, s, show] {
    settings.setOn(s.which, !settings.isOn(s.which));
    show();
  });
  // With the button as context, the connection ends when the button is destroyed. setChecked()
  // does not emit clicked, so this cannot loop back into setOn().
  QObject::connect(&settings, &SelectionSettings::recordingChanged, button, show);
  return button;
}

}  // namespace

SelectionToolbar::SelectionToolbar(SelectionToolbarModel& model, SelectionSettings& settings, QWidget* parent)
    : QWidget(parent), model_(model), settings_(settings) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  QPalette dark = palette();
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    dark.setColor(role, Qt::white);
  setPalette(dark);

  // Installed first, because the add functions below reach it through layout().
  auto* row = new QHBoxLayout(this);
  row->setSpacing(4);
  row->setContentsMargins(8, 6, 8, 6);

  const auto primary = [this, row](const QString& title, Glyph glyph, std::function<void()> action) {
    auto* button = new ToolbarButton(ToolbarButton::Style::primary, this);
    button->setFont(primaryFont());
    button->setText(title);
    button->setDrawing(GlyphImages::drawing(glyph), 15);
    connect(button, &QToolButton::clicked, this, std::move(action));
    row->addWidget(button, 0, Qt::AlignVCenter);
  };

  // Widgets are added in reading order, so the order of calls in each case is the order on the
  // bar.
  switch (model.purpose()) {
    case SelectionPurpose::scroll:
      primary(tr("Start Scrolling Capture"), Glyph::scrolling,
              [this] { model_.perform(SelectionAction::scroll()); });
      break;
    case SelectionPurpose::record:
      addRecording();
      // The action is worked out at the press, so a format switched on the bar meanwhile counts.
      primary(tr("Record"), Glyph::record,
              [this] { model_.perform(SelectionModel::recordAction(settings_)); });
      break;
    case SelectionPurpose::screenshot:
    case SelectionPurpose::text:
    case SelectionPurpose::allInOne:
      addActions();
      addTimerMenu();
      // Asked at the press as well, unlike the buttons of addActions(), whose actions are fixed.
      primary(tr("Capture"), Glyph::area, [this] { model_.perform(model_.captureAction()); });
      break;
  }

  auto* cancel = new ToolbarButton(ToolbarButton::Style::icon, this);
  cancel->setToolTip(tr("Cancel"));
  cancel->setDrawing(GlyphImages::drawing(Glyph::close), 16);
  connect(cancel, &QToolButton::clicked, this, [this] { model_.cancel(); });
  row->addWidget(cancel, 0, Qt::AlignVCenter);
}

void SelectionToolbar::addActions() {
  const std::array<std::tuple<Glyph, QString, SelectionAction>, 6> actions{{
      {Glyph::copy, tr("Capture"), SelectionAction::capture()},
      {Glyph::captureText, tr("Copy Text"), SelectionAction::text()},
      {Glyph::pin, tr("Pin to Screen"), SelectionAction::pin()},
      {Glyph::scrolling, tr("Scrolling Capture"), SelectionAction::scroll()},
      {Glyph::record, tr("Record Video"), SelectionAction::recordVideo()},
      {Glyph::gif, tr("Record GIF"), SelectionAction::recordGIF()},
  }};
  for (const auto& [glyph, help, action] : actions) {
    auto* button = new ToolbarButton(ToolbarButton::Style::icon, this);
    button->setToolTip(help);
    button->setDrawing(GlyphImages::drawing(glyph), 16);
    // The action is copied into the handler, as the array ends with this function.
    connect(button, &QToolButton::clicked, this, [this, action] { model_.perform(action); });
    layout()->addWidget(button);
  }
}

void SelectionToolbar::addTimerMenu() {
  auto* button = new ToolbarButton(ToolbarButton::Style::menu, this);
  button->setToolTip(tr("Capture after a delay"));
  button->setFont(menuFont());
  button->setDrawing(GlyphImages::drawing(Glyph::timer), 15);
  button->setText(model_.timerTitle());
  auto* menu = new QMenu(button);
  const std::array<std::pair<QString, int>, 4> choices{{
      {tr("No Timer"), 0},
      {tr("3 Seconds"), 3},
      {tr("5 Seconds"), 5},
      {tr("10 Seconds"), 10},
  }};
  // A choice only sets the model's timer, with 0 for none; nothing is captured yet. The title
  // follows through timerChanged.
  for (const auto& [title, seconds] : choices)
    menu->addAction(title, this, [this, seconds] { model_.setTimer(seconds); });
  button->setMenu(menu);
  // The button is as wide as its title, so the layout has to measure it again after a change.
  connect(&model_, &SelectionToolbarModel::timerChanged, button, [this, button] {
    button->setText(model_.timerTitle());
    button->updateGeometry();
  });
  layout()->addWidget(button);
}

void SelectionToolbar::addRecording() {
  using Which = SelectionSettings::Switch;
  // In each row the first symbol is for on, the second for off. QT_TR_NOOP only marks the text for
  // translation under this class, which is why makeSwitch() calls SelectionToolbar::tr.
  const std::array<Switch, 4> switches{{
      {QT_TR_NOOP("Show clicks"), "cursorarrow.click.2", "cursorarrow", Which::showClicks},
      {QT_TR_NOOP("Show keystrokes"), "keyboard.fill", "keyboard", Which::showKeys},
      {QT_TR_NOOP("Record computer audio"), "speaker.wave.2.fill", "speaker.slash", Which::systemAudio},
      {QT_TR_NOOP("Record microphone"), "mic.fill", "mic.slash", Which::microphone},
  }};
  for (const Switch& s : switches) layout()->addWidget(makeSwitch(this, settings_, s));

  auto* divider = new QWidget(this);
  divider->setFixedSize(1, 22);
  // A plain widget paints its Window colour only with this set.
  divider->setAutoFillBackground(true);
  QPalette line = divider->palette();
  line.setColor(QPalette::Window, white(0.25));
  divider->setPalette(line);
  layout()->addWidget(divider);

  auto* picker = new QWidget(this);
  // Two segments of 60 with no spacing or margins fill these 120 exactly.
  picker->setFixedWidth(2 * segmentWidth);
  auto* segments = new QHBoxLayout(picker);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  // A button group is exclusive by default, so checking one segment unchecks the other.
  auto* group = new QButtonGroup(picker);
  const std::array<std::pair<QString, VideoFormat>, 2> formats{
      {{tr("Video"), VideoFormat::mp4}, {tr("GIF"), VideoFormat::gif}}};
  for (const auto& [title, format] : formats) {
    auto* segment = new ToolbarButton(ToolbarButton::Style::segment, picker);
    segment->setCheckable(true);
    segment->setText(title);
    segment->setChecked(settings_.recordFormat() == format);
    group->addButton(segment);
    connect(segment, &QToolButton::clicked, this, [this, format] { settings_.setRecordFormat(format); });
    // In an exclusive group, unchecking the checked segment has no effect. The change comes from
    // the segment that matches the new format checking itself, so the order in which the two
    // handlers run does not matter.
    connect(&settings_, &SelectionSettings::recordingChanged, segment,
            [this, segment, format] { segment->setChecked(settings_.recordFormat() == format); });
    segments->addWidget(segment);
  }
  layout()->addWidget(picker);
}

void SelectionToolbar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  const double radius = box.height() / 2;
  QPainterPath capsule;
  capsule.addRoundedRect(box, radius, radius);
  p.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.78f));
  p.setPen(QPen(white(0.14), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

}  // namespace tovi
