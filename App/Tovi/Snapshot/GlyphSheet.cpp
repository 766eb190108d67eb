#include "Tovi/Snapshot/GlyphSheet.h"

#include "Tovi/Icons/GlyphView.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tovi {

namespace {

constexpr int columns = 6;

// The application's palette with the text and background of one appearance, so that a
// half looks the same whatever the application's own palette is.
QPalette appearance(const QColor& text, const QColor& background) {
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Window, background);
  return palette;
}

QWidget* cell(Glyph glyph, QWidget* parent) {
  auto* cell = new QWidget(parent);
  cell->setFixedWidth(58);
  auto* stack = new QVBoxLayout(cell);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(3);
  stack->addWidget(new GlyphView(glyph, 20, cell), 0, Qt::AlignHCenter);
  // In the secondary label colour of its half.
  QLabel* name =
      SettingsStyle::label(rawValue(glyph), FontCatalog::systemFont(8, FontCatalog::Weight::regular),
                           SettingsStyle::secondary(*parent), cell);
  name->setWordWrap(false);
  name->setAlignment(Qt::AlignHCenter);
  stack->addWidget(name);
  return cell;
}

QWidget* half(const QPalette& palette, QWidget* parent) {
  auto* half = new QWidget(parent);
  half->setPalette(palette);
  half->setAutoFillBackground(true);
  auto* grid = new QGridLayout(half);
  grid->setContentsMargins(14, 14, 14, 14);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(8);
  // Centred when the half is given more room than the cells need.
  grid->setAlignment(Qt::AlignCenter);
  const std::vector<Glyph> glyphs = allCases<Glyph>();
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    grid->addWidget(cell(glyphs[i], half), int(i) / columns, int(i) % columns);
  return half;
}

}  // namespace

GlyphSheet::GlyphSheet(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(half(appearance(Qt::black, Qt::white), this));
  row->addWidget(half(appearance(Qt::white, QColor::fromRgbF(0.13f, 0.13f, 0.13f)), this));
}

}  // namespace tovi
