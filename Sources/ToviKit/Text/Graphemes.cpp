#include "ToviKit/Text/Graphemes.h"

#include <QTextBoundaryFinder>

namespace tovi::Graphemes {

QStringList of(const QString& text) {
  QStringList clusters;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype start = 0, end = finder.toNextBoundary(); end > start;
       start = end, end = finder.toNextBoundary()) {
    clusters.append(text.mid(start, end - start));
  }
  return clusters;
}

bool isLetter(const QString& cluster) {
  if (cluster.isEmpty()) return false;
  const char32_t first = cluster.size() > 1 && cluster[0].isHighSurrogate()
                             ? QChar::surrogateToUcs4(cluster[0], cluster[1])
                             : char32_t(cluster[0].unicode());
  return QChar::isLetter(first);
}

}  // namespace tovi::Graphemes
