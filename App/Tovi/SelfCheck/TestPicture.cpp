/*
 * Paints a grey ground and two lines of dark text, a title at size 40 and a body line at 16, into
 * a bitmap from AnnotationRenderer.
 */
#include "Tovi/SelfCheck/TestPicture.h"

#include "ToviKit/Annotation/AnnotationRenderer.h"
#include "ToviKit/Imaging/TextLayout.h"
#include "ToviKit/Model/TextStyle.h"

#include <QPainter>

namespace tovi::TestPicture {

namespace {

RGBA grey(double white) { return {white, white, white, 1}; }

}  // namespace

std::optional<QImage> make() {
  std::optional<QImage> picture = AnnotationRenderer::topLeftContext(640, 240);
  if (!picture) return std::nullopt;
  QPainter painter(&*picture);
  painter.fillRect(picture->rect(), grey(0.96).qColor());
  const TextStyle plain;
  TextLayout::draw(painter, QStringLiteral("Rental Agreement"), {20, 20}, 40, grey(0.1), plain, std::nullopt);
  TextLayout::draw(painter, QStringLiteral("The tenant pays the rent on the first day of each month."), {20, 110},
                   16, grey(0.2), plain, std::nullopt);
  // Painting ends before the return moves the image out from under the painter.
  painter.end();
  return picture;
}

}  // namespace tovi::TestPicture
