#pragma once

#include "ToviKit/Model/RawValue.h"

class QPainter;

namespace tovi {

// The application's own named line icons for capture commands, editor tools and item
// actions. Raw values are the case names.
enum class Glyph {
  // Editor tools.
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
  // Capture and recording commands.
  area,
  window,
  screen,
  previous,
  allInOne,
  scrolling,
  captureText,
  timer,
  record,
  gif,
  history,
  // Item actions.
  pin,
  smartPen,
  copy,
  save,
  close,
  more,
  trim,
  redact,
  share,
  backdrop,
};

template <>
struct RawValues<Glyph> {
  static constexpr std::array<std::pair<Glyph, std::string_view>, 35> table{{
      {Glyph::select, "select"},
      {Glyph::arrow, "arrow"},
      {Glyph::line, "line"},
      {Glyph::rectangle, "rectangle"},
      {Glyph::ellipse, "ellipse"},
      {Glyph::text, "text"},
      {Glyph::highlighter, "highlighter"},
      {Glyph::pen, "pen"},
      {Glyph::counter, "counter"},
      {Glyph::blur, "blur"},
      {Glyph::pixelate, "pixelate"},
      {Glyph::magnifier, "magnifier"},
      {Glyph::spotlight, "spotlight"},
      {Glyph::crop, "crop"},
      {Glyph::area, "area"},
      {Glyph::window, "window"},
      {Glyph::screen, "screen"},
      {Glyph::previous, "previous"},
      {Glyph::allInOne, "allInOne"},
      {Glyph::scrolling, "scrolling"},
      {Glyph::captureText, "captureText"},
      {Glyph::timer, "timer"},
      {Glyph::record, "record"},
      {Glyph::gif, "gif"},
      {Glyph::history, "history"},
      {Glyph::pin, "pin"},
      {Glyph::smartPen, "smartPen"},
      {Glyph::copy, "copy"},
      {Glyph::save, "save"},
      {Glyph::close, "close"},
      {Glyph::more, "more"},
      {Glyph::trim, "trim"},
      {Glyph::redact, "redact"},
      {Glyph::share, "share"},
      {Glyph::backdrop, "backdrop"},
  }};
};

// Draws the glyph in black into the painter's 18 x 18 unit design box (origin top left);
// the caller's transform maps the box to the size wanted.
void draw(Glyph glyph, QPainter& painter);

}  // namespace tovi
