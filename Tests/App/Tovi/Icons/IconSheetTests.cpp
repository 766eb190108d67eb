/*
 * Draws the glyphs, the menu bar icon and the symbols onto one labelled sheet and compares it,
 * halved, with a stored reference picture. Headings and icons are first only collected with their
 * grid places, and paint() then renders them, since the image height depends on the final row
 * count. Order of adding is order on the sheet, so a new or moved icon shifts those after it.
 */
#include "Support/ReferencePicture.h"
#include "Tovi/Icons/Brand.h"
#include "Tovi/Icons/GlyphImages.h"
#include "Tovi/Icons/SymbolIcon.h"

#include <gtest/gtest.h>
#include <QPainter>

#include <functional>

using namespace tovi;

namespace {

// A contact sheet of every drawn icon, each at 1x and 2x with its name, as the reference
// icon-sheet.png shows them at half size.
class Sheet {
 public:
  static constexpr int columns = 5, cellWidth = 272, cellHeight = 52, margin = 16;

  void heading(const QString& text) {
    // Closes a part-filled row, so that a heading has a row to itself.
    if (column_ != 0) ++row_;
    items_.push_back({text, {}, row_++, 0});
    column_ = 0;
  }

  void add(const QString& name, std::function<QImage(qreal scale)> render) {
    items_.push_back({name, std::move(render), row_, column_});
    // A full row moves on at once: 35 glyphs in 5 columns take exactly 7 rows and leave no empty
    // one.
    if (++column_ == columns) {
      ++row_;
      column_ = 0;
    }
  }

  // A row begun but not filled counts too.
  int rows() const { return row_ + (column_ != 0); }

  QImage paint() const {
    QImage image(2 * margin + columns * cellWidth, 2 * margin + rows() * cellHeight,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    for (const Item& item : items_) {
      const QPoint at(margin + item.column * cellWidth, margin + item.row * cellHeight);
      font.setBold(!item.render);
      painter.setFont(font);
      painter.setPen(Qt::black);
      if (!item.render) {
        painter.drawText(QRect(at, QSize(columns * cellWidth, cellHeight)), Qt::AlignVCenter, item.name);
        continue;
      }
      painter.fillRect(QRect(at + QPoint(4, 4), QSize(26, 44)), QColor(235, 235, 240));
      for (int scale : {1, 2}) {
        QImage icon = item.render(scale);
        icon.setDevicePixelRatio(1);  // show the pixels as drawn
        // Both sizes sit mid-cell in the 52 pixel height: 17 + 18 + 17 and 8 + 36 + 8.
        painter.drawImage(scale == 1 ? at + QPoint(8, 17) : at + QPoint(36, 8), icon);
      }
      painter.drawText(QRect(at + QPoint(80, 0), QSize(cellWidth - 84, cellHeight)), Qt::AlignVCenter,
                       item.name);
    }
    return image;
  }

 private:
  struct Item {
    QString name;
    std::function<QImage(qreal)> render;  // none for a heading
    int row, column;
  };

  std::vector<Item> items_;
  int row_ = 0, column_ = 0;
};

}  // namespace

TEST(IconSheet, EveryIconLooksAsInTheReference) {
  Sheet sheet;
  sheet.heading(QStringLiteral("Glyphs (18 pt at 1x and 2x)"));
  for (Glyph glyph : allCases<Glyph>()) {
    // The glyph is captured by value because the call runs later, in paint().
    sheet.add(rawValue(glyph), [glyph](qreal scale) { return GlyphImages::render(glyph, 18, scale); });
  }
  sheet.heading(QStringLiteral("Menu bar icon"));
  for (bool recording : {false, true}) {
    sheet.add(recording ? QStringLiteral("recording") : QStringLiteral("idle"), [recording](qreal scale) {
      return Brand::menuBarImage(recording).pixmap(QSize(18, 18), scale).toImage();
    });
  }
  sheet.heading(QStringLiteral("Symbols (18 pt at 1x and 2x)"));
  for (const QString& name : SymbolIcon::names()) {
    sheet.add(name, [name](qreal scale) { return SymbolIcon::render(name, 18, scale); });
  }
  // Three headings, 7 glyph rows and one menu bar row make 11, so this fails if the symbol list
  // comes out empty or short.
  EXPECT_GT(sheet.rows(), 20);
  EXPECT_TRUE(test::matchesReferencePicture(test::halved(sheet.paint()), QStringLiteral("icon-sheet")));
}
