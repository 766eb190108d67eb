/*
 * Lays out a row of text controls and ties it to the editor model in a one-way loop. A click or
 * slider move writes the model; the model's change signals call showStyle(), which sets the
 * checked states, the slider and the number, and asks the painted buttons to repaint. Those
 * buttons read the font, backdrop, colour and alignment from the model while painting, so they
 * hold no copy that could go stale, but the model has to outlive the row. The emphasis table and
 * the palette are indexed in step with their buttons, in the constructor and in showStyle() alike.
 */
#include "Tovi/Editor/TextStyleBar.h"

#include "Tovi/Editor/ColorSwatch.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/LiveSlider.h"
#include "Tovi/Editor/PaintedButton.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <utility>

namespace tovi {

namespace {

using Weight = FontCatalog::Weight;

constexpr int controlSpacing = 10;
constexpr QSize symbolButtonSize{26, 22};
// Slider positions per point of text size.
constexpr double sizeSteps = 100;

// A symbol centred in `box`, `side` points square.
void drawSymbol(QPainter& painter, const QWidget& widget, const QString& name, qreal side, const QRectF& box,
                const QColor& colour) {
  // Half a side back from the centre on both axes: 13 points in a 26 by 22 box start at (6.5,
  // 4.5).
  const QPointF at(box.center().x() - side / 2, box.center().y() - side / 2);
  // The target rectangle sets the drawn size in points; the device pixel ratio passed to render()
  // is for sharpness on dense screens.
  painter.drawImage(QRectF(at, QSizeF(side, side)),
                    SymbolIcon::render(name, side, widget.devicePixelRatioF(), colour));
}

// "Aa" in the style's font, the font's title and the cycle symbol, on a light plate. The
// title has a fixed width, so the button keeps its width through the cycle.
class FontButton final : public PaintedButton {
 public:
  static constexpr qreal margin = 8, sampleWidth = 30, gap = 6, titleWidth = 74, cycleSide = 10;

  // The width adds up the parts that paintEvent() steps through: 16 + 30 + 74 + 10 + 12 = 142
  // points. A part added to the painting has to be added here too.
  FontButton(const EditorModel& model, QWidget* parent)
      : PaintedButton({int(2 * margin + sampleWidth + titleWidth + cycleSide + 2 * gap), 26},
                      TextStyleBar::tr("Next font"), parent),
        model_(model) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(SettingsStyle::rounded(rect(), 7), SettingsStyle::primary(*this, 0.1 * 0.7));
    painter.setPen(SettingsStyle::primary(*this));

    const TextFont face = model_.textStyle().makeFont(15);
    const QFontMetricsF metrics(face.font);
    const QString sample = QStringLiteral("Aa");
    // Centres the font's full line height, not the letters alone. With a height of 26, an ascent
    // of 14 and a descent of 4 the baseline is at 18, which leaves 4 points above and 4 below.
    const qreal baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    // Keeps the shear below to the sample. It maps x to x + slant * (baseline - y): points on the
    // baseline stay where they are, and one 10 points above it moves right by 10 * slant, so the
    // letters lean without drifting out of their place.
    painter.save();
    painter.setFont(face.font);
    // A face without an italic leans like the text on the canvas does.
    if (face.slant != 0)
      painter.setTransform(QTransform(1, 0, -face.slant, 1, face.slant * baseline, 0), true);
    painter.drawText(QPointF(margin + (sampleWidth - metrics.horizontalAdvance(sample)) / 2, baseline),
                     sample);
    painter.restore();

    // The title starts at 8 + 30 + 6 = 44 and the cycle symbol at 44 + 74 + 6 = 124; the symbol
    // ends at 134, which leaves the right margin of 8.
    qreal x = margin + sampleWidth + gap;
    painter.setFont(FontCatalog::systemFont(12, Weight::medium));
    painter.drawText(QRectF(x, 0, titleWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     title(model_.textStyle().font));
    x += titleWidth + gap;
    drawSymbol(painter, *this, QStringLiteral("arrow.triangle.2.circlepath"), cycleSide,
               QRectF(x, 0, cycleSide, height()), SettingsStyle::secondary(*this));
  }

 private:
  const EditorModel& model_;
};

// A symbol at 13 points; while checked it is drawn in the accent colour on an accent plate.
class SymbolButton final : public PaintedButton {
 public:
  // Takes a function rather than a name: it is called at each paint, so a symbol that depends on
  // the model is current after a plain update().
  SymbolButton(std::function<QString()> symbol, const QString& toolTip, QWidget* parent)
      : PaintedButton(symbolButtonSize, toolTip, parent), symbol_(std::move(symbol)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = SettingsStyle::accent(*this);
    if (isChecked()) {
      QColor plate = accent;
      plate.setAlphaF(0.25f);
      painter.fillPath(SettingsStyle::rounded(rect(), 5), plate);
    }
    drawSymbol(painter, *this, symbol_(), 13, rect(), isChecked() ? accent : SettingsStyle::primary(*this));
  }

 private:
  std::function<QString()> symbol_;
};

// What is behind the text, in the current colour, around a bold "A".
class BackdropButton final : public PaintedButton {
 public:
  BackdropButton(const EditorModel& model, QWidget* parent)
      : PaintedButton(
            symbolButtonSize,
            TextStyleBar::tr("Behind the text: nothing, a soft glow, a solid bar or a see-through bar "
                             "(click to change)"),
            parent),
        model_(model) {}

 protected:
  // Paints in two steps: the plate or outline for the backdrop, then the letter over it. No
  // backdrop and the glow share the dashed outline and differ in the letter's halo alone.
  void paintEvent(QPaintEvent*) override {
    using Background = TextStyle::Background;
    constexpr qreal radius = 5;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Background background = model_.textStyle().background;
    const RGBA& colour = model_.color();
    const QColor contrast = colour.prefersDarkText() ? Qt::black : Qt::white;
    const QRectF box(rect());
    switch (background) {
      case Background::none:
      case Background::glow: {
        QPen dashed(SettingsStyle::secondary(*this), 1);
        // Dash lengths count in pen widths; with a pen of 1 they are 3 points drawn and 2 left
        // out.
        dashed.setDashPattern({3, 2});
        painter.setPen(dashed);
        // A stroke is centred on its path, so half a point of inset keeps the whole line inside
        // the button, and the radius shrinks by the same half to stay parallel to the plate's
        // corners.
        painter.drawPath(SettingsStyle::rounded(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
        break;
      }
      case Background::solid:
        painter.fillPath(SettingsStyle::rounded(box, radius), colour.qColor());
        break;
      case Background::translucent:
        // Scales the colour's own alpha instead of replacing it: a colour at 0.8 gives a plate at
        // 0.28.
        painter.fillPath(SettingsStyle::rounded(box, radius), colour.withAlpha(colour.alpha * 0.35).qColor());
        break;
    }

    const QFont font = FontCatalog::systemFont(13, Weight::bold);
    const QFontMetricsF metrics(font);
    const QString letter = QStringLiteral("A");
    // The letter is a path, not drawn text, because the glow has to stroke its outline.
    QPainterPath glyph;
    // Centred by the height of a capital, as "A" has no descender. In a height of 22 a cap height
    // of 9 puts the baseline at 15.5, with 6.5 points above the letter and 6.5 below.
    glyph.addText(box.center().x() - metrics.horizontalAdvance(letter) / 2,
                  (height() + metrics.capHeight()) / 2, font, letter);
    // Stroked before the fill so that the letter lies on top. The strokes reach 2.5 and 1.25
    // points outside the outline; where both cover, the strength is 0.45 + 0.55 * 0.45, about 0.7,
    // so the halo fades outward.
    if (background == Background::glow) {
      // Two soft outlines of the glow colour stand for the glow's two stacked shadows.
      for (const qreal width : {5.0, 2.5}) {
        QColor glow = contrast;
        glow.setAlphaF(0.45f);
        painter.strokePath(glyph, QPen(glow, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      }
    }
    // On the solid plate a letter in the current colour would vanish, as the plate has that same
    // colour.
    painter.fillPath(glyph, background == Background::solid ? contrast : colour.qColor());
  }

 private:
  const EditorModel& model_;
};

// The small-text symbol before the size slider.
class SizeSymbol final : public QWidget {
 public:
  static constexpr qreal side = 11;

  explicit SizeSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(int(side), int(side)); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    drawSymbol(painter, *this, QStringLiteral("textformat.size.smaller"), side, rect(),
               SettingsStyle::secondary(*this));
  }
};

QString alignmentSymbol(TextStyle::Alignment alignment) {
  switch (alignment) {
    case TextStyle::Alignment::left:
      return QStringLiteral("text.alignleft");
    case TextStyle::Alignment::center:
      return QStringLiteral("text.aligncenter");
    case TextStyle::Alignment::right:
      return QStringLiteral("text.alignright");
  }
  // Reached just by a value that is none of the enumerators. Without a default label the compiler
  // can warn when a new alignment is not handled above.
  return {};
}

// One toggle of the row. The member pointer lets the same loop code write the field on a click and
// read it back for the checked state.
struct Emphasis {
  const char* title;
  const char* symbol;
  bool TextStyle::*field;
};
// The order is the one emphasisButtons() promises, and the length has to match the emphasis_
// array. The titles are only marked for translation here; tr() looks them up when the buttons are
// made.
constexpr std::array<Emphasis, 4> emphases{{
    {QT_TRANSLATE_NOOP("tovi::TextStyleBar", "Bold"), "bold", &TextStyle::bold},
    {QT_TRANSLATE_NOOP("tovi::TextStyleBar", "Italic"), "italic", &TextStyle::italic},
    {QT_TRANSLATE_NOOP("tovi::TextStyleBar", "Underline"), "underline", &TextStyle::underline},
    {QT_TRANSLATE_NOOP("tovi::TextStyleBar", "Strikethrough"), "strikethrough", &TextStyle::strikethrough},
}};

// A row of widgets `spacing` apart, centred vertically.
QHBoxLayout* row(int spacing) {
  auto* layout = new QHBoxLayout;
  layout->setSpacing(spacing);
  // A layout set on a widget would otherwise take the style's default margins and push the
  // controls in from the edges.
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

}  // namespace

TextStyleBar::TextStyleBar(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  auto* bar = row(controlSpacing);
  setLayout(bar);
  // Each click writes one field of the model's style, the rest as it is.
  const auto restyle = [this](const std::function<void(TextStyle&)>& edit) {
    // Edits a copy read at the time of the click, so changes made elsewhere since the row was
    // built are kept.
    TextStyle style = model_.textStyle();
    edit(style);
    model_.setTextStyle(style);
  };

  font_ = new FontButton(model_, this);
  // The handlers take restyle by value, since the local is gone by the first click; what it
  // captures is this, which is also the connection's context, so the connection ends with the row.
  connect(font_, &QAbstractButton::clicked, this,
          [restyle] { restyle([](TextStyle& style) { style.font = next(style.font); }); });
  bar->addWidget(font_, 0, Qt::AlignVCenter);

  auto* toggles = row(2);
  for (std::size_t i = 0; i < emphases.size(); ++i) {
    const Emphasis emphasis = emphases[i];
    emphasis_[i] = new SymbolButton([emphasis] { return QString::fromLatin1(emphasis.symbol); },
                                    tr(emphasis.title), this);
    // The click flips the field in the model, not the button; the checked state follows when the
    // model's signal reaches showStyle().
    connect(emphasis_[i], &QAbstractButton::clicked, this, [restyle, field = emphasis.field] {
      restyle([field](TextStyle& style) { style.*field = !(style.*field); });
    });
    toggles->addWidget(emphasis_[i], 0, Qt::AlignVCenter);
  }
  bar->addLayout(toggles);

  backdrop_ = new BackdropButton(model_, this);
  connect(backdrop_, &QAbstractButton::clicked, this,
          [restyle] { restyle([](TextStyle& style) { style.background = next(style.background); }); });
  bar->addWidget(backdrop_, 0, Qt::AlignVCenter);

  // Shares the emphasis buttons' class, but its symbol function reads the model, so the picture
  // changes with the alignment.
  alignment_ = new SymbolButton([this] { return alignmentSymbol(model_.textStyle().alignment); },
                                tr("Alignment"), this);
  connect(alignment_, &QAbstractButton::clicked, this,
          [restyle] { restyle([](TextStyle& style) { style.alignment = next(style.alignment); }); });
  bar->addWidget(alignment_, 0, Qt::AlignVCenter);

  auto* dots = row(5);
  // dots_ has to keep the palette's order: showStyle() compares dot i with palette colour i.
  for (const RGBA& colour : RGBA::palette()) {
    auto* dot = new ColorSwatch(colour, 14, QString(), this);
    connect(dot, &QAbstractButton::clicked, this, [this, colour] { model_.setColor(colour); });
    dots->addWidget(dot, 0, Qt::AlignVCenter);
    dots_.push_back(dot);
  }
  bar->addLayout(dots);

  sizeGroup_ = new QWidget(this);
  sizeGroup_->setToolTip(tr("Text size"));
  auto* size = row(4);
  sizeGroup_->setLayout(size);
  size->addWidget(new SizeSymbol(sizeGroup_), 0, Qt::AlignVCenter);
  // The range of 10 to 80 points at 100 positions per point gives 7000 steps of 0.01 point.
  sizeSlider_ = new LiveSlider(
      model_, 10, 80, sizeSteps,
      [this](double points, bool live) {
        if (live)
          model_.liveSetTextSize(points);
        else
          model_.setTextSize(points);
      },
      sizeGroup_);
  sizeSlider_->setFixedWidth(110);
  size->addWidget(sizeSlider_, 0, Qt::AlignVCenter);
  sizeNumber_ = new QLabel(sizeGroup_);
  // A fixed width keeps the row still while the digits change; the slider's range has two digits
  // throughout.
  sizeNumber_->setFixedWidth(20);
  sizeNumber_->setAlignment(Qt::AlignCenter);
  sizeNumber_->setFont(FontCatalog::monospacedSystemFont(11, Weight::regular));
  // The palette's placeholder colour is its text at half strength: the secondary style.
  sizeNumber_->setForegroundRole(QPalette::PlaceholderText);
  size->addWidget(sizeNumber_, 0, Qt::AlignVCenter);
  bar->addWidget(sizeGroup_, 0, Qt::AlignVCenter);

  connect(&model_, &EditorModel::textStyleChanged, this, &TextStyleBar::showStyle);
  connect(&model_, &EditorModel::textSizeChanged, this, &TextStyleBar::showStyle);
  connect(&model_, &EditorModel::colorChanged, this, &TextStyleBar::showStyle);
  // The signals tell of later changes only, so the first state has to be shown by hand.
  showStyle();
}

// Cuts before formatting, because formatting with no decimals would round: 17.9 becomes "17", not
// "18".
QString TextStyleBar::sizeText(double points) { return QString::number(std::trunc(points), 'f', 0); }

// Reads the label rather than the model, so it tells what is really on screen.
QString TextStyleBar::shownSize() const { return sizeNumber_->text(); }

// Refreshes the whole row whichever signal came. setChecked() emits toggled() but not clicked(),
// and the buttons' handlers above listen to clicked(), so showing the model does not write it
// again.
void TextStyleBar::showStyle() {
  const TextStyle& style = model_.textStyle();
  for (std::size_t i = 0; i < emphases.size(); ++i) emphasis_[i]->setChecked(style.*emphases[i].field);
  const std::vector<RGBA>& palette = RGBA::palette();
  // A current colour outside the palette leaves all dots unchecked.
  for (std::size_t i = 0; i < dots_.size(); ++i) dots_[i]->setChecked(palette[i] == model_.color());
  sizeSlider_->display(model_.textSize());
  sizeNumber_->setText(sizeText(model_.textSize()));
  // The painted buttons draw the model as it is now.
  for (QWidget* shown :
       {static_cast<QWidget*>(font_), static_cast<QWidget*>(backdrop_), static_cast<QWidget*>(alignment_)})
    shown->update();
}

}  // namespace tovi
