/*
 * Draws a history cell from top to bottom: the picture box, a line with date and size, then room
 * for two caption lines. height() adds up the same distances that paint() walks, so a change to
 * one needs the same change in the other. textLine() decides what goes at the bottom, and its flag
 * sends paint() either to paintExcerpt(), which marks the search words, or to a single shortened
 * line.
 */
#include "Tovi/History/HistoryCell.h"

#include "Tovi/History/HistoryModel.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "ToviKit/History/FoldedText.h"
#include "ToviKit/History/HistoryStore.h"
#include "ToviKit/Video/DurationText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QtMath>
#include <QTextLayout>

namespace tovi {

namespace {

// Used both for the room height() reserves and for the lines paintExcerpt() draws.
constexpr int maxExcerptLines = 2;

QColor withAlpha(QColor colour, qreal alpha) {
  colour.setAlphaF(float(alpha));
  return colour;
}

}  // namespace

HistoryCell::HistoryCell(HistoryModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

// Stores the values and emits nothing; a view that has already asked for sizes has to be made to
// lay out again by the caller.
void HistoryCell::setLayout(int columnWidth, QSize margin) {
  columnWidth_ = columnWidth;
  margin_ = margin;
}

// Ranges come out word by word and may overlap: "an ana" in "banana" gives {1, 2}, {3, 2} and {1,
// 3}. A blank query has no words and gives none.
std::vector<HistoryCell::Highlight> HistoryCell::highlights(const QString& excerpt, const QString& query) {
  std::vector<Highlight> found;
  const FoldedText text(excerpt);
  for (const QString& word : query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    const FoldedText needle(word);
    qsizetype from = 0;
    while (const auto range = text.find(needle, from)) {
      // A word that folds to nothing would match without moving on.
      if (range->last <= range->first) break;
      // The match is in positions of the folded text; offset() turns both ends into positions of
      // the excerpt, which can differ when folding changes the length.
      found.push_back({text.offset(range->first), text.offset(range->last) - text.offset(range->first)});
      // Goes on after the match, so occurrences of one word do not overlap: "aa" is found once in
      // "aaa".
      from = range->last;
    }
  }
  return found;
}

QString HistoryCell::dateText(const QDateTime& created, const QLocale& locale) {
  // The locale's own short formats say the order of day and month and whether it writes a
  // 12-hour clock; the pattern keeps only the fields a cell shows.
  const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
  const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
  // The pattern follows the order of the letters: "M/d/yy" gives "MMM d", "dd.MM.yy" gives "d.
  // MMM" and "dd/MM/yyyy" gives "d MMM".
  const bool monthFirst = shortDate.indexOf(QLatin1Char('M')) < shortDate.indexOf(QLatin1Char('d'));
  const bool dottedDay = shortDate.contains(QStringLiteral("d."));
  const QString day = monthFirst ? QStringLiteral("MMM d") : dottedDay ? QStringLiteral("d. MMM") : QStringLiteral("d MMM");
  // Qt's formats mark a 12-hour clock with an AM/PM field such as "AP" or "a"; "HH:mm" has none
  // and stays on 24 hours.
  const bool twelveHour = shortTime.contains(QLatin1String("ap"), Qt::CaseInsensitive) ||
                          shortTime.contains(QLatin1Char('a'));
  const QString time = twelveHour ? QStringLiteral("h:mm AP") : QStringLiteral("HH:mm");
  return locale.toString(created, day + QStringLiteral(", ") + time);
}

QString HistoryCell::sizeText(const HistoryItem& row) {
  if (isVideo(row.kind)) return {};
  return QString::number(row.pixelWidth) + QChar(0x00D7) + QString::number(row.pixelHeight);
}

HistoryCell::TextLine HistoryCell::textLine(const HistoryItem& row, const QString& query) {
  // An excerpt wins over the application's name. An empty name is returned as it is, and paint()
  // then draws nothing.
  if (auto excerpt = HistoryStore::snippet(row.text, query, excerptBefore, excerptAfter)) return {*excerpt, true};
  return {row.appName, false};
}

QFont HistoryCell::captionFont(const QFont& base) {
  QFont caption = base;
  caption.setPointSizeF(base.pointSizeF() * 0.85);
  return caption;
}

// Reserves two caption lines even when one or none is drawn, so cells are equally high. Rounding
// up leaves room for the fractional heights paint() uses: with a line of 14.3 this is 140 + 6 + 15
// + 6 + 29 = 196, while the drawing ends at 194.9.
int HistoryCell::height(const QFont& base) {
  const qreal line = QFontMetricsF(captionFont(base)).lineSpacing();
  return pictureHeight + spacing + qCeil(line) + spacing + qCeil(maxExcerptLines * line);
}

QSize HistoryCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(columnWidth_, height(option.font)) + 2 * margin_;
}

void HistoryCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // An index past the model's items paints nothing instead of reading beyond the end. The sign is
  // tested first, as a negative row would turn into a huge number in the cast.
  if (index.row() < 0 || std::size_t(index.row()) >= model_.items().size()) return;
  const HistoryItem& row = model_.items()[std::size_t(index.row())];
  // Takes off the margin that sizeHint() added on both sides.
  const QRectF cell = QRectF(option.rect).adjusted(margin_.width(), margin_.height(), -margin_.width(), -margin_.height());
  const QRectF picture(cell.topLeft(), QSizeF(cell.width(), pictureHeight));

  // The view goes on using this painter for other cells, so its font, pen and hints are put back
  // at the end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  paintPicture(painter, picture, option, index, row);

  const QFont caption = captionFont(option.font);
  const qreal line = QFontMetricsF(caption).lineSpacing();
  const QColor secondary = withAlpha(option.palette.color(QPalette::WindowText), 0.6);
  // The date and the size share this rectangle, one aligned to each side.
  QRectF info(cell.left(), picture.bottom() + spacing, cell.width(), line);
  QFont medium = caption;
  medium.setWeight(QFont::Medium);
  painter->setFont(medium);
  painter->setPen(option.palette.color(QPalette::WindowText));
  painter->drawText(info, Qt::AlignLeft | Qt::AlignVCenter, dateText(row.created));
  painter->setFont(caption);
  painter->setPen(secondary);
  painter->drawText(info, Qt::AlignRight | Qt::AlignVCenter, sizeText(row));

  const QRectF text(cell.left(), info.bottom() + spacing, cell.width(), maxExcerptLines * line);
  const TextLine under = textLine(row, model_.query());
  if (under.excerpt) {
    paintExcerpt(painter, text, option, under.text);
  } else if (!under.text.isEmpty()) {
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop,
                      QFontMetricsF(caption).elidedText(under.text, Qt::ElideRight, text.width()));
  }
  painter->restore();
}

void HistoryCell::paintPicture(QPainter* painter, const QRectF& area, const QStyleOptionViewItem& option,
                               const QModelIndex& index, const HistoryItem& row) const {
  // Half a point in is the middle of the resting border, so the fill's edge is hidden under that
  // line.
  const QRectF inner = area.adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath rounded;
  rounded.addRoundedRect(inner, cornerRadius, cornerRadius);
  painter->save();
  // Clips the fill, the thumbnail and the badge to the round corners. The restore() below lifts it
  // before the border is drawn, or the border's outer half would be cut off.
  painter->setClipPath(rounded);
  painter->fillRect(inner, withAlpha(option.palette.color(QPalette::WindowText), 0.08));
  const QImage thumbnail = index.data(Qt::DecorationRole).value<QImage>();
  if (!thumbnail.isNull()) {
    // Fits the whole thumbnail, enlarging a small one: 400 by 200 in an area of 239 by 139 becomes
    // 239 by 119.5, with 9.75 points of the fill showing above and below.
    QRectF target(QPointF(), QSizeF(thumbnail.size()).scaled(inner.size(), Qt::KeepAspectRatio));
    target.moveCenter(inner.center());
    painter->drawImage(target, thumbnail);
  }
  if (isVideo(row.kind)) paintBadge(painter, inner, option, row);
  painter->restore();

  // The border lies inside the picture's edge.
  const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
  const qreal width = hovered ? 2 : 1;
  QPainterPath border;
  border.addRoundedRect(area.adjusted(width / 2, width / 2, -width / 2, -width / 2), cornerRadius, cornerRadius);
  painter->setPen(QPen(hovered ? option.palette.color(QPalette::Highlight)
                               : withAlpha(option.palette.color(QPalette::WindowText), 0.1),
                       width));
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(border);
}

void HistoryCell::paintBadge(QPainter* painter, const QRectF& picture, const QStyleOptionViewItem& option,
                             const HistoryItem& row) const {
  QFont font = captionFont(option.font);
  font.setWeight(QFont::DemiBold);
  const QFontMetricsF metrics(font);
  const QString duration = DurationText::of(row.duration);
  const qreal symbol = metrics.height() * 0.9;
  const qreal gap = 3;
  // Padding, symbol, gap, text, padding: with a font height of 15 and a duration 24 wide, 6 + 13.5
  // + 3 + 24 + 6 = 52.5 by 19 points.
  const QSizeF size(6 + symbol + gap + metrics.horizontalAdvance(duration) + 6, 2 + metrics.height() + 2);
  const QRectF badge(QPointF(picture.left() + 6, picture.bottom() - 6 - size.height()), size);
  painter->setPen(Qt::NoPen);
  // Black at 60 percent under white, not palette colours, because the badge lies over a picture
  // and not over the window.
  painter->setBrush(QColor(0, 0, 0, 153));
  painter->drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
  const QString name = row.kind == CaptureKind::gif ? QStringLiteral("photo.stack") : QStringLiteral("video.fill");
  const QImage glyph = SymbolIcon::render(name, symbol, painter->device()->devicePixelRatioF(), Qt::white);
  painter->drawImage(QRectF(badge.left() + 6, badge.center().y() - symbol / 2, symbol, symbol), glyph);
  painter->setFont(font);
  painter->setPen(Qt::white);
  painter->drawText(badge.adjusted(6 + symbol + gap, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, duration);
}

// Lays the text out once to see whether it fits, and a second time with a shortened last line when
// it does not.
void HistoryCell::paintExcerpt(QPainter* painter, const QRectF& area, const QStyleOptionViewItem& option,
                               const QString& excerpt) const {
  // Line breaks of the text would end the excerpt's lines early; a space keeps the offsets.
  QString text = excerpt;
  text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  const QFont font = captionFont(option.font);
  QTextCharFormat marked;
  marked.setForeground(option.palette.color(QPalette::WindowText));
  marked.setBackground(QColor::fromRgbF(1, 0.84f, 0, 0.45f));

  // Finds the highlights again in the text it is given, so their ranges fit the shortened text
  // too.
  auto layOut = [&](QTextLayout& layout, const QString& shown) {
    layout.setText(shown);
    layout.setFont(font);
    QList<QTextLayout::FormatRange> formats;
    for (const Highlight& h : highlights(shown, model_.query())) formats.append({int(h.start), int(h.length), marked});
    layout.setFormats(formats);
    layout.beginLayout();
    qreal y = 0;
    // Allows one line more than is shown: a third line is the sign that the text is too long, and
    // the rest need not be laid out.
    for (int n = 0; n < maxExcerptLines + 1; ++n) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      // The width comes before the height is read and the next line is made, since it decides how
      // much text this line takes.
      line.setLineWidth(area.width());
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout.endLayout();
  };

  QTextLayout layout;
  layOut(layout, text);
  if (layout.lineCount() > maxExcerptLines) {
    // The last line shown ends in an ellipsis; what it keeps is a prefix, so the highlights
    // found again on the shorter text fall where they did.
    const int start = layout.lineAt(maxExcerptLines - 1).textStart();
    // Shortens all the text from the last shown line on, not just that line's part, so that the
    // ellipsis appears. If the second line starts at 40, the first 40 characters stay as they are.
    const QString last = QFontMetricsF(font).elidedText(text.mid(start), Qt::ElideRight, area.width());
    layOut(layout, text.left(start) + last);
  }
  // This pen is for the unmarked text; the highlights bring their own full-strength foreground.
  painter->setPen(withAlpha(option.palette.color(QPalette::WindowText), 0.6));
  // The limit still counts after shortening, in case the new text breaks into a third line again.
  for (int i = 0; i < qMin(layout.lineCount(), maxExcerptLines); ++i) layout.lineAt(i).draw(painter, area.topLeft());
}

}  // namespace tovi
