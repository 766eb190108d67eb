#include "EditorTestSupport.h"

#include "Tovi/Common/Preferences.h"

#include <QDateTime>

namespace tovi {

QImage plain(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  return image;
}

Editor::Editor(Preferences& preferences, const QImage& image, double pixelScale)
    : item(std::make_shared<CaptureItem>(CaptureKind::area, image, pixelScale, std::nullopt,
                                         QDateTime::currentDateTime())),
      model(item, preferences) {
  model.setOnChange([this] { ++changes; });
}

Annotation Editor::add(Annotation mark) {
  EditorDocument next = model.document();
  next.annotations.push_back(mark);
  model.change(std::move(next));
  return mark;
}

Annotation Editor::add(Annotation::Kind kind, Point from, Point to) {
  Annotation mark = model.newAnnotation(kind, from);
  mark.end = to;
  return add(mark);
}

EditorDocument untouched() {
  EditorDocument document;
  document.pixelScale = 99;
  return document;
}

void PrintTo(const EditorDocument& document, std::ostream* os) {
  *os << document.annotations.size() << " marks";
  if (document.crop)
    *os << ", crop (" << document.crop->minX() << ", " << document.crop->minY() << ", "
        << document.crop->width() << "x" << document.crop->height() << ")";
  if (document.background) *os << ", a background";
  *os << ", scale " << document.pixelScale;
}

void PrintTo(EditorTool tool, std::ostream* os) { *os << rawValue(tool).toStdString(); }

}  // namespace tovi
