#include "Tovi/Editor/CanvasModel.h"

#include "Platform/Async.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Editor/EditorModel.h"
#include "ToviKit/Ink/SmartInk.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <utility>

namespace tovi {

namespace {

void assertGuiThread() { Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread()); }

// A highlighter or plain pen stroke takes the next point this far from the last one, in image
// pixels, so a resting pointer adds nothing.
constexpr double strokePointSpacing = 1.5;
// A shape whose end lies nearer its press point than this, in image pixels, was a click.
constexpr double smallestShape = 3;
// A smart stroke keeps filtered points at least this far apart, in image pixels.
constexpr double smartPointSpacing = 1.0;
// The pointer rests while it stays within this many view points of where it last rested.
constexpr double holdRadius = 3;
// How long the pointer rests before a smart stroke snaps to its shape.
constexpr std::chrono::milliseconds holdTime{550};
// The release adds the last pointer position when the filter lags further behind it, in
// image pixels.
constexpr double finalPointSpacing = 0.5;
// Marks are hit this close to the pointer, in points on the screen.
constexpr double hitRadius = 6;

bool isStroke(Annotation::Kind kind) {
  return kind == Annotation::Kind::highlighter || kind == Annotation::Kind::pen;
}

std::optional<Annotation> withID(const EditorDocument& document, const QUuid& id) {
  const auto& marks = document.annotations;
  const auto found =
      std::find_if(marks.begin(), marks.end(), [&](const Annotation& a) { return a.id == id; });
  if (found == marks.end()) return std::nullopt;
  return *found;
}

// The corner opposite `origin` of the square spanned from it towards `to`, its side the
// larger distance on either axis.
Point squared(Point origin, Point to) {
  const double side = std::max(std::abs(to.x - origin.x), std::abs(to.y - origin.y));
  return {to.x < origin.x ? origin.x - side : origin.x + side,
          to.y < origin.y ? origin.y - side : origin.y + side};
}

// A move along its larger component only; equal components move vertically.
Point dominantAxis(Point d) { return std::abs(d.y) < std::abs(d.x) ? Point{d.x, 0} : Point{0, d.y}; }

// The mark with handle `index` (in the order of CanvasModel::handles) at `to`.
Annotation withHandleAt(Annotation mark, int index, Point to, bool shift) {
  if (mark.kind == Annotation::Kind::arrow || mark.kind == Annotation::Kind::line) {
    if (index == 0)
      mark.start = shift ? to.snapped45(mark.end) : to;
    else
      mark.end = shift ? to.snapped45(mark.start) : to;
    return mark;
  }
  switch (index) {
    case 0:
      mark.start = to;
      break;
    case 1:
      mark.end.x = to.x;
      mark.start.y = to.y;
      break;
    case 2:
      mark.end = to;
      break;
    default:
      mark.start.x = to.x;
      mark.end.y = to.y;
      break;
  }
  return mark;
}

// Runs `then` after `length` on the program's clock unless `stop` comes first.
QCoro::Task<> after(Async::Duration length, std::stop_token stop, std::function<void()> then) {
  co_await Async::sleep(length, stop);
  // A stop may come after the clock's wake was already on its way.
  if (!stop.stop_requested()) then();
}

}  // namespace

CanvasModel::CanvasModel(EditorModel& model, QObject* parent) : QObject(parent), model_(model) {}

CanvasModel::~CanvasModel() { cancelSnap(); }

double CanvasModel::pixelScale() const { return model_.item()->pixelScale; }

Rect CanvasModel::imageRect() const {
  const QImage& original = model_.item()->original;
  return Rect(0, 0, original.width(), original.height());
}

bool CanvasModel::grabs(Point handle, Point press) const {
  // One view point is pixelScale image pixels.
  return handle.distance(press) / pixelScale() <= grabRadius;
}

void CanvasModel::beginEditing(const Annotation& annotation) {
  assertGuiThread();
  endEditing();
  editingID_ = annotation.id;
  editedText_ = annotation.text;
  emit editingBegan(annotation);
  emit repaint();
}

void CanvasModel::setEditedText(const QString& text) { editedText_ = text; }

void CanvasModel::endEditing() {
  if (!editingID_) return;
  const QUuid id = *std::exchange(editingID_, std::nullopt);
  const QString text = std::exchange(editedText_, QString()).trimmed();
  emit editingEnded();

  if (text.isEmpty()) {
    EditorDocument next = model_.document();
    next.remove(id);
    model_.change(std::move(next));
    model_.setSelectedID(std::nullopt);
  } else if (std::optional<Annotation> mark = withID(model_.document(), id); mark && mark->text != text) {
    mark->text = text;
    EditorDocument next = model_.document();
    next.replace(*mark);
    model_.change(std::move(next));
  }
  emit repaint();
}

std::optional<Annotation> CanvasModel::editedMark() const {
  if (!editingID_) return std::nullopt;
  return withID(model_.document(), *editingID_);
}

bool CanvasModel::keyDown(const KeyPress& key) {
  assertGuiThread();
  // Keys the open editor leaves alone (an arrow at the end of its text) do not reach the
  // marks under it.
  if (editingID_) return false;
  const int k = key.key;
  const double step = pixelScale() * (key.modifiers.testFlag(Qt::ShiftModifier) ? 10 : 1);
  const std::optional<Annotation> selected = model_.selected();
  if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
    model_.deleteSelection();
  } else if (k == Qt::Key_Escape) {
    if (model_.tool() == EditorTool::crop)
      model_.setTool(EditorTool::select);
    else
      model_.setSelectedID(std::nullopt);
  } else if ((k == Qt::Key_Return || k == Qt::Key_Enter) && model_.tool() == EditorTool::crop) {
    model_.applyCrop();
  } else if ((k == Qt::Key_Return || k == Qt::Key_Enter) && selected &&
             selected->kind == Annotation::Kind::text) {
    beginEditing(*selected);
  } else if (k == Qt::Key_Left && selected) {
    nudge({-step, 0});
  } else if (k == Qt::Key_Right && selected) {
    nudge({step, 0});
  } else if (k == Qt::Key_Up && selected) {
    nudge({0, -step});
  } else if (k == Qt::Key_Down && selected) {
    nudge({0, step});
  } else if (!chooseTool(key)) {
    return false;
  }
  emit repaint();
  return true;
}

void CanvasModel::nudge(Point d) {
  EditorDocument next = model_.document();
  next.replace(model_.selected()->offset(d));
  model_.change(std::move(next));
}

bool CanvasModel::chooseTool(const KeyPress& key) {
  if ((key.modifiers & ~Qt::ShiftModifier) != Qt::NoModifier || key.capsLock) return false;
  const QString typed = key.text.toLower();
  if (typed.isEmpty()) return false;
  for (const auto& [tool, name] : RawValues<EditorTool>::table) {
    if (tovi::key(tool) != typed.front()) continue;
    model_.setTool(tool);
    return true;
  }
  return false;
}

void CanvasModel::mouseDown(const Press& press) {
  assertGuiThread();
  // A release that never arrived (the pointer taken by another grab) still ends its
  // gesture, so no drag is left half-recorded under the new one.
  if (dragging()) mouseUp();
  // Text being typed is committed before the press reads the document.
  endEditing();
  const Point ip = press.at;
  const EditorTool tool = model_.tool();
  if (tool == EditorTool::crop) return pressCrop(ip);

  // A handle of the selected mark wins over any mark lying on top of it.
  if (const std::optional<Annotation> selected = model_.selected()) {
    const std::vector<Point> grips = handles(*selected);
    for (size_t i = 0; i < grips.size(); ++i) {
      if (!grabs(grips[i], ip)) continue;
      model_.beginLiveChange();
      drag_ = DragHandle{selected->id, int(i), *selected};
      return;
    }
  }

  // The same distance on the screen at any zoom.
  const double tolerance = pixelScale() * hitRadius / std::max(press.zoom, 0.1);
  const std::optional<Annotation> hit = model_.document().annotation(ip, tolerance);
  const bool hitText = hit && hit->kind == Annotation::Kind::text;
  // Any tool edits a text on a double click, and the text tool on a single one.
  if (hitText && (press.clickCount == 2 || tool == EditorTool::text)) {
    model_.select(hit);
    return beginEditing(*hit);
  }
  switch (tool) {
    case EditorTool::text:
      return placeText(ip);
    case EditorTool::select:
      model_.select(hit);
      if (hit) pickUp(*hit, ip);
      break;
    case EditorTool::counter:
      if (!hit || hit->kind != Annotation::Kind::counter) {
        const Annotation counter = model_.newAnnotation(Annotation::Kind::counter, ip);
        EditorDocument next = model_.document();
        next.annotations.push_back(counter);
        model_.change(std::move(next));
        model_.select(counter);
        break;
      }
      [[fallthrough]];
    default:
      // A drawing tool picks up the mark under it; Alt draws over it instead.
      if (hit && !press.alt) {
        model_.select(hit);
        pickUp(*hit, ip);
      } else {
        startMark(*kind(tool), ip, press.time);
      }
      break;
  }
  emit repaint();
}

void CanvasModel::placeText(Point ip) {
  // Above the click by most of a line of the stroke size's text, so the text sits on it.
  const double lift = 0.6 * fontSize(model_.size(), pixelScale());
  const Annotation text = model_.newAnnotation(Annotation::Kind::text, {ip.x, ip.y - lift});
  EditorDocument next = model_.document();
  next.annotations.push_back(text);
  model_.change(std::move(next));
  model_.select(text);
  beginEditing(text);
}

void CanvasModel::pickUp(const Annotation& mark, Point ip) {
  model_.beginLiveChange();
  drag_ = DragMove{mark.id, ip, mark};
}

void CanvasModel::startMark(Annotation::Kind kind, Point ip, double time) {
  Annotation mark = model_.newAnnotation(kind, ip);
  if (isStroke(kind)) mark.points = {ip};
  if (mark.smart) startSmartStroke(ip, time);
  model_.beginLiveChange();
  EditorDocument next = model_.document();
  next.annotations.push_back(mark);
  model_.liveEdit(std::move(next));
  // The id only: the controls keep what the user set for the new mark.
  model_.setSelectedID(mark.id);
  drag_ = DragCreate{mark.id, ip};
}

void CanvasModel::pressCrop(Point ip) {
  const Rect draft = model_.cropDraft().value_or(imageRect());
  const std::array<Point, 4> grips = cropCorners(draft);
  for (size_t i = 0; i < grips.size(); ++i) {
    if (!grabs(grips[i], ip)) continue;
    drag_ = DragCropHandle{int(i), draft};
    return;
  }
  if (draft.contains(ip))
    drag_ = DragCropMove{ip, draft};
  else
    drag_ = DragCropNew{ip};
  // A click without a drag leaves the draft as it is.
}

void CanvasModel::mouseDragged(const Motion& motion) {
  assertGuiThread();
  const Point ip = motion.at;
  // A copy: the live edits below notify observers, which must not pull the gesture away
  // from under this step.
  const Drag drag = drag_;
  if (const auto* create = std::get_if<DragCreate>(&drag)) {
    if (!dragCreate(*create, motion)) return;
  } else if (const auto* move = std::get_if<DragMove>(&drag)) {
    const Point d = ip - move->from;
    // Always from the mark as it was at the press, so no error accumulates.
    liveReplace(move->original.offset(motion.shift ? dominantAxis(d) : d));
  } else if (const auto* handle = std::get_if<DragHandle>(&drag)) {
    liveReplace(withHandleAt(handle->original, handle->index, ip, motion.shift));
  } else if (const auto* cropNew = std::get_if<DragCropNew>(&drag)) {
    spanCropDraft(cropNew->origin, ip);
  } else if (const auto* cropMove = std::get_if<DragCropMove>(&drag)) {
    // Slides at its size and stops at the image's edges.
    const Rect image = imageRect();
    const Rect r = cropMove->original;
    const Point moved = Point{r.minX(), r.minY()} + (ip - cropMove->from);
    model_.setCropDraft(Rect(std::min(std::max(moved.x, 0.0), image.width() - r.width()),
                             std::min(std::max(moved.y, 0.0), image.height() - r.height()), r.width(),
                             r.height()));
  } else if (const auto* cropHandle = std::get_if<DragCropHandle>(&drag)) {
    // Spanned from the opposite corner, so dragging past it turns the draft over.
    spanCropDraft(cropCorners(cropHandle->original)[size_t(cropHandle->index + 2) % 4], ip);
  } else {
    return;
  }
  emit repaint();
}

bool CanvasModel::dragCreate(const DragCreate& drag, const Motion& motion) {
  const Point ip = motion.at;
  std::optional<Annotation> mark = withID(model_.document(), drag.id);
  // Gone by an undo or a delete during the drag; or a snapped stroke, which stays as
  // recognised until the release.
  if (!mark || snapped_) return false;
  switch (mark->kind) {
    case Annotation::Kind::arrow:
    case Annotation::Kind::line:
      mark->end = motion.shift ? ip.snapped45(drag.origin) : ip;
      break;
    case Annotation::Kind::pen:
      if (mark->smart) {
        followSmartStroke(*mark, ip, motion.time);
        break;
      }
      [[fallthrough]];
    case Annotation::Kind::highlighter: {
      std::vector<Point>& points = mark->points;
      if (!points.empty()) {
        if (motion.shift)
          points = {points.front(), ip.snapped45(points.front())};
        else if (ip.distance(points.back()) >= strokePointSpacing)
          points.push_back(ip);
      }
      mark->end = ip;
      break;
    }
    default:
      mark->end = motion.shift ? squared(drag.origin, ip) : ip;
      break;
  }
  liveReplace(*mark);
  return true;
}

void CanvasModel::liveReplace(const Annotation& mark) {
  EditorDocument next = model_.document();
  next.replace(mark);
  model_.liveEdit(std::move(next));
}

void CanvasModel::spanCropDraft(Point a, Point b) {
  const Rect clipped = Rect::fromCorners(a, b).intersected(imageRect());
  if (!clipped.isNull()) model_.setCropDraft(clipped);
}

void CanvasModel::mouseUp() {
  assertGuiThread();
  const Drag ended = std::exchange(drag_, std::monostate{});
  if (std::holds_alternative<DragMove>(ended) || std::holds_alternative<DragHandle>(ended))
    model_.finishLiveChange();
  else if (const auto* create = std::get_if<DragCreate>(&ended))
    finishCreate(*create);
  emit repaint();
}

void CanvasModel::finishCreate(const DragCreate& drag) {
  // Nothing snaps after the release.
  cancelSnap();
  const std::optional<Annotation> mark = withID(model_.document(), drag.id);
  if (!mark) {
    // Whatever took the mark away recorded its own step; this gesture records none, and
    // leaves no stale start behind for the next one.
    model_.cancelLiveChange();
    snapped_ = false;
    return;
  }
  const bool tooSmall =
      isStroke(mark->kind) ? mark->points.size() < 2 : drag.origin.distance(mark->end) < smallestShape;
  if (!snapped_ && tooSmall) {
    EditorDocument next = model_.document();
    next.remove(mark->id);
    model_.liveEdit(std::move(next));
    model_.setSelectedID(std::nullopt);
  } else if (!snapped_ && mark->kind == Annotation::Kind::pen && mark->smart) {
    liveReplace(finishedSmartStroke(*mark));
  }
  snapped_ = false;
  model_.finishLiveChange();
}

void CanvasModel::startSmartStroke(Point ip, double time) {
  // A fresh filter, which the press only primes: the stroke starts at the raw press point.
  inkFilter_.reset();
  inkFilter_.filter(ip, time);
  snapped_ = false;
  lastRaw_ = ip;
  holdAnchor_ = ip;
}

void CanvasModel::followSmartStroke(Annotation& stroke, Point ip, double time) {
  lastRaw_ = ip;
  const Point f = inkFilter_.filter(ip, time);
  if (!stroke.points.empty() && f.distance(stroke.points.back()) >= smartPointSpacing)
    stroke.points.push_back(f);
  stroke.end = f;
  // Moving on restarts the wait; a tremor within the radius does not. No timer runs before
  // the pointer first leaves the press point, so a press held still never snaps.
  if (ip.distance(holdAnchor_) > holdRadius * pixelScale()) {
    holdAnchor_ = ip;
    scheduleSnap(stroke.id);
  }
}

Annotation CanvasModel::finishedSmartStroke(Annotation stroke) const {
  // The filter lags behind the pointer; the stroke still ends where the pointer was dragged.
  if (!stroke.points.empty() && lastRaw_.distance(stroke.points.back()) > finalPointSpacing)
    stroke.points.push_back(lastRaw_);
  return SmartInk::finish(stroke, false, pixelScale());
}

void CanvasModel::scheduleSnap(const QUuid& id) {
  cancelSnap();
  const double scale = pixelScale();
  holdTask_.emplace();
  const std::stop_token stop = holdTask_->get_token();
  after(holdTime, stop, [canvas = QPointer<CanvasModel>(this), id, scale, stop] {
    // A busy program can take this wake before moves the user made in time, which still
    // wait in the input queue: they go first. One beyond the hold radius restarts the
    // wait and a release ends it, either of which stops this one; the canvas may go too.
    QCoreApplication::processEvents();
    if (canvas && !stop.stop_requested()) canvas->snap(id, scale);
  });
}

void CanvasModel::cancelSnap() {
  if (holdTask_) holdTask_->request_stop();
  holdTask_.reset();
}

void CanvasModel::snap(const QUuid& id, double scale) {
  assertGuiThread();
  const auto* create = std::get_if<DragCreate>(&drag_);
  if (!create || create->id != id) return;
  const std::optional<Annotation> stroke = withID(model_.document(), id);
  if (!stroke || stroke->kind != Annotation::Kind::pen) return;
  // No shape yet: the stroke goes on, and a later rest may still snap it.
  if (!SmartInk::recognize(stroke->points, true, scale)) return;
  snapped_ = true;
  liveReplace(SmartInk::finish(*stroke, true, scale));
  // Linux has no haptic feedback to mark the snap: the canvas alone shows it.
  emit repaint();
}

std::vector<Point> CanvasModel::handles(const Annotation& annotation) {
  const Point a = annotation.start;
  const Point b = annotation.end;
  switch (annotation.kind) {
    case Annotation::Kind::arrow:
    case Annotation::Kind::line:
      return {a, b};
    case Annotation::Kind::rectangle:
    case Annotation::Kind::ellipse:
    case Annotation::Kind::blur:
    case Annotation::Kind::pixelate:
    case Annotation::Kind::magnifier:
    case Annotation::Kind::spotlight:
      return {a, {b.x, a.y}, b, {a.x, b.y}};
    case Annotation::Kind::text:
    case Annotation::Kind::highlighter:
    case Annotation::Kind::pen:
    case Annotation::Kind::counter:
      return {};
  }
  return {};
}

std::array<Point, 4> CanvasModel::cropCorners(const Rect& r) {
  return {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()}, Point{r.maxX(), r.maxY()},
          Point{r.minX(), r.maxY()}};
}

}  // namespace tovi
