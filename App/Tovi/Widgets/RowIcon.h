#pragma once

#include "Tovi/Icons/Glyph.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace tovi {

class GlyphView;

// The 28 x 28 tinted square at the start of a settings row (also the sidebar's and the
// what's-new rows'): a white glyph when there is one, else a white symbol, else nothing.
class RowIcon : public QWidget {
  Q_OBJECT

 public:
  static constexpr int side = 28;

  RowIcon(std::optional<Glyph> glyph, std::optional<QString> symbol, QColor tint, QWidget* parent = nullptr);

  // What the square shows on top of its gradient.
  enum class Mark { glyph, symbol, none };
  Mark mark() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  GlyphView* glyphView_ = nullptr;
  std::optional<QString> symbol_;
  QColor tint_;
};

}  // namespace tovi
