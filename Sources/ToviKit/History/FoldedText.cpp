#include "ToviKit/History/FoldedText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace tovi {

namespace {

// Case and diacritics folded away: the canonical decomposition without its non-spacing
// marks, case-folded. ASCII, the common case, needs none of that.
QString fold(QStringView character) {
  if (character.size() == 1 && character[0].unicode() < 0x80) return character.toString().toCaseFolded();
  const QString decomposed = character.toString().normalized(QString::NormalizationForm_D);
  QString bare;
  bare.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    if (c.category() != QChar::Mark_NonSpacing) bare.append(c);
  }
  // Qt folds one character to one; "ß" is the full folding readers expect most.
  return bare.toCaseFolded().replace(QChar(0x00DF), QLatin1String("ss"));
}

// The grapheme boundaries of `text`: 0, ..., text.size().
std::vector<qsizetype> boundaries(const QString& text) {
  std::vector<qsizetype> bounds{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype next = finder.toNextBoundary(); next > bounds.back(); next = finder.toNextBoundary()) {
    bounds.push_back(next);
  }
  return bounds;
}

}  // namespace

FoldedText::FoldedText(const QString& text) : bounds_(boundaries(text)) {
  folded_.reserve(text.size());
  foldedBounds_.reserve(bounds_.size());
  for (std::size_t i = 0; i + 1 < bounds_.size(); ++i) {
    foldedBounds_.push_back(folded_.size());
    folded_ += fold(QStringView(text).mid(bounds_[i], bounds_[i + 1] - bounds_[i]));
  }
  foldedBounds_.push_back(folded_.size());
}

std::optional<FoldedText::Range> FoldedText::find(const FoldedText& needle, qsizetype from) const {
  if (needle.folded_.isEmpty() || from < 0 || from > count()) return std::nullopt;
  // A character may fold to several ("ß" to "ss") or to nothing (a lone mark): a match
  // must start and end where characters do.
  // Characters that fold to nothing stay outside the match at either end.
  const auto begins = foldedBounds_.begin();
  for (qsizetype at = folded_.indexOf(needle.folded_, foldedBounds_[std::size_t(from)]); at >= 0;
       at = folded_.indexOf(needle.folded_, at + 1)) {
    const auto first = std::upper_bound(begins, foldedBounds_.end(), at) - 1;
    const auto last = std::lower_bound(begins, foldedBounds_.end(), at + needle.folded_.size());
    if (*first == at && last != foldedBounds_.end() && *last == at + needle.folded_.size()) {
      return Range{qsizetype(first - begins), qsizetype(last - begins)};
    }
  }
  return std::nullopt;
}

qsizetype FoldedText::characterCount(const QString& text) { return qsizetype(boundaries(text).size()) - 1; }

}  // namespace tovi
