#pragma once

#include "ToviKit/Text/RecognitionOutcome.h"

#include <QImage>
#include <QStringList>

// What BarcodeReader needs of ZXing, in the module "barcodes" (see LazyModule).
namespace tovi {

struct BarcodeModule {
  // The text of each barcode on a valid 8-bit grey image, as BarcodeReader::read gives it.
  RecognitionOutcome<QStringList> (*read)(const QImage& grey);
};

}  // namespace tovi
