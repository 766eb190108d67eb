/*
 * Keeps the fixed facts of the editor's tools in one constant table and answers the four lookups
 * of EditorTool.h from it. Each lookup uses the enum value as the table index, so rows and enum
 * cases must stay in the same order.
 */
#include "Tovi/Editor/EditorTool.h"

#include <QCoreApplication>

#include <array>

namespace tovi {

namespace {

using Kind = Annotation::Kind;

// The title is the untranslated source text; title() translates it on each call.
struct Facts {
  char key;
  const char* title;
  std::optional<Kind> kind;
  Glyph glyph;
};

// In declaration order of EditorTool.
constexpr std::array<Facts, 14> facts{{
    {'v', QT_TRANSLATE_NOOP("EditorTool", "Select"), std::nullopt, Glyph::select},
    {'a', QT_TRANSLATE_NOOP("EditorTool", "Arrow"), Kind::arrow, Glyph::arrow},
    {'l', QT_TRANSLATE_NOOP("EditorTool", "Line"), Kind::line, Glyph::line},
    {'r', QT_TRANSLATE_NOOP("EditorTool", "Rectangle"), Kind::rectangle, Glyph::rectangle},
    {'o', QT_TRANSLATE_NOOP("EditorTool", "Ellipse"), Kind::ellipse, Glyph::ellipse},
    {'t', QT_TRANSLATE_NOOP("EditorTool", "Text"), Kind::text, Glyph::text},
    {'h', QT_TRANSLATE_NOOP("EditorTool", "Highlighter"), Kind::highlighter, Glyph::highlighter},
    {'p', QT_TRANSLATE_NOOP("EditorTool", "Pen"), Kind::pen, Glyph::pen},
    {'n', QT_TRANSLATE_NOOP("EditorTool", "Step Counter"), Kind::counter, Glyph::counter},
    {'b', QT_TRANSLATE_NOOP("EditorTool", "Blur"), Kind::blur, Glyph::blur},
    {'x', QT_TRANSLATE_NOOP("EditorTool", "Pixelate"), Kind::pixelate, Glyph::pixelate},
    {'m', QT_TRANSLATE_NOOP("EditorTool", "Magnifier"), Kind::magnifier, Glyph::magnifier},
    {'s', QT_TRANSLATE_NOOP("EditorTool", "Spotlight"), Kind::spotlight, Glyph::spotlight},
    {'c', QT_TRANSLATE_NOOP("EditorTool", "Crop"), std::nullopt, Glyph::crop},
}};

// There is no bounds check: the value must be a declared case, numbered from 0. EditorTool::line
// is 2 and reads the 'l' row.
const Facts& of(EditorTool tool) { return facts[std::size_t(tool)]; }

}  // namespace

QChar key(EditorTool tool) { return QLatin1Char(of(tool).key); }

// The context must equal the one in the table's QT_TRANSLATE_NOOP marks, or no translation is
// found and the source text comes back.
QString title(EditorTool tool) { return QCoreApplication::translate("EditorTool", of(tool).title); }

std::optional<Annotation::Kind> kind(EditorTool tool) { return of(tool).kind; }

Glyph glyph(EditorTool tool) { return of(tool).glyph; }

}  // namespace tovi
