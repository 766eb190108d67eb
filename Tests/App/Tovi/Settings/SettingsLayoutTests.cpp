// The frame of the settings pages: cards with their captions, the centred page column, the
// row divider and the symbols the pages ask for.
#include "Tovi/Settings/SettingsPage.h"

#include "SettingsTestSupport.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Settings/RowDivider.h"
#include "Tovi/Settings/SettingsCard.h"
#include "Tovi/Settings/ToggleRow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Shared by each row of the card test below, which is compared with a picture, so changing it
// changes that picture.
const QColor tint(52, 199, 89);

// The label's own string is compared, so the capitals must be in the text the card sets and not
// only in the way a font draws it.
TEST(SettingsCard, CaptionIsCapitalisedAndAbsentWithoutATitle) {
  SettingsCard captioned(QStringLiteral("After a capture"));
  ASSERT_NE(captioned.caption(), nullptr);
  EXPECT_EQ(captioned.caption()->text(), QStringLiteral("AFTER A CAPTURE"));
  EXPECT_NEAR(captioned.caption()->font().letterSpacing(), 0.6, 0.01);

  // Only a missing title drops the caption: caption() is then null, so callers must test it before
  // use. The positions are read after show(), since a child widget that was never laid out also
  // sits at y 0 and the check would prove nothing.
  SettingsCard bare(std::nullopt);
  bare.addRow(new RowDivider);
  bare.resize(300, 80);
  bare.show();
  EXPECT_EQ(bare.caption(), nullptr);
  EXPECT_EQ(bare.body()->y(), 0) << "no gap above the body";

  captioned.addRow(new RowDivider);
  captioned.resize(300, 80);
  captioned.show();
  // Strictly greater: a body starting right under a caption placed at y 0 would be equal, so some
  // space has to be added as well.
  EXPECT_GT(captioned.body()->y(), captioned.caption()->height());
}

TEST(SettingsCard, HoldsRowsWithoutPaddingOrLinesOfItsOwn) {
  SettingsCard card(QStringLiteral("Sounds"));
  bool a = true;
  bool b = false;
  // `value` is itself a reference, so the closures bind to `a` or `b` directly and stay valid
  // after this lambda returns.
  const auto row = [&](bool& value, const char* title) {
    return new ToggleRow({.glyph = std::nullopt,
                          .symbol = QStringLiteral("speaker.wave.2.fill"),
                          .tint = tint,
                          .title = QString::fromUtf8(title),
                          .subtitle = QStringLiteral("A short sound."),
                          .detail = std::nullopt},
                         {.get = [&] { return value; }, .set = [&](bool v) { value = v; }});
  };
  auto* first = row(a, "Shutter sound");
  auto* divider = new RowDivider;
  auto* second = row(b, "Recording sounds");
  card.addRow(first);
  card.addRow(divider);
  card.addRow(second);
  // A widget whose height does not depend on its width answers -1 here; the size hint's height is
  // used then.
  card.resize(460, card.heightForWidth(460) > 0 ? card.heightForWidth(460) : card.sizeHint().height());
  card.show();
  EXPECT_EQ(first->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(first->width(), card.body()->width());
  // QRect's bottom() is the last row of pixels inside, so + 1 is the first one below: a row at y 0
  // and 60 high has bottom 59, and the divider must start at 60.
  EXPECT_EQ(divider->y(), first->geometry().bottom() + 1);
  EXPECT_EQ(second->y(), divider->geometry().bottom() + 1);
  EXPECT_TRUE(test::looksAsItsPicture(card, QStringLiteral("card")));
}

TEST(RowDivider, StartsUnderTheRowTitles) {
  RowDivider divider;
  divider.resize(300, 1);
  const QImage line = test::rendered(divider);
  EXPECT_EQ(divider.height(), 1);
  // The pixel at x 10 stands for the background. The line must begin exactly at x 58, with 57
  // still blank, and run to the last pixel, 299 of a width of 300.
  const QColor background = line.pixelColor(10, 0);
  EXPECT_EQ(line.pixelColor(57, 0), background);
  EXPECT_NE(line.pixelColor(58, 0), background);
  EXPECT_NE(line.pixelColor(299, 0), background);
}

TEST(SettingsPage, ColumnIsAtMost640AndCentred) {
  struct Case {
    int windowWidth;
    bool capped;
  };
  for (const Case& c : {Case{1200, true}, Case{900, true}, Case{600, false}, Case{400, false}}) {
    SCOPED_TRACE(c.windowWidth);
    SettingsPage page(QStringLiteral("General"), QStringLiteral("How Pictavo starts and where it shows."));
    auto* card = new SettingsCard(QStringLiteral("Startup"));
    card->addRow(new RowDivider);
    page.addCard(card);
    page.resize(c.windowWidth, 500);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.verticalScrollBar()->isVisible());
    // The scroll bar shows even with this little content, so the column is measured against the
    // viewport and not against the window's width.
    const int available = page.viewport()->width();
    const QWidget* column = page.column();
    if (c.capped) {
      EXPECT_EQ(column->width(), 640);
      // One pixel of slack for an odd remainder: 545 left over halves to 272 or 273, depending on
      // the rounding.
      EXPECT_LE(std::abs(column->x() - (available - 640) / 2), 1);
    } else {
      EXPECT_EQ(column->width(), available) << "it shrinks with the window";
      EXPECT_EQ(column->x(), 0);
    }
    // The padding: the header starts 28 in and 24 down, the card spans the padded column.
    EXPECT_EQ(card->x(), 28);
    // 28 on both sides: a capped column of 640 leaves the card 584.
    EXPECT_EQ(card->width(), column->width() - 56);
    if (c.windowWidth == 900) {
      EXPECT_TRUE(test::looksAsItsPicture(page, QStringLiteral("page")));
    }
  }
}

TEST(SymbolIcon, DrawsEverySymbolOfTheSettingsPages) {
  const char* names[] = {
      "arrow.down.doc", "arrow.down.circle", "pause.fill", "checkmark.seal.fill", "rectangle.dashed.badge.record",
      "checkmark.circle.fill", "info.circle.fill", "film", "photo", "gearshape.fill", "command", "info",
      "doc.on.clipboard", "speaker.wave.2.fill", "dock.rectangle", "power", "folder", "folder.fill",
      "square.resize", "menubar.dock.rectangle", "bell.badge", "speedometer", "cursorarrow",
      "cursorarrow.click.2", "keyboard", "mic.fill", "exclamationmark.triangle.fill",
      "arrow.uturn.backward.circle", "hand.raised.fill", "text.viewfinder"};
  for (const char* name : names) {
    const QImage image = SymbolIcon::render(QString::fromLatin1(name), 16, 1, Qt::black);
    ASSERT_FALSE(image.isNull()) << name;
    // An image can be valid and still blank, so the ink is counted too: more than 10 pixels over
    // half opaque. A null image ends the test at once, while a faint one lets the loop go on to
    // the next name.
    EXPECT_GT(test::countPixels(image, [](QColor c) { return c.alpha() > 128; }), 10) << name;
  }
}

}  // namespace
}  // namespace tovi
