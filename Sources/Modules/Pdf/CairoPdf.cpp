// cairo's part of PDF export: one page of an image.
#include "ToviKit/Imaging/PdfModule.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <vector>

namespace tovi {

namespace {

// cairo's image surfaces stop at 32,767 pixels a side; taller images go into the PDF as
// several images stacked without a gap.
constexpr int kMaxPdfTile = 32767;

cairo_status_t appendTo(void* buffer, const unsigned char* data, unsigned int length) {
  static_cast<QByteArray*>(buffer)->append(reinterpret_cast<const char*>(data), qsizetype(length));
  return CAIRO_STATUS_SUCCESS;
}

Result<QByteArray, ImageEncoderError> document(const QImage& source, double s) {
  QByteArray bytes;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(&appendTo, &bytes, source.width() / s, source.height() / s);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, 1 / s, 1 / s);
  // cairo's ARGB32 is Qt's ARGB32 premultiplied: native-endian words, alpha on top. The
  // tiles point into `source`, which outlives them.
  std::vector<cairo_surface_t*> tiles;
  for (int y = 0; y < source.height(); y += kMaxPdfTile) {
    for (int x = 0; x < source.width(); x += kMaxPdfTile) {
      cairo_surface_t* tile = cairo_image_surface_create_for_data(
          const_cast<uchar*>(source.constScanLine(y)) + 4 * x, CAIRO_FORMAT_ARGB32,
          std::min(kMaxPdfTile, source.width() - x), std::min(kMaxPdfTile, source.height() - y),
          int(source.bytesPerLine()));
      tiles.push_back(tile);
      cairo_set_source_surface(cr, tile, x, y);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
      cairo_paint(cr);
    }
  }
  cairo_show_page(cr);
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t written = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  for (cairo_surface_t* tile : tiles) cairo_surface_destroy(tile);
  if (drawn != CAIRO_STATUS_SUCCESS || written != CAIRO_STATUS_SUCCESS)
    return ImageEncoderError::cannotCreatePDF;
  return bytes;
}

}  // namespace

}  // namespace tovi

extern "C" __attribute__((visibility("default"))) const tovi::PdfModule pictavoModule{&tovi::document};
