/*
 * Lays out text line by line, measures the block and paints it. Measuring and drawing both go
 * through layOut() and blockSize(), so the reported size and the frame used for drawing come from
 * the same line measures. Drawing first fixes each line's x and baseline, then paints boxes,
 * glyphs and bars in that order, so boxes lie behind the glyphs and bars over them. size() and
 * draw() each lay the text out afresh.
 */
#include "ToviKit/Imaging/TextLayout.h"

#include "ToviKit/Imaging/FontCatalog.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tovi::TextLayout {

namespace {

// One line of a block, laid out on its own: the line layout engine neither breaks at
// line feeds nor leaves trailing white space out of a line's width.
struct Line {
  // Held by pointer because a QTextLayout can be neither copied nor moved, while the lines are
  // moved into a vector.
  std::unique_ptr<QTextLayout> layout;
  double width = 0;  // advance up to the last glyph that is not white space
  double ascent = 0;
  double descent = 0;
  double height = 0;
};

// The text's lines: split at line feeds, carriage returns (CR LF counts once), and the
// Unicode line, paragraph and next-line separators.
QStringList linesOf(const QString& text) {
  QStringList pieces;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (c != u'\n' && c != u'\r' && c != u'\u2028' && c != u'\u2029' && c != u'\u0085') continue;
    pieces.append(text.mid(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  // Runs even when nothing is left, so "a\n" gives "a" and an empty line.
  pieces.append(text.mid(start));
  return pieces;
}

std::vector<Line> layOut(const QString& text, const QFont& font) {
  const QStringList pieces = linesOf(text.isEmpty() ? QStringLiteral(" ") : text);
  std::vector<Line> lines;
  lines.reserve(size_t(pieces.size()));
  for (const QString& piece : pieces) {
    qsizetype end = piece.size();
    while (end > 0 && piece.at(end - 1).isSpace()) --end;
    Line line;
    line.layout = std::make_unique<QTextLayout>(piece.left(end), font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    line.layout->setTextOption(option);
    line.layout->beginLayout();
    // No width is set on the line, so endLayout() fills it with the whole piece; its measures are
    // read only after that.
    QTextLine laid = line.layout->createLine();
    laid.setPosition({0, 0});
    line.layout->endLayout();
    line.width = std::max(0.0, laid.naturalTextWidth());
    line.ascent = laid.ascent();
    line.descent = laid.descent();
    // Negative leading is ignored, so it can't pull lines into each other.
    line.height = laid.ascent() + laid.descent() + std::max(0.0, laid.leading());
    lines.push_back(std::move(line));
  }
  return lines;
}

Size blockSize(const std::vector<Line>& lines, double fontSize) {
  double width = 0;
  double height = 0;
  for (const Line& line : lines) {
    width = std::max(width, line.width);
    height += line.height;
  }
  return {std::ceil(width) + 2, std::ceil(std::max(height, 1.2 * fontSize))};
}

// In a frame 55 wide, a line of 50.3 starts at 2.35 when centred and at 4.7 when right-aligned.
double lineX(const Line& line, double frameWidth, TextStyle::Alignment alignment) {
  switch (alignment) {
    case TextStyle::Alignment::left: return 0;
    case TextStyle::Alignment::center: return (frameWidth - line.width) / 2;
    case TextStyle::Alignment::right: return frameWidth - line.width;
  }
  return 0;
}

bool hasBoxes(const TextStyle& style, const std::optional<RGBA>& fill) {
  return fill && (style.background == TextStyle::Background::solid ||
                  style.background == TextStyle::Background::translucent);
}

}  // namespace

Size highlightPadding(double fontSize) { return {0.32 * fontSize, 0.1 * fontSize}; }

Size size(const QString& text, double fontSize, const TextStyle& style) {
  return blockSize(layOut(text, style.makeFont(fontSize).font), fontSize);
}

void draw(QPainter& painter, const QString& text, Point at, double fontSize, const RGBA& color,
          const TextStyle& style, const std::optional<RGBA>& fill) {
  const TextFont font = style.makeFont(fontSize);
  const std::vector<Line> lines = layOut(text, font.font);
  // The lines sit in a frame 2 wider than the measured block, first line at its top.
  const double frameWidth = blockSize(lines, fontSize).width + 2;
  struct Placed {
    double x;
    double baseline;
  };
  std::vector<Placed> placed;
  double top = at.y;
  for (const Line& line : lines) {
    placed.push_back({at.x + lineX(line, frameWidth, style.alignment), top + line.ascent});
    top += line.height;
  }

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  if (hasBoxes(style, fill)) {
    const Size pad = highlightPadding(fontSize);
    QPainterPath boxes;
    boxes.setFillRule(Qt::WindingFill);  // overlapping boxes merge
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line& line = lines[i];
      // A blank line takes up its height but gets no box.
      if (line.width <= 0) continue;
      const QRectF box(placed[i].x - pad.width, placed[i].baseline - line.ascent - pad.height,
                       line.width + 2 * pad.width, line.ascent + line.descent + 2 * pad.height);
      const double radius = std::min(0.28 * fontSize, box.height() / 2);
      boxes.addRoundedRect(box, radius, radius);
    }
    // All boxes are filled as one path: filled one by one, a translucent colour would double up
    // where they overlap.
    painter.fillPath(boxes, fill->qColor());
  }

  painter.setPen(color.qColor());
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    painter.save();
    if (font.slant != 0) {
      // Lean the glyphs about their own baseline: x moves right with the height above it.
      const double s = font.slant;
      // Maps x to x + s * (baseline - y): with s = 0.2, a point 10 above the baseline moves 2
      // right. The shear is combined with the painter's own transform and undone after each line,
      // since each has its own baseline.
      painter.setTransform(QTransform(1, 0, -s, 1, s * placed[i].baseline, 0), true);
    }
    line.layout->lineAt(0).draw(&painter, {placed[i].x, placed[i].baseline - line.ascent});
    painter.restore();
  }

  if (style.underline || style.strikethrough) {
    const double thickness = std::max(0.065 * fontSize, 1.0);
    const double xHeight = FontCatalog::xHeight(font.font);
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line& line = lines[i];
      if (line.width <= 0) continue;
      const double x = placed[i].x;
      const double baseline = placed[i].baseline;
      if (style.underline) {
        // At font size 20 and descent 5 the bar is 1.3 thick and covers 0.95 to 2.25 below the
        // baseline. The floor of 1.5 x thickness keeps half a thickness clear when the descent is
        // small.
        const double below = std::max(0.45 * line.descent, 1.5 * thickness);
        painter.fillRect(QRectF(x, baseline + below - thickness, line.width, thickness), color.qColor());
      }
      if (style.strikethrough) {
        painter.fillRect(QRectF(x, baseline - xHeight / 2 - thickness / 2, line.width, thickness),
                         color.qColor());
      }
    }
  }
  painter.restore();
}

}  // namespace tovi::TextLayout
