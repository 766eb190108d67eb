#pragma once

#include "Tovi/Icons/Glyph.h"

#include <QColor>
#include <QString>

#include <optional>

namespace tovi {

// What a settings row shows besides its control: the icon (a glyph, else a symbol name,
// else none), its tint, the texts and the optional longer explanation.
struct RowContent {
  std::optional<Glyph> glyph;
  std::optional<QString> symbol;
  QColor tint;
  QString title;
  QString subtitle;
  std::optional<QString> detail;
};

}  // namespace tovi
