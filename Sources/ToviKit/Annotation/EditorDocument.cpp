/*
 * Queries, edits, serialises and hashes the marks laid over a capture. List order carries meaning
 * throughout: it decides which mark is hit first and which number a counter gets. Edits work on
 * the list in place, and removal renumbers the counters while replacement leaves the numbers as
 * given. Loading is all or nothing, so one malformed part rejects the whole document.
 */
#include "ToviKit/Annotation/EditorDocument.h"

#include "ToviKit/Model/GeometryJson.h"

#include <QJsonArray>

#include <algorithm>

namespace tovi {

qint64 EditorDocument::nextCounterNumber() const {
  qint64 highest = 0;
  bool any = false;
  for (const Annotation& mark : annotations) {
    if (mark.kind != Annotation::Kind::counter) continue;
    // The first counter sets the maximum whatever its value, so numbers below zero count too: a
    // lone counter at -5 yields -4, not 1.
    highest = any ? std::max(highest, mark.number) : mark.number;
    any = true;
  }
  return any ? highest + 1 : 1;
}

std::optional<Annotation> EditorDocument::annotation(Point at, double tolerance) const {
  // Walks backwards because later marks are drawn on top. The caller gets a copy, so changes to it
  // reach the document only through replace().
  for (auto it = annotations.rbegin(); it != annotations.rend(); ++it) {
    if (it->hitTest(at, tolerance)) return *it;
  }
  return std::nullopt;
}

void EditorDocument::replace(const Annotation& mark) {
  const auto it = std::find_if(annotations.begin(), annotations.end(),
                               [&](const Annotation& a) { return a.id == mark.id; });
  // Overwriting in place keeps the mark's position, and with it the stacking and counter order.
  if (it != annotations.end()) *it = mark;
}

void EditorDocument::remove(const QUuid& id) {
  std::erase_if(annotations, [&](const Annotation& a) { return a.id == id; });
  // Closes the gap: with counters 1, 2, 3, removing 2 turns 3 into 2. This runs even when no mark
  // had the id.
  renumberCounters();
}

void EditorDocument::renumberCounters() {
  qint64 n = 0;
  for (Annotation& mark : annotations) {
    if (mark.kind == Annotation::Kind::counter) mark.number = ++n;
  }
}

QJsonObject EditorDocument::toJson() const {
  QJsonArray marks;
  for (const Annotation& mark : annotations) marks.append(mark.toJson());
  QJsonObject json{{QStringLiteral("annotations"), marks}, {QStringLiteral("pixelScale"), pixelScale}};
  // An unset crop or background writes no key, which fromJson() reads back as unset.
  if (crop) json.insert(QStringLiteral("crop"), GeometryJson::toJson(*crop));
  if (background) json.insert(QStringLiteral("background"), background->toJson());
  return json;
}

std::optional<EditorDocument> EditorDocument::fromJson(const QJsonObject& json) {
  const QJsonValue marks = json.value(QStringLiteral("annotations"));
  const QJsonValue scale = json.value(QStringLiteral("pixelScale"));
  if (!marks.isArray() || !scale.isDouble()) return std::nullopt;
  EditorDocument document;
  document.pixelScale = scale.toDouble();
  for (const QJsonValue& element : marks.toArray()) {
    const auto mark = element.isObject() ? Annotation::fromJson(element.toObject()) : std::nullopt;
    if (!mark) return std::nullopt;
    document.annotations.push_back(*mark);
  }
  const QJsonValue crop = json.value(QStringLiteral("crop"));
  // An explicit null counts as absent; a crop that is present but unreadable fails the load.
  if (!crop.isUndefined() && !crop.isNull()) {
    document.crop = GeometryJson::rect(crop);
    if (!document.crop) return std::nullopt;
  }
  const QJsonValue background = json.value(QStringLiteral("background"));
  if (!background.isUndefined() && !background.isNull()) {
    document.background = BackgroundStyle::fromJson(background.toObject());
    // toObject() turns a non-object into an empty object, so the type is checked as well, whatever
    // the parser made of it.
    if (!background.isObject() || !document.background) return std::nullopt;
  }
  return document;
}

size_t qHash(const EditorDocument& document, size_t seed) {
  size_t h = qHashRange(document.annotations.begin(), document.annotations.end(), seed);
  const Rect crop = document.crop.value_or(Rect());
  // Hashing has_value() separately keeps a missing crop distinct from a default one in the input.
  h = qHashMulti(h, document.crop.has_value(), crop.origin.x, crop.origin.y, crop.size.width,
                 crop.size.height);
  const BackgroundStyle frame = document.background.value_or(BackgroundStyle());
  return qHashMulti(h, document.background.has_value(), int(frame.preset), frame.padding, frame.cornerRadius,
                    frame.shadow, int(frame.aspect), document.pixelScale);
}

}  // namespace tovi
