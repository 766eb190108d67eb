#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace ZXing {
class BitMatrix;
}

// Images for the recognition tests, drawn in the test so that nothing depends on
// stored pictures: text in the pinned sans-serif face, and barcodes from ZXing's writer.
namespace tovi::test {

struct DrawnText {
  QString text;
  // Top-left of the text's line box.
  QPoint at;
};

// White, opaque, with every text in black at the given pixel size; `boxes` (when
// given) receives the tight pixel bounds of each drawn text.
QImage textImage(QSize size, const std::vector<DrawnText>& texts, int pixelSize = 22,
                 std::vector<QRect>* boxes = nullptr);

// A grey image of a barcode's modules: black where set, white elsewhere.
QImage matrixImage(const ZXing::BitMatrix& matrix);

// A QR code of `payload`, `side` pixels square with its quiet zone, drawn onto
// `image` at `at`.
void drawQrCode(QImage& image, const QString& payload, QPoint at, int side = 160);

// While it lives, the text engines look for their language data in an empty folder.
class NoLanguageData {
 public:
  NoLanguageData();
  ~NoLanguageData();
  NoLanguageData(const NoLanguageData&) = delete;
  NoLanguageData& operator=(const NoLanguageData&) = delete;

 private:
  QTemporaryDir empty_;
  QByteArray saved_;
};

}  // namespace tovi::test
