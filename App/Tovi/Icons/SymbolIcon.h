#pragma once

#include "Tovi/Icons/DrawnIconEngine.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tovi {

// Our own drawings for the platform symbol names that toasts, menus, toolbars and
// settings rows ask for ("doc.on.clipboard.fill", "keyboard", …), so that no icon theme
// is needed. Names are matched exactly; a name we do not draw gives no icon, which
// callers show as no image. GUI thread only.
namespace SymbolIcon {

// Every name we draw, sorted.
QStringList names();

bool contains(QStringView name);

// The drawing for a name, in the 18 x 18 unit box of IconPainter.
std::optional<IconDrawing> drawing(QStringView name);

// The template icon for a name at `size` points, made once per (name, size); a null
// QIcon for an unknown name.
QIcon image(QStringView name, qreal size);

// The symbol as a size x size point image at `scale` device pixels per point, in
// `colour`; a null image for an unknown name.
QImage render(QStringView name, qreal size, qreal scale, const QColor& colour = Qt::black);

}  // namespace SymbolIcon

}  // namespace tovi
