#pragma once

#include "ToviKit/Model/Result.h"
#include "ToviKit/Text/RecognitionError.h"

#include <QImage>
#include <QStringList>

// Finds the barcodes of every symbology on an image with ZXing and gives their text.
namespace tovi::BarcodeReader {

// The text of each barcode on an 8-bit grey image, in the order found. Binary
// payloads have no text and are skipped; an empty text is kept. An image of any
// other format is refused as invalid.
Result<QStringList, RecognitionError> read(const QImage& grey);

}  // namespace tovi::BarcodeReader
