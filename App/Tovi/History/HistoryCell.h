#pragma once

#include "ToviKit/History/HistoryItem.h"

#include <QDateTime>
#include <QLocale>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

#include <vector>

class QFont;

namespace tovi {

class HistoryModel;

// Paints one row of the history grid: its thumbnail fitted over a neutral fill (alone when
// the row has none) with a duration badge for recordings and GIFs, the date and pixel
// size, and either an excerpt of the row's text with the search words highlighted or the
// application it came from. Reads everything from the model. Main thread only.
class HistoryCell : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit HistoryCell(HistoryModel& model, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The cell's width, the grid's column width; each cell also takes `margin` around it
  // (half the gaps between cells).
  void setLayout(int columnWidth, QSize margin);

  // A part of an excerpt to highlight, in UTF-16 units.
  struct Highlight {
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const Highlight&, const Highlight&) = default;
  };

  // Every occurrence of every word of `query` in `excerpt`, word by word, ignoring case and
  // diacritics; each begins and ends between whole characters.
  static std::vector<Highlight> highlights(const QString& excerpt, const QString& query);
  // The capture's day, abbreviated month, hour and minute in `locale`, without the year.
  static QString dateText(const QDateTime& created, const QLocale& locale = QLocale());
  // "W×H" for a still, "" for a recording or GIF.
  static QString sizeText(const HistoryItem& row);
  // The line under the date: the excerpt of the row's text around the query (highlighted,
  // up to two lines), else the application's name (one line), else "".
  struct TextLine {
    QString text;
    bool excerpt = false;
  };
  static TextLine textLine(const HistoryItem& row, const QString& query);
  // The caption face of the cell's lines.
  static QFont captionFont(const QFont& base);
  // The cell's height with `base` as the view's font.
  static int height(const QFont& base);

  static constexpr int pictureHeight = 140;
  static constexpr qreal cornerRadius = 8;
  static constexpr int spacing = 6;
  static constexpr int excerptBefore = 18;
  static constexpr int excerptAfter = 70;

 private:
  void paintPicture(QPainter* painter, const QRectF& area, const QStyleOptionViewItem& option,
                    const QModelIndex& index, const HistoryItem& row) const;
  void paintBadge(QPainter* painter, const QRectF& picture, const QStyleOptionViewItem& option,
                  const HistoryItem& row) const;
  void paintExcerpt(QPainter* painter, const QRectF& area, const QStyleOptionViewItem& option,
                    const QString& excerpt) const;

  HistoryModel& model_;
  int columnWidth_ = 240;
  QSize margin_;
};

}  // namespace tovi
