#include "Tovi/Snapshot/GlyphSheet.h"

#include "Support/ReferencePicture.h"
#include "Tovi/Icons/GlyphView.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <map>

namespace tovi {
namespace {

// One glyph of the sheet with the name under it, where the sheet shows them.
struct Cell {
  Glyph glyph;
  QString name;
  QPoint at;
};

std::vector<Cell> cells(QWidget& sheet) {
  std::vector<Cell> cells;
  for (GlyphView* view : sheet.findChildren<GlyphView*>()) {
    const QLabel* name = view->parentWidget()->findChild<QLabel*>();
    cells.push_back({view->glyph(), name ? name->text() : QString(), view->mapTo(&sheet, QPoint())});
  }
  return cells;
}

TEST(GlyphSheet, ShowsEveryGlyphWithItsNameOnceInEachHalfInRowsOfSix) {
  GlyphSheet sheet;
  sheet.adjustSize();
  sheet.show();
  const std::vector<Cell> all = cells(sheet);
  EXPECT_EQ(all.size(), 70u);
  const std::vector<Glyph> glyphs = allCases<Glyph>();
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right ? "dark half" : "light half");
    std::vector<Cell> half;
    for (const Cell& cell : all)
      if ((cell.at.x() >= sheet.width() / 2) == right) half.push_back(cell);
    ASSERT_EQ(half.size(), glyphs.size());
    // Read row by row, left to right: the glyphs in declaration order, each over its name.
    std::sort(half.begin(), half.end(), [](const Cell& a, const Cell& b) {
      return std::pair(a.at.y(), a.at.x()) < std::pair(b.at.y(), b.at.x());
    });
    std::map<int, int> rows;
    for (std::size_t i = 0; i < half.size(); ++i) {
      EXPECT_EQ(half[i].glyph, glyphs[i]) << i;
      EXPECT_EQ(half[i].name, rawValue(glyphs[i])) << i;
      ++rows[half[i].at.y()];
    }
    EXPECT_EQ(rows.size(), 6u);
    for (const auto& [y, count] : rows) EXPECT_EQ(count, y == rows.rbegin()->first ? 5 : 6) << y;
  }
}

TEST(GlyphSheet, IsLightOnWhiteAndDarkOnGreyLeavingTheApplicationAsItWas) {
  const QPalette before = QApplication::palette();
  GlyphSheet sheet;
  sheet.adjustSize();
  const QImage picture = sheet.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(QApplication::palette(), before);
  // The corners of each half, within its padding.
  EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::white));
  EXPECT_EQ(picture.pixelColor(picture.width() - 3, picture.height() - 3), QColor(33, 33, 33));
  // The glyphs are black on the light half and white on the dark one.
  for (GlyphView* view : sheet.findChildren<GlyphView*>()) {
    const bool dark = view->mapTo(&sheet, QPoint()).x() >= sheet.width() / 2;
    EXPECT_EQ(view->palette().color(QPalette::WindowText), dark ? QColor(Qt::white) : QColor(Qt::black));
  }
  EXPECT_TRUE(test::matchesReferencePicture(picture, QStringLiteral("glyph-sheet"), {24, 0.002}));
}

}  // namespace
}  // namespace tovi
