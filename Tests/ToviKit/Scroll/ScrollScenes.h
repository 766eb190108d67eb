#pragma once

#include "ToviKit/Scroll/ScrollStitcher.h"

#include <QImage>

#include <ostream>
#include <vector>

namespace tovi {
void PrintTo(const ScrollStitcher::Outcome& outcome, std::ostream* os);
}  // namespace tovi

namespace tovi::test {

// A frame whose row y is filled with one colour chosen by ids[y]: equal ids make equal
// rows, distinct ids (below 65536) distinct ones. Opaque ARGB32 premultiplied.
QImage rowsFrame(const std::vector<int>& ids, int width = 64);
// ids first, first + 1, ... (count of them).
std::vector<int> idRange(int first, int count);

// A view of `frameHeight` rows over a tall page that scrolls beneath a fixed header
// and footer.
struct ScrollScene {
  QImage page;
  QImage header;  // drawn over the top of every frame; may have no rows
  QImage footer;  // drawn over the bottom of every frame; may have no rows
  int frameHeight = 0;

  // The view when the page is scrolled down by `offset` rows.
  QImage frame(int offset) const;
  // What a perfect stitch of the frames from offset 0 to `offset` gives.
  QImage expectedPage(int offset) const;
};

// Every row distinct: noise of opaque colours.
QImage noiseImage(int width, int height, unsigned seed);
// Lines of text on white with blank rows between them, as a document shows them.
QImage textPage(int width, int height);

// The first row at which the two images differ (compared as opaque ARGB32 pixels),
// -1 when they are equal; differing sizes give 0.
int firstDifferentRow(const QImage& a, const QImage& b);

}  // namespace tovi::test
