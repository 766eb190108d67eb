#pragma once

#include "Tovi/Icons/Glyph.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace tovi {

// Shows one glyph, size x size points, drawn sharp at the screen's scale. The glyph takes
// the widget's foreground colour unless a colour is set.
class GlyphView : public QWidget {
  Q_OBJECT

 public:
  // `size` in points; one that is not a number counts as 0.
  GlyphView(Glyph glyph, qreal size, QWidget* parent = nullptr);

  Glyph glyph() const { return glyph_; }
  void setGlyph(Glyph glyph);
  qreal glyphSize() const { return size_; }
  // None: the palette's foreground (disabled colour while the widget is disabled).
  void setColor(std::optional<QColor> color);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_;
  qreal size_;
  std::optional<QColor> color_;
};

}  // namespace tovi
