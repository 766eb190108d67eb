/*
 * Lays out and paints a toast's panel. The constructor does the measuring: it finds how wide the
 * texts would like to be, caps that width, wraps both texts to it and fixes the widget's size from
 * the result. Painting only reads the stored lines and sizes, so what is drawn matches what was
 * measured as long as both use the same fonts, paddings and gaps.
 */
#include "Tovi/Common/ToastView.h"

#include "Tovi/Icons/SymbolIcon.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovi {

namespace {

constexpr qreal paddingX = 16;
constexpr qreal paddingY = 11;
constexpr qreal symbolSize = 18;
constexpr qreal spacing = 10;
constexpr qreal lineGap = 2;

const QColor panelColour(38, 38, 41);
const QColor borderColour = QColor::fromRgbF(1, 1, 1, 0.12f);
const QColor symbolColour(48, 209, 88);
const QColor titleColour(Qt::white);
const QColor detailColour = QColor::fromRgbF(1, 1, 1, 0.6f);

// `text` broken into lines of at most `width` (between words where it can, anywhere where
// a word is longer). With `maxLines`, the last line holds the rest cut short by an ellipsis.
QStringList wrapped(const QString& text, const QFont& font, qreal width,
                    int maxLines = std::numeric_limits<int>::max()) {
  QString laidOut = text;
  // QTextLayout breaks at a line separator, not at a newline. The swap is one character for one,
  // so the layout's positions still index this string.
  laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(laidOut, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // With a limit of 4 this holds once three lines are stored. The fourth then takes the whole
    // remaining text, not just the layout's next piece, so that the ellipsis appears only when
    // something is really cut.
    if (lines.size() == maxLines - 1) {
      QString rest = laidOut.mid(line.textStart());
      rest.replace(QChar::LineSeparator, QLatin1Char(' '));
      lines << QFontMetricsF(font).elidedText(rest.trimmed(), Qt::ElideRight, width);
      break;
    }
    QString piece = laidOut.mid(line.textStart(), line.textLength());
    // The separator that ended a line counts in its length and would otherwise be drawn.
    piece.remove(QChar::LineSeparator);
    lines << piece.trimmed();
  }
  layout.endLayout();
  return lines;
}

// The width of the longest line of `text` when nothing wraps it.
qreal naturalWidth(const QString& text, const QFont& font) {
  qreal widest = 0;
  // So wide that in practice only the text's own line breaks split it.
  for (const QString& line : wrapped(text, font, 1e6)) {
    widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(line));
  }
  // Rounded up, so that wrapping to this width later does not break a line over a fraction.
  return std::ceil(widest);
}

}  // namespace

// The symbol is looked up through the member, since the parameter has been moved from by then.
ToastView::ToastView(QString title, std::optional<QString> detail, QString symbol, QWidget* parent)
    : QWidget(parent),
      title_(std::move(title)),
      detail_(std::move(detail)),
      symbol_(std::move(symbol)),
      hasSymbol_(SymbolIcon::contains(symbol_)),
      titleFont_(FontCatalog::systemFont(13, FontCatalog::Weight::semibold)),
      detailFont_(FontCatalog::systemFont(12, FontCatalog::Weight::regular)) {
  setAttribute(Qt::WA_TranslucentBackground);
  const qreal symbolWidth = hasSymbol_ ? symbolSize + spacing : 0;
  const qreal widest =
      std::max(naturalWidth(title_, titleFont_), detail_ ? naturalWidth(*detail_, detailFont_) : qreal(0));
  // With a symbol the texts get at most 420 - 32 - 28 = 360, without one 388; shorter texts shrink
  // the panel.
  textWidth_ = std::min(widest, maxWidth - 2 * paddingX - symbolWidth);
  titleLines_ = wrapped(title_, titleFont_, textWidth_);
  if (detail_) detailLines_ = wrapped(*detail_, detailFont_, textWidth_, detailMaxLines);

  columnHeight_ = titleLines_.size() * QFontMetricsF(titleFont_).lineSpacing();
  if (detail_) columnHeight_ += lineGap + detailLines_.size() * QFontMetricsF(detailFont_).lineSpacing();
  rowHeight_ = std::max(hasSymbol_ ? symbolSize : 0, columnHeight_);
  setFixedSize(int(std::ceil(2 * paddingX + symbolWidth + textWidth_)),
               int(std::ceil(2 * paddingY + rowHeight_)));
}

void ToastView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath panel;
  panel.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  painter.fillPath(panel, panelColour);
  QPainterPath border;
  // Half a unit inwards, the one-unit pen stays wholly inside the widget.
  border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                        cornerRadius - 0.5);
  painter.strokePath(border, QPen(borderColour, 1));

  qreal x = paddingX;
  if (hasSymbol_) {
    const QImage image = SymbolIcon::render(symbol_, symbolSize, devicePixelRatioF(), symbolColour);
    painter.drawImage(QPointF(x, paddingY + (rowHeight_ - symbolSize) / 2), image);
    x += symbolSize + spacing;
  }

  qreal y = paddingY + (rowHeight_ - columnHeight_) / 2;
  // Moves y on as it draws, so the detail continues below the title.
  const auto drawLines = [&](const QStringList& lines, const QFont& font, const QColor& colour) {
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(colour);
    for (const QString& line : lines) {
      painter.drawText(QPointF(x, y + metrics.ascent()), line);
      y += metrics.lineSpacing();
    }
  };
  drawLines(titleLines_, titleFont_, titleColour);
  // Without a detail this gap, which the height leaves out, shifts nothing that is drawn.
  y += lineGap;
  drawLines(detailLines_, detailFont_, detailColour);
}

}  // namespace tovi
