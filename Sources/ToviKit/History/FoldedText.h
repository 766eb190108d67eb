#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tovi {

// A text as user-perceived characters (grapheme clusters), folded so that searching it
// ignores case and diacritics without regard to any locale: "WÖRLD" is found in
// "Hello wörld". Matches begin and end between characters, so a found range maps back
// exactly onto the original text, for excerpts and for highlighting.
//
//   const FoldedText text(QStringLiteral("Café crème"));
//   if (const auto range = text.find(FoldedText(QStringLiteral("CREME"))))
//     highlight(text.offset(range->first), text.offset(range->last));   // "crème"
class FoldedText {
 public:
  // Characters [first, last) of a text.
  struct Range {
    qsizetype first = 0;
    qsizetype last = 0;

    friend bool operator==(const Range&, const Range&) = default;
  };

  explicit FoldedText(const QString& text);

  // The number of user-perceived characters.
  qsizetype count() const { return qsizetype(bounds_.size()) - 1; }
  // Where character `index` (0 ... count()) begins in the original text, in UTF-16 units.
  qsizetype offset(qsizetype index) const { return bounds_[std::size_t(index)]; }

  // The first occurrence of `needle` that begins at character `from` or later; nothing
  // when there is none or when the needle is empty.
  std::optional<Range> find(const FoldedText& needle, qsizetype from = 0) const;

  // The number of user-perceived characters of `text`.
  static qsizetype characterCount(const QString& text);

 private:
  // Where each character begins in the original text, then its end.
  std::vector<qsizetype> bounds_;
  // The folded characters one after another, and where each begins in it, then its end.
  QString folded_;
  std::vector<qsizetype> foldedBounds_;
};

}  // namespace tovi
