// ZXing's part of reading barcodes.
#include "ToviKit/Text/BarcodeModule.h"

#include <ZXing/ReadBarcode.h>

#include <exception>

namespace tovi {

namespace {

Result<QStringList, RecognitionError> barcodes(const QImage& grey) {
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              int(grey.bytesPerLine()));
  // The default hints look for every symbology, rotated and downscaled too.
  ZXing::Results results;
  try {
    results = ZXing::ReadBarcodes(view, ZXing::DecodeHints());
  } catch (const std::exception&) {
    return RecognitionError::recognitionFailed;
  }
  QStringList codes;
  for (const ZXing::Result& result : results) {
    if (!result.isValid() || result.contentType() == ZXing::ContentType::Binary) continue;
    codes << QString::fromStdString(result.text());
  }
  return codes;
}

}  // namespace

}  // namespace tovi

extern "C" __attribute__((visibility("default"))) const tovi::BarcodeModule pictavoModule{&tovi::barcodes};
