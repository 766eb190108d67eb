#pragma once

#include "ToviKit/Model/Result.h"
#include "ToviKit/Text/RecognitionError.h"

#include <QImage>
#include <QStringList>

// What BarcodeReader needs of ZXing, in the module "barcodes" (see LazyModule).
namespace tovi {

struct BarcodeModule {
  // The text of each barcode on a valid 8-bit grey image, as BarcodeReader::read gives it.
  Result<QStringList, RecognitionError> (*read)(const QImage& grey);
};

}  // namespace tovi
