/*
 * Draws the pictures that the recognition tests read and hides the engine's language data on
 * request. Text goes through QPainter, which can also report where the ink landed; QR codes go
 * from ZXing's matrix to a grey image and from there onto the target.
 */
#include "TextRecognizerFixtures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace tovi::test {

QImage textImage(QSize size, const std::vector<DrawnText>& texts, int pixelSize, std::vector<QRect>* boxes) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font);
  for (const DrawnText& t : texts) {
    // drawText places the baseline, so the ascent is added to turn the given top into one.
    const QPoint baseline = t.at + QPoint(0, metrics.ascent());
    painter.drawText(baseline, t.text);
    // The tight rectangle is relative to the baseline's origin and has to be moved along. Entries
    // are appended; the vector is not cleared first.
    if (boxes) boxes->push_back(metrics.tightBoundingRect(t.text).translated(baseline));
  }
  return image;
}

QImage matrixImage(const ZXing::BitMatrix& matrix) {
  QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
  for (int y = 0; y < matrix.height(); ++y) {
    // Rows are fetched one by one because QImage pads each to a multiple of four bytes.
    uchar* row = image.scanLine(y);
    for (int x = 0; x < matrix.width(); ++x) row[x] = matrix.get(x, y) ? 0 : 255;
  }
  return image;
}

void drawQrCode(QImage& image, const QString& payload, QPoint at, int side) {
  const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                      .setMargin(4)
                                      .encode(payload.toStdString(), side, side);
  QPainter(&image).drawImage(at, matrixImage(matrix));
}

// The old value is saved before it is replaced. The environment belongs to the whole process, so
// readings on other threads are affected too.
NoLanguageData::NoLanguageData() : saved_(qgetenv("TESSDATA_PREFIX")) {
  qputenv("TESSDATA_PREFIX", empty_.path().toUtf8());
}

NoLanguageData::~NoLanguageData() {
  // A null array means the variable was unset, which differs from set but empty. This runs before
  // the temporary folder is removed, so the variable does not outlive it.
  if (saved_.isNull()) {
    qunsetenv("TESSDATA_PREFIX");
  } else {
    qputenv("TESSDATA_PREFIX", saved_);
  }
}

}  // namespace tovi::test
