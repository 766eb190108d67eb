#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSize>
#include <QStringList>

// The text-dense screens the recognition benchmarks read, and fresh copies of them.
namespace bench {

// A screen full of text, `points` in size drawn at `scale` pixels a point: a sidebar of
// names, a main column of long lines, a status bar. With `sensitiveEvery`, every that
// many lines of the main column end in an e-mail address or an IBAN.
inline QImage denseScreen(QSize points, double scale, int sensitiveEvery = 0) {
  static const QStringList words =
      QStringLiteral(
          "capture window screen region select export format quality folder history text "
          "record audio pixel scale border shadow title smart pen arrow ellipse counter "
          "blur pixelate magnifier spotlight crop background preset ocean meadow sunrise "
          "graphite paper undo redo copy share save pin thumbnail toast delay timer")
          .split(QLatin1Char(' '));
  QRandomGenerator random(42);
  const auto sentence = [&](int count) {
    QStringList picked;
    for (int i = 0; i < count; ++i) picked << words[random.bounded(qsizetype(words.size()))];
    return picked.join(QLatin1Char(' '));
  };
  const int w = points.width();
  const int h = points.height();
  const int wordsPerLine = (w - 320) / 80;
  QImage image(points * scale, QImage::Format_RGB32);
  image.fill(QColor(250, 250, 250));
  QPainter painter(&image);
  painter.scale(scale, scale);
  painter.fillRect(0, 0, 280, h, QColor(236, 238, 242));
  painter.fillRect(0, h - 30, w, 30, QColor(40, 44, 52));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(15);
  painter.setFont(font);
  painter.setPen(QColor(30, 30, 30));
  int line = 0;
  for (int y = 30; y < h - 40; y += 22, ++line) {
    painter.drawText(16, y, sentence(2));
    if (sensitiveEvery > 0 && line % sensitiveEvery == 0) {
      const QString item = line % (2 * sensitiveEvery) == 0 ? QStringLiteral("user%1@example.org").arg(line)
                                                            : QStringLiteral("DE89 3704 0044 0532 0130 00");
      painter.drawText(310, y, sentence(wordsPerLine - 5) + QLatin1Char(' ') + item);
    } else {
      painter.drawText(310, y, sentence(wordsPerLine));
    }
  }
  painter.setPen(QColor(230, 230, 230));
  painter.drawText(16, h - 10, sentence(6));
  return image;
}

// Makes `image` differ, in the grey the text engines read, from every image this marked
// before: two corner pixels count the calls. No earlier reading of it is then reused.
inline void markUnread(QImage& image) {
  static int calls = 0;
  ++calls;
  const int low = calls % 256;
  const int high = calls / 256 % 256;
  image.setPixel(0, 0, qRgb(low, low, low));
  image.setPixel(1, 0, qRgb(high, high, high));
}

}  // namespace bench
