#pragma once

#include <QString>
#include <QStringList>

// Text as the user sees its characters: grapheme clusters, so an emoji or a letter with
// its combining marks counts as one.
namespace tovi::Graphemes {

// The grapheme clusters of `text`, in order.
QStringList of(const QString& text);

// The first `count` grapheme clusters of `text`, whole: a shortened text never ends in half
// an emoji.
QString prefix(const QString& text, qsizetype count);

// The cluster's first code point is a letter (by its Unicode category).
bool isLetter(const QString& cluster);

}  // namespace tovi::Graphemes
