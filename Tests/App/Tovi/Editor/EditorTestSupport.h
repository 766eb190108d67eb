#pragma once

#include "Support/ModelPrinters.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Editor/EditorModel.h"

#include <QColor>
#include <QImage>

#include <memory>
#include <ostream>

namespace tovi {

class Preferences;

// A capture of one colour.
QImage plain(int width, int height, QColor color = Qt::white);

// A capture open in an editor model, as its window holds it, counting the model's
// onChange calls.
struct Editor {
  explicit Editor(Preferences& preferences, const QImage& image = plain(40, 30), double pixelScale = 1);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Adds a mark on top, as the canvas does: one undo step. Returns it.
  Annotation add(Annotation mark);
  // A new mark of the kind from the controls, spanning `from` to `to`, added.
  Annotation add(Annotation::Kind kind, Point from, Point to);

  std::shared_ptr<CaptureItem> item;
  EditorModel model;
  int changes = 0;
};

// A document no editor makes, put into the item to see whether the model writes it.
EditorDocument untouched();

void PrintTo(const EditorDocument& document, std::ostream* os);
void PrintTo(EditorTool tool, std::ostream* os);

}  // namespace tovi
