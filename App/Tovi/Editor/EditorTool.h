#pragma once

#include "Tovi/Icons/Glyph.h"
#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/Model/RawValue.h"

#include <QChar>
#include <QString>

#include <optional>

namespace tovi {

// The editor's tools, in toolbar order. The raw value (the case name) is also the tool's
// identifier in lists.
enum class EditorTool {
  select,
  arrow,
  line,
  rectangle,
  ellipse,
  text,
  highlighter,
  pen,
  counter,
  blur,
  pixelate,
  magnifier,
  spotlight,
  crop,
};

template <>
struct RawValues<EditorTool> {
  using T = EditorTool;
  static constexpr std::array<std::pair<T, std::string_view>, 14> table{{
      {T::select, "select"},
      {T::arrow, "arrow"},
      {T::line, "line"},
      {T::rectangle, "rectangle"},
      {T::ellipse, "ellipse"},
      {T::text, "text"},
      {T::highlighter, "highlighter"},
      {T::pen, "pen"},
      {T::counter, "counter"},
      {T::blur, "blur"},
      {T::pixelate, "pixelate"},
      {T::magnifier, "magnifier"},
      {T::spotlight, "spotlight"},
      {T::crop, "crop"},
  }};
};

// The one-letter key that picks the tool on the canvas.
QChar key(EditorTool tool);
// The localized display name ("Step Counter").
QString title(EditorTool tool);
// The kind of mark the tool draws; none for select and crop.
std::optional<Annotation::Kind> kind(EditorTool tool);
// The icon of the same name.
Glyph glyph(EditorTool tool);

}  // namespace tovi
