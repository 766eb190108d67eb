/*
 * Checks the image, then hands it to the barcode module.
 */
#include "ToviKit/Text/BarcodeReader.h"

#include "ToviKit/Modules/LazyModule.h"
#include "ToviKit/Text/BarcodeModule.h"

namespace tovi::BarcodeReader {

Result<QStringList, RecognitionError> read(const QImage& grey) {
  // Checked before the module is fetched, because its read expects a valid grey image.
  if (grey.isNull() || grey.format() != QImage::Format_Grayscale8) {
    return RecognitionError::invalidImage;
  }
  return LazyModule::api<BarcodeModule>("barcodes").read(grey);
}

}  // namespace tovi::BarcodeReader
