#pragma once

#include <QWidget>

namespace tovi {

// Every glyph with its name, twice side by side: on white in a light palette and on dark
// grey in a dark one, six fixed columns each. The snapshot mode's icon sheet; only the
// sheet's own widgets take the dark palette.
class GlyphSheet : public QWidget {
  Q_OBJECT

 public:
  explicit GlyphSheet(QWidget* parent = nullptr);
};

}  // namespace tovi
