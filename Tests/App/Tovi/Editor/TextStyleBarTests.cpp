// The text style bar on the offscreen platform: the cycles, what the previews paint, the
// colour rings, the size number, and the undo steps its clicks and drags leave.
#include "Tovi/Editor/TextStyleBar.h"

#include "Tovi/Common/Preferences.h"
#include "Tovi/Editor/LiveSlider.h"
#include "Tovi/Editor/PaintedButton.h"

#include "EditorTestSupport.h"
#include "Support/ScratchPreferences.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <string>

namespace tovi {
namespace {

using Kind = Annotation::Kind;
using Background = TextStyle::Background;
using Alignment = TextStyle::Alignment;

// An editor with a style bar over its model and scratch preferences behind it. The members depend
// on each other in the order they are declared: the editor takes the preferences, the model refers
// into the editor, and the bar is built on the model. Reordering them would hand one of them an
// object that isn't constructed yet.
class TextStyleBarTest : public ::testing::Test {
 protected:
  // Runs once the members exist, so the bar is already there when the tool changes.
  TextStyleBarTest() { model.setTool(EditorTool::text); }

  // A text mark on the capture, selected as the canvas selects one.
  Annotation selectText(TextStyle style, double fontSize) {
    // The font size here is in the document's pixels, twice the points the bar shows: 44 is shown
    // as 22.
    const Annotation text(QUuid::createUuid(), Kind::text, {4, 4}, std::nullopt, {}, RGBA::Blue(), 2, false,
                          QStringLiteral("Hello"), fontSize, 0, std::nullopt, style);
    // Adding the mark goes on the undo stack, so tests that count steps take their starting count
    // after this helper returns.
    editor.add(text);
    model.setTool(EditorTool::select);
    model.select(text);
    // The copy keeps the mark as it was added, for comparing with the selection after an undo.
    return text;
  }

  test::ScratchPreferences prefs;
  // At scale 2, so sizes in points and in the document's pixels differ.
  Editor editor{*prefs, plain(200, 100), 2};
  EditorModel& model = editor.model;
  TextStyleBar bar{model};
};

// Every render ends up in one opaque format, so two images can be compared whole and their pixels
// probed by colour.
QImage render(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Sends the key straight to the control and handles it before returning, so the control needs
// neither focus nor a shown window.
void press(QWidget* control, Qt::Key key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(control, &event);
}

TEST_F(TextStyleBarTest, FiveFontClicksComeBackAndTheButtonKeepsItsWidth) {
  PaintedButton& button = *bar.fontButton();
  const int width = button.width();
  // Taken before the first click, as the picture that the other four fonts must differ from and
  // the fifth click must bring back.
  const QImage classic = render(button);
  QStringList titles;
  for (int i = 0; i < 5; ++i) {
    button.click();
    titles << title(model.textStyle().font);
    EXPECT_EQ(button.width(), width);
    // The fifth click, i = 4, is back at Classic, so only the first four must look different.
    if (i < 4) {
      EXPECT_NE(render(button), classic) << titles.back().toStdString() << " shows as classic";
    }
  }
  EXPECT_EQ(titles, QStringList({"Strong", "Serif", "Typewriter", "Hand", "Classic"}));
  EXPECT_EQ(render(button), classic);
  EXPECT_EQ(button.toolTip(), "Next font");
}

TEST_F(TextStyleBarTest, BackdropAndAlignmentCyclesComeBack) {
  std::vector<Background> backdrops;
  for (int i = 0; i < 4; ++i) {
    bar.backdropButton()->click();
    backdrops.push_back(model.textStyle().background);
  }
  EXPECT_EQ(backdrops, std::vector<Background>(
                           {Background::glow, Background::solid, Background::translucent, Background::none}));
  std::vector<Alignment> alignments;
  // Holds the symbol before any click first, so symbols[i] is the one after i clicks and
  // symbols[3] is the one after the full cycle.
  std::vector<QImage> symbols{render(*bar.alignmentButton())};
  for (int i = 0; i < 3; ++i) {
    bar.alignmentButton()->click();
    alignments.push_back(model.textStyle().alignment);
    symbols.push_back(render(*bar.alignmentButton()));
  }
  EXPECT_EQ(alignments, std::vector<Alignment>({Alignment::center, Alignment::right, Alignment::left}));
  EXPECT_NE(symbols[0], symbols[1]);
  EXPECT_NE(symbols[1], symbols[2]);
  EXPECT_EQ(symbols[0], symbols[3]);
}

TEST_F(TextStyleBarTest, OnlyBoldAndItalicChangeTheSample) {
  const QImage plainSample = render(*bar.fontButton());
  const char* names[] = {"bold", "italic", "underline", "strikethrough"};
  // Runs parallel to the names and to the order of the emphasis buttons, so the three must be
  // reordered together.
  const bool changesSample[] = {true, true, false, false};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    PaintedButton& toggle = *bar.emphasisButtons()[i];
    toggle.click();
    EXPECT_TRUE(toggle.isChecked());
    // Compares whether the sample changed with whether it should, so an underline that altered the
    // sample fails as surely as a bold that didn't.
    EXPECT_EQ(render(*bar.fontButton()) != plainSample, changesSample[i]);
    // Switching the toggle off again returns the style to the default, so each toggle is tried
    // alone against the same plain sample.
    toggle.click();
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(model.textStyle(), TextStyle());
  }
}

TEST_F(TextStyleBarTest, HasTheTooltips) {
  QStringList tips;
  for (const PaintedButton* toggle : bar.emphasisButtons()) tips << toggle->toolTip();
  EXPECT_EQ(tips, QStringList({"Bold", "Italic", "Underline", "Strikethrough"}));
  EXPECT_EQ(bar.backdropButton()->toolTip(),
            "Behind the text: nothing, a soft glow, a solid bar or a see-through bar (click to change)");
  EXPECT_EQ(bar.alignmentButton()->toolTip(), "Alignment");
  EXPECT_EQ(bar.sizeGroup()->toolTip(), "Text size");
  for (const PaintedButton* dot : bar.colorDots()) EXPECT_TRUE(dot->toolTip().isEmpty());
}

TEST_F(TextStyleBarTest, ASelectedTextIsShownAndRestyledUndoably) {
  const TextStyle serifGlow{.font = TextStyle::Font::serif,
                            .bold = true,
                            .background = Background::glow,
                            .alignment = Alignment::center};
  const Annotation text = selectText(serifGlow, 44);
  // Counted after the text is added and selected, so the expectations below see just what the bar
  // itself records.
  const std::size_t steps = model.undoStack().past.size();

  EXPECT_EQ(model.textStyle(), serifGlow);
  EXPECT_TRUE(bar.emphasisButtons()[0]->isChecked());
  EXPECT_FALSE(bar.emphasisButtons()[1]->isChecked());
  EXPECT_EQ(bar.shownSize(), "22") << "44 pixels at scale 2";
  EXPECT_DOUBLE_EQ(bar.sizeSlider()->realValue(), 22);
  EXPECT_TRUE(bar.colorDots()[4]->isChecked()) << "blue";
  EXPECT_EQ(model.undoStack().past.size(), steps) << "loading the style writes nothing";

  bar.emphasisButtons()[1]->click();
  // The other fields stay as they were, which shows that a toggle changes its own part of the
  // style and keeps the serif font, the glow and the centring.
  TextStyle italic = serifGlow;
  italic.italic = true;
  ASSERT_TRUE(model.selected());
  EXPECT_EQ(model.selected()->textStyle, italic);
  // Restyling a selected text also stores the style in the preferences.
  EXPECT_EQ(prefs->textStyle(), italic);
  EXPECT_EQ(model.undoStack().past.size(), steps + 1);

  bar.colorDots()[0]->click();
  EXPECT_EQ(model.selected()->color, RGBA::Red());
  EXPECT_EQ(model.undoStack().past.size(), steps + 2);

  // The first undo takes back the colour and the second the italic. Comparing the whole mark then
  // shows that nothing else about it changed.
  model.undo();
  model.undo();
  EXPECT_EQ(model.selected(), text);
}

// With no mark to restyle, the clicks still change the current style, colour and size, and the
// style and size reach the preferences. The document and its undo history stay untouched.
TEST_F(TextStyleBarTest, WithNothingSelectedClicksRecordNoStep) {
  bar.fontButton()->click();
  bar.emphasisButtons()[2]->click();
  bar.backdropButton()->click();
  bar.alignmentButton()->click();
  bar.colorDots()[3]->click();
  press(bar.sizeSlider(), Qt::Key_Right);

  const TextStyle expected{.font = TextStyle::Font::strong,
                           .underline = true,
                           .background = Background::glow,
                           .alignment = Alignment::center};
  EXPECT_EQ(model.textStyle(), expected);
  EXPECT_EQ(prefs->textStyle(), expected);
  EXPECT_EQ(model.color(), RGBA::Green());
  EXPECT_GT(prefs->textSize(), 20);
  EXPECT_FALSE(model.canUndo());
  EXPECT_TRUE(model.document().annotations.empty());
}

// What the backdrop preview paints, probed on a mid-grey window so that a white and a
// black letter both show.
TEST_F(TextStyleBarTest, BackdropPreviewsForWhiteAndBlack) {
  struct Case {
    const char* name;
    RGBA colour;
    Background backdrop;
    // With a solid backdrop this is the fill, which has the text's own colour; the letter then
    // takes the opposite one.
    QRgb bar;                  // inside the frame, away from the letter; grey where nothing is filled
    QRgb letter;               // the letter's colour
    std::optional<QRgb> glow;  // around the letter
    bool dashed;
  };
  // The palette's white and black; the letter on a solid bar is pure black or white.
  const QRgb grey = qRgb(128, 128, 128), white = RGBA::White().qColor().rgb(),
             black = RGBA::Black().qColor().rgb();
  const Case cases[] = {
      {"white solid", RGBA::White(), Background::solid, white, qRgb(0, 0, 0), std::nullopt, false},
      {"white glow", RGBA::White(), Background::glow, grey, white, qRgb(0, 0, 0), true},
      {"black solid", RGBA::Black(), Background::solid, black, qRgb(255, 255, 255), std::nullopt, false},
      {"black glow", RGBA::Black(), Background::glow, grey, black, qRgb(255, 255, 255), true},
      {"white, nothing behind", RGBA::White(), Background::none, grey, white, std::nullopt, true},
  };
  QPalette palette = bar.palette();
  // Mid-grey is at least 127 away from both black and white in each channel, beyond all the
  // tolerances used below, so bare window never counts as letter or glow.
  palette.setColor(QPalette::Window, QColor(grey));
  bar.setPalette(palette);
  PaintedButton& preview = *bar.backdropButton();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.setColor(c.colour);
    model.setTextStyle(TextStyle{.background = c.backdrop});
    const QImage shot = render(preview);
    // The probes below are fixed pixel positions, so they mean nothing at another size and the
    // test stops here.
    ASSERT_EQ(shot.size(), QSize(26, 22));

    EXPECT_TRUE(near(shot.pixel(3, 11), c.bar, 10)) << std::hex << shot.pixel(3, 11);
    // The letter's middle: the crossbar or a stem lies within a few points of the centre.
    int letterPixels = 0, glowPixels = 0;
    // Scans a box of 12 by 13 pixels around the centre and counts matches, as the exact pixels a
    // letter covers depend on the font. The glow gets a wider tolerance, 90 against 30, because it
    // blends into the grey.
    for (int y = 5; y < 18; ++y)
      for (int x = 7; x < 19; ++x) {
        if (near(shot.pixel(x, y), c.letter, 30)) ++letterPixels;
        if (c.glow && near(shot.pixel(x, y), *c.glow, 90)) ++glowPixels;
      }
    EXPECT_GE(letterPixels, 8);
    if (c.glow) {
      EXPECT_GE(glowPixels, 8) << "a glow of the other colour";
    }
    // The outline along the top edge: drawn and left out in turns when dashed, else
    // one colour (the bar, or nothing).
    int changes = 0;
    // Compares twelve neighbouring pairs along the top row and counts the switches between grey
    // and not grey. Dash, gap, dash, gap gives 3, while an even edge gives 0.
    for (int x = 7; x < 19; ++x)
      if (near(shot.pixel(x, 0), grey, 12) != near(shot.pixel(x + 1, 0), grey, 12)) ++changes;
    if (c.dashed)
      EXPECT_GE(changes, 3);
    else
      EXPECT_EQ(changes, 0);
  }
}

TEST_F(TextStyleBarTest, RingsOnlyTheDotOfTheExactColour) {
  struct Case {
    const char* name;
    RGBA colour;
    int ringed;  // the dot, -1 for none
  };
  // The last three rows are near misses or a colour outside the palette. A green raised by 1e-9 is
  // far below one step of an 8-bit channel, so it passes only if the colours are compared exactly
  // and not as painted.
  const Case cases[] = {
      {"red", RGBA::Red(), 0},
      {"orange", RGBA::Orange(), 1},
      {"white", RGBA::White(), 7},
      {"red, a little transparent", RGBA::Red().withAlpha(0.99), -1},
      {"red, a hair greener", RGBA(RGBA::Red().red, RGBA::Red().green + 1e-9, RGBA::Red().blue, 1), -1},
      {"grey", RGBA(0.5, 0.5, 0.5, 1), -1},
  };
  ASSERT_EQ(bar.colorDots().size(), 8u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.setColor(c.colour);
    // No index equals -1, so those rows expect every dot to be unchecked.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bar.colorDots()[std::size_t(i)]->isChecked(), i == c.ringed) << i;
  }
  // The ring is painted outside the dot in the accent colour.
  model.setColor(RGBA::Green());
  QPalette palette = bar.palette();
  palette.setColor(QPalette::Highlight, QColor(255, 0, 255));
  palette.setColor(QPalette::Window, Qt::white);
  bar.setPalette(palette);
  // The same pixel is read on two dots: green, the current colour, shows the accent there, and its
  // unringed neighbour shows the white window.
  EXPECT_TRUE(near(render(*bar.colorDots()[3]).pixel(10, 1), qRgb(255, 0, 255), 40));
  EXPECT_TRUE(near(render(*bar.colorDots()[2]).pixel(10, 1), qRgb(255, 255, 255), 10));
}

TEST_F(TextStyleBarTest, ShowsTheSizeAsAWholeNumber) {
  struct Case {
    double points;
    const char* shown;
    double slider;
  };
  // The number follows the model and the slider follows its own range: 120.7 is shown as 120 with
  // the knob at 80, and 6.5 as 6 with the knob at 10. Fractions are dropped, not rounded, so 79.99
  // gives 79.
  const Case cases[] = {{20.0, "20", 20},     {33.9, "33", 33.9}, {10, "10", 10},
                        {79.99, "79", 79.99}, {120.7, "120", 80}, {6.5, "6", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    model.setTextSize(c.points);
    EXPECT_EQ(bar.shownSize(), c.shown);
    EXPECT_DOUBLE_EQ(bar.sizeSlider()->realValue(), c.slider);
    EXPECT_DOUBLE_EQ(model.textSize(), c.points) << "showing a size never writes one";
  }
  const LiveSlider& slider = *bar.sizeSlider();
  EXPECT_DOUBLE_EQ(slider.valueAt(slider.minimum()), 10);
  EXPECT_DOUBLE_EQ(slider.valueAt(slider.maximum()), 80);
}

// One drag of the size slider over a selected text is one undo step, however many values
// it passes through: a step per value would push the earlier history out of the stack.
TEST_F(TextStyleBarTest, ASizeDragOverASelectedTextIsOneStep) {
  const Annotation text = selectText(TextStyle(), 40);
  const std::size_t steps = model.undoStack().past.size();
  LiveSlider& slider = *bar.sizeSlider();

  // Marks the slider as held, as a pointer press would, so the moves up to the release belong to
  // one drag.
  slider.setSliderDown(true);
  double last = 0;
  for (int i = 0; i < 30; ++i) {
    // Steps in the slider's own integer units, which realValue turns into points. Each of the 30
    // moves gives a new size, so a step per value would leave 30 entries instead of one.
    slider.setSliderPosition(slider.value() + 97);
    last = slider.realValue();
    ASSERT_TRUE(model.selected());
    // The slider is in points and the mark in document pixels, hence the factor of 2.
    EXPECT_DOUBLE_EQ(model.selected()->fontSize, last * 2) << "the text follows the drag";
    EXPECT_DOUBLE_EQ(prefs->textSize(), last);
  }
  slider.setSliderDown(false);

  EXPECT_EQ(model.undoStack().past.size(), steps + 1);
  EXPECT_EQ(bar.shownSize(), QString::number(int(last)));
  EXPECT_DOUBLE_EQ(prefs->textSize(), last);
  model.undo();
  // A single undo returns to the size before the drag, not to the last value but one.
  EXPECT_EQ(model.selected(), text);
  EXPECT_EQ(model.undoStack().past.size(), steps);

  // A key step is a step of its own.
  model.select(text);
  // No drag is open here, so two presses give two steps.
  press(&slider, Qt::Key_Right);
  press(&slider, Qt::Key_Right);
  EXPECT_EQ(model.undoStack().past.size(), steps + 2);
  EXPECT_GT(model.selected()->fontSize, 40);
}

}  // namespace
}  // namespace tovi
