/*
 * Builds the images that the stitcher tests feed in and compares what comes out. A scene composes
 * both its views and its expected page from the same page, header and footer images, so a right
 * stitch can match pixel for pixel. The images depend on their arguments alone, apart from text,
 * whose look also depends on the fonts. Rows are compared after a format conversion, so a page in
 * another pixel layout still counts as equal.
 */
#include "ScrollScenes.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace tovi {
// Lives in the namespace of the outcome's class, where GoogleTest finds it by argument type to
// print failed comparisons.
void PrintTo(const ScrollStitcher::Outcome& outcome, std::ostream* os) {
  using Kind = ScrollStitcher::Outcome::Kind;
  switch (outcome.kind) {
    case Kind::appended:
      *os << "appended(rows: " << outcome.rows << ')';
      return;
    case Kind::started:
      *os << "started";
      return;
    case Kind::unchanged:
      *os << "unchanged";
      return;
    case Kind::tooFast:
      *os << "tooFast";
      return;
    case Kind::full:
      *os << "full";
      return;
  }
}
}  // namespace tovi

namespace tovi::test {

namespace {

// Rows [from, from + rows) of `source` drawn at row `to` of `target`.
void copyRows(QPainter& painter, const QImage& source, int from, int rows, int to) {
  if (rows > 0) painter.drawImage(QPoint(0, to), source, QRect(0, from, source.width(), rows));
}

QImage blankFrame(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  return image;
}

}  // namespace

QImage rowsFrame(const std::vector<int>& ids, int width) {
  QImage image(width, int(ids.size()), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    const int id = ids[size_t(y)];
    // Red and green carry the low 16 bits and blue follows from the low 8, so id 65536 looks like
    // id 0. Id 300 gives red 44, green 1, blue 183.
    const QRgb colour = qRgb(id & 0xff, (id >> 8) & 0xff, (id * 37 + 91) & 0xff);
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(row, row + width, colour);
  }
  return image;
}

std::vector<int> idRange(int first, int count) {
  std::vector<int> ids(static_cast<size_t>(std::max(count, 0)));
  std::iota(ids.begin(), ids.end(), first);
  return ids;
}

QImage ScrollScene::frame(int offset) const {
  QImage image = blankFrame(page.width(), frameHeight);
  QPainter painter(&image);
  // Source mode copies pixels instead of blending them. The bars are drawn after the page because
  // they cover it.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  copyRows(painter, page, offset, frameHeight, 0);
  copyRows(painter, header, 0, header.height(), 0);
  copyRows(painter, footer, 0, footer.height(), frameHeight - footer.height());
  return image;
}

QImage ScrollScene::expectedPage(int offset) const {
  const int height = frameHeight + offset;
  // With 100 view rows, offset 30 and an 8-row footer, the page fills rows 0 to 121 and the
  // footer, drawn once, rows 122 to 129.
  const int content = height - footer.height();
  QImage image = blankFrame(page.width(), height);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  copyRows(painter, page, 0, content, 0);
  copyRows(painter, header, 0, header.height(), 0);
  copyRows(painter, footer, 0, footer.height(), content);
  return image;
}

QImage noiseImage(int width, int height, unsigned seed) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A zero state would stay zero through every shift and xor; adding 1 gives seed 0 a usable
  // start.
  std::uint32_t state = seed * 2654435761u + 1;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      row[x] = 0xff000000u | (state & 0xffffff);
    }
  }
  return image;
}

QImage textPage(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font("DejaVu Sans");
  font.setPixelSize(12);
  painter.setFont(font);
  painter.setPen(Qt::black);
  for (int line = 0; line * 18 < height; ++line)
    painter.drawText(
        QPoint(6, line * 18 + 13),
        QStringLiteral("%1. The stitched page keeps every line, item %2").arg(line).arg(line * 7919 % 1000));
  return image;
}

int firstDifferentRow(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 0;
  const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int row = 0; row < x.height(); ++row)
    if (std::memcmp(x.constScanLine(row), y.constScanLine(row), size_t(x.width()) * 4) != 0) return row;
  return -1;
}

}  // namespace tovi::test
