/*
 * Splits, shortens and classifies text by grapheme cluster, using Qt's boundary finder.
 */
#include "ToviKit/Text/Graphemes.h"

#include <QTextBoundaryFinder>

namespace tovi::Graphemes {

QStringList of(const QString& text) {
  QStringList clusters;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  // At the end of the text the finder gives -1, which is below start and ends the loop; empty text
  // gives an empty list.
  for (qsizetype start = 0, end = finder.toNextBoundary(); end > start;
       start = end, end = finder.toNextBoundary()) {
    clusters.append(text.mid(start, end - start));
  }
  return clusters;
}

QString prefix(const QString& text, qsizetype count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  for (qsizetype taken = 0; taken < count; ++taken) {
    const qsizetype next = finder.toNextBoundary();
    // A count beyond the text's length stops here and returns it whole.
    if (next <= end) break;
    end = next;
  }
  return text.left(end);
}

bool isLetter(const QString& cluster) {
  if (cluster.isEmpty()) return false;
  // A letter outside the basic plane takes two UTF-16 units, which must be joined before its
  // category can be looked up.
  const char32_t first = cluster.size() > 1 && cluster[0].isHighSurrogate()
                             ? QChar::surrogateToUcs4(cluster[0], cluster[1])
                             : char32_t(cluster[0].unicode());
  return QChar::isLetter(first);
}

}  // namespace tovi::Graphemes
