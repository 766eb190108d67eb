#pragma once

#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/Model/BackgroundStyle.h"

#include <optional>
#include <vector>

namespace tovi {

// Everything the user adds to a still capture: marks in drawing order (the last on
// top), an optional crop and an optional frame. The bitmap itself belongs to the
// capture item.
struct EditorDocument {
  std::vector<Annotation> annotations;
  std::optional<Rect> crop;
  std::optional<BackgroundStyle> background;
  double pixelScale = 1;

  friend bool operator==(const EditorDocument&, const EditorDocument&) = default;

  // One more than the highest counter number, or 1.
  qint64 nextCounterNumber() const;
  // Nothing added: the saved image equals the capture.
  bool isEmpty() const { return annotations.empty() && !crop && !background; }
  // The topmost mark under the point.
  std::optional<Annotation> annotation(Point at, double tolerance) const;
  // Puts an edited mark back in its place; an unknown id changes nothing.
  void replace(const Annotation& mark);
  // Deletes every mark with the id, then numbers the counters afresh.
  void remove(const QUuid& id);
  // Numbers the counters 1, 2, 3... in list order.
  void renumberCounters();

  QJsonObject toJson() const;
  static std::optional<EditorDocument> fromJson(const QJsonObject& json);
};

size_t qHash(const EditorDocument& document, size_t seed = 0);

}  // namespace tovi
