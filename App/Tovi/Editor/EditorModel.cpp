/*
 * Keeps the working document of one capture with the tool, the style for new marks, the selection
 * and the crop draft, and turns edits into undoable steps. A single edit alters a copy of the
 * document and hands it to change(), which records the old one. A drag calls beginLiveChange(),
 * then liveEdit() repeatedly, then finishLiveChange(), which records one step for all of it. Both
 * paths end in afterChange(), which copies the document into the shared item before calling the
 * change callback. Style setters also restyle the selected mark through applyStyleToSelection().
 */
#include "Tovi/Editor/EditorModel.h"

#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/Editor/EditorSettings.h"
#include "ToviKit/Imaging/ImageOps.h"
#include "ToviKit/Text/Graphemes.h"

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tovi {

namespace {

using Kind = Annotation::Kind;

// Edges within this distance of the top-left pixel's channels count as plain border.
constexpr int trimTolerance = 6;
// A smaller crop is a slip of the handles, not a picture.
constexpr double minimumCropSide = 8;
// How much of the copied text its toast shows, in characters as the user counts them.
constexpr qsizetype toastTextLength = 140;

QString tr(const char* text) { return QCoreApplication::translate("EditorModel", text); }

// Stores `value`; true when it differs from what was there.
template <typename T>
bool replaced(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

// Comparisons with NaN are false, so a test such as "width below the minimum" would not stop a
// broken rectangle; applyCrop() asks this first.
bool isFinite(const Rect& r) {
  return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.maxX()) &&
         std::isfinite(r.maxY());
}

bool holds(const EditorDocument& document, const QUuid& id) {
  return std::any_of(document.annotations.begin(), document.annotations.end(),
                     [&](const Annotation& mark) { return mark.id == id; });
}

// Needs only the image: the window may close while the text is read.
QCoro::Task<> copyTextOf(QImage image, EditorModel::Readers readers, Notifier& notifier) {
  const auto outcome = co_await readers.recognizeText(image);
  // A failure is no false success here, so it keeps the ordinary toast; the log says why.
  if (!outcome) qWarning().noquote() << "Pictavo copy text failed:" << Redactor::reason(outcome.error());
  const QString text = outcome ? outcome->text() : QString();
  if (text.isEmpty()) {
    notifier.toast(tr("No text found"), std::nullopt, QStringLiteral("text.magnifyingglass"), 1.8);
    co_return;
  }
  if (!CaptureClipboard::copyText(text)) {
    CaptureClipboard::toastNotCopied(notifier);
    co_return;
  }
  // The clipboard has the whole text by now; only the toast's copy is shortened.
  notifier.toast(tr("Text copied"), Graphemes::prefix(text, toastTextLength),
                 QStringLiteral("text.viewfinder"), 1.8);
}

}  // namespace

// The item pointer is moved into item_ first, so the later initialisers must read item_ and not
// the emptied parameter.
EditorModel::EditorModel(std::shared_ptr<CaptureItem> item, EditorSettings& settings, Notifier& notifier,
                         QObject* parent)
    : QObject(parent),
      item_(std::move(item)),
      settings_(settings),
      notifier_(notifier),
      renderer_(item_->original, item_->pixelScale),
      document_(item_->document),
      color_(RGBA::Red()),
      textStyle_(settings.textStyle()),
      textSize_(settings.textSize()),
      smartPen_(settings.smartPen()) {}

// Choosing the crop tool, even again, restarts the draft from the document's crop or the whole
// image; leaving it drops a draft that was not applied. The callback comes last, when tool, draft
// and selection agree.
void EditorModel::setTool(EditorTool tool) {
  const EditorTool previous = tool_;
  if (replaced(tool_, tool)) emit toolChanged(tool_);
  if (tool == EditorTool::crop)
    setCropDraft(document_.crop.value_or(imageRect()));
  else if (previous == EditorTool::crop)
    setCropDraft(std::nullopt);
  if (tool != EditorTool::select && tool != previous) setSelectedID(std::nullopt);
  callOnChange();
}

void EditorModel::setColor(RGBA color) {
  if (replaced(color_, color)) emit colorChanged(color_);
  applyStyleToSelection([&](Annotation& mark) { mark.color = color_; });
}

void EditorModel::setSize(StrokeSize size) {
  if (replaced(size_, size)) emit sizeChanged(size_);
  applyStyleToSelection([&](Annotation& mark) {
    // Counters and text carry their size as a font size, the other kinds as a line width, so one
    // size choice sets a different field by kind.
    if (mark.kind == Kind::counter || mark.kind == Kind::text)
      mark.fontSize = fontSize(size_, item_->pixelScale);
    else
      mark.lineWidth = lineWidth(size_, item_->pixelScale);
  });
}

void EditorModel::setFilled(bool filled) {
  if (replaced(filled_, filled)) emit filledChanged(filled_);
  applyStyleToSelection([&](Annotation& mark) { mark.filled = filled_; });
}

void EditorModel::setTextStyle(TextStyle style) {
  if (replaced(textStyle_, style)) emit textStyleChanged(textStyle_);
  // The settings are written even while select() is adopting a mark's style, so selecting a text
  // mark also changes the style remembered for later editors.
  settings_.setTextStyle(textStyle_);
  applyStyleToSelection([&](Annotation& mark) {
    if (mark.kind == Kind::text) mark.textStyle = textStyle_;
  });
}

void EditorModel::setTextSize(double points) { applyTextSize(points, Edit::step); }

void EditorModel::liveSetTextSize(double points) { applyTextSize(points, Edit::live); }

void EditorModel::applyTextSize(double points, Edit how) {
  if (replaced(textSize_, points)) emit textSizeChanged(textSize_);
  settings_.setTextSize(textSize_);
  applyStyleToSelection(
      [&](Annotation& mark) {
        // Sizes are kept in points and marks in image pixels: 24 points at a pixel scale of 2
        // become 48.
        if (mark.kind == Kind::text) mark.fontSize = textSize_ * item_->pixelScale;
      },
      how);
}

void EditorModel::setSmartPen(bool on) {
  if (replaced(smartPen_, on)) emit smartPenChanged(smartPen_);
  settings_.setSmartPen(smartPen_);
}

void EditorModel::setSelectedID(std::optional<QUuid> id) {
  if (replaced(selectedID_, id)) emit selectedIDChanged(selectedID_);
  callOnChange();
}

// Looks the mark up by id on each call and gives a copy, so changing the result does not touch the
// document; an edit has to go back through replace() and change().
std::optional<Annotation> EditorModel::selected() const {
  if (!selectedID_) return std::nullopt;
  const auto& marks = document_.annotations;
  const auto found = std::find_if(marks.begin(), marks.end(),
                                  [&](const Annotation& mark) { return mark.id == *selectedID_; });
  if (found == marks.end()) return std::nullopt;
  return *found;
}

bool EditorModel::showsTextBar() const {
  if (tool_ == EditorTool::text) return true;
  const std::optional<Annotation> mark = selected();
  return mark && mark->kind == Kind::text;
}

void EditorModel::select(const std::optional<Annotation>& annotation) {
  setSelectedID(annotation ? std::optional(annotation->id) : std::nullopt);
  if (!annotation) return;
  // The setters below would otherwise write the adopted style back to the mark just selected and
  // could record an undo step for a mere click. The flag is restored on leaving the function.
  const QScopedValueRollback adopting(adopting_, true);
  if (!Annotation::isRedaction(annotation->kind) && annotation->kind != Kind::spotlight)
    setColor(annotation->color);
  setFilled(annotation->filled);
  if (annotation->kind == Kind::text) {
    setTextStyle(annotation->style());
    // The reverse of applyTextSize(): 48 pixels at a pixel scale of 2 show as 24 points.
    setTextSize(annotation->fontSize / item_->pixelScale);
  }
}

// Emits the signal but does not run the change callback; setTool() and trimEdges() run it
// themselves afterwards.
void EditorModel::setCropDraft(std::optional<Rect> draft) {
  if (replaced(cropDraft_, draft)) emit cropDraftChanged(cropDraft_);
}

void EditorModel::setBackgroundPanelShown(bool shown) {
  if (replaced(backgroundPanelShown_, shown)) emit backgroundPanelShownChanged(backgroundPanelShown_);
}

void EditorModel::setBusy(bool busy) {
  if (replaced(busy_, busy)) emit busyChanged(busy_);
}

void EditorModel::setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

// Builds the mark without adding it to the document. The common style is filled in first, then the
// kind overrides what it treats differently; color_ and the other current choices stay as they
// are.
Annotation EditorModel::newAnnotation(Annotation::Kind kind, Point at) const {
  const double scale = item_->pixelScale;
  Annotation mark(QUuid::createUuid(), kind, at, std::nullopt, {}, color_, lineWidth(size_, scale), filled_,
                  QString(), fontSize(size_, scale), 0);
  switch (kind) {
    case Kind::text:
      mark.textStyle = textStyle_;
      mark.fontSize = textSize_ * scale;
      mark.filled = false;
      break;
    case Kind::highlighter:
      // Red is the editor's starting colour; a highlighter reads better yellow.
      if (color_ == RGBA::Red()) mark.color = RGBA::Yellow();
      break;
    case Kind::pen:
      if (smartPen_) mark.smart = true;
      break;
    case Kind::counter:
      mark.number = document_.nextCounterNumber();
      mark.fontSize = counterFontSize(size_, scale);
      break;
    case Kind::magnifier:
      // A fixed width of 3 points, whatever the chosen stroke size: 6 pixels at a pixel scale of
      // 2.
      mark.lineWidth = 3 * scale;
      mark.color = RGBA::White();
      break;
    default:
      break;
  }
  return mark;
}

// An equal document returns early, so an edit without effect leaves no empty undo step. The old
// document must be recorded before it is overwritten. Slots of documentChanged run before
// afterChange(), when the item still holds the previous document.
void EditorModel::change(EditorDocument next) {
  if (next == document_) return;
  undoStack_.record(document_);
  document_ = std::move(next);
  emit documentChanged(document_);
  afterChange();
}

void EditorModel::beginLiveChange() { liveStart_ = document_; }

// Records nothing, so during a drag the caller must have called beginLiveChange() for the drag to
// be undoable; the item still follows at every move.
void EditorModel::liveEdit(EditorDocument next) {
  setDocument(std::move(next));
  afterChange();
}

// Compares the start with the end, so a drag that returns to where it began records no step. The
// start is cleared first, which makes a second call do nothing.
void EditorModel::finishLiveChange() {
  if (!liveStart_) return;
  const EditorDocument start = std::move(*liveStart_);
  liveStart_.reset();
  if (start != document_) undoStack_.record(start);
  afterChange();
}

// Forgets the start only: the document keeps whatever the live edits made of it, and no step is
// recorded.
void EditorModel::cancelLiveChange() { liveStart_.reset(); }

void EditorModel::undo() {
  std::optional<EditorDocument> previous = undoStack_.undo(document_);
  if (!previous) return;
  setDocument(std::move(*previous));
  // Undoing the step that added the selected mark leaves an id that matches nothing, so the
  // selection goes too.
  if (selectedID_ && !selected()) setSelectedID(std::nullopt);
  afterChange();
}

void EditorModel::redo() {
  std::optional<EditorDocument> next = undoStack_.redo(document_);
  if (!next) return;
  setDocument(std::move(*next));
  afterChange();
}

// The item is updated before the signals and the callback, so whoever they reach reads the new
// document from it. The undo flags are compared with their last values and announced only when
// they flip.
void EditorModel::afterChange() {
  item_->document = document_;
  if (replaced(canUndo_, undoStack_.canUndo())) emit canUndoChanged(canUndo_);
  if (replaced(canRedo_, undoStack_.canRedo())) emit canRedoChanged(canRedo_);
  callOnChange();
}

void EditorModel::applyCrop() {
  if (!cropDraft_ || !isFinite(*cropDraft_)) return;
  const Rect whole = imageRect();
  // A draft may reach past the picture: one from -10 to 100 across is cut to 0 to 100. The size
  // test comes after this, on what is really left.
  const Rect crop = cropDraft_->pixelAligned().intersected(whole);
  if (crop.isNull() || crop.width() < minimumCropSide || crop.height() < minimumCropSide) return;
  EditorDocument next = document_;
  // A crop of the whole image is stored as no crop, so on an uncropped document change() sees no
  // difference and records no step; the tool still returns to select.
  next.crop = crop == whole ? std::nullopt : std::optional(crop);
  change(std::move(next));
  setTool(EditorTool::select);
}

void EditorModel::deleteSelection() {
  if (!selectedID_) return;
  // An id the document lacks removes nothing, and must not renumber the counters either.
  if (selected()) {
    EditorDocument next = document_;
    next.remove(*selectedID_);
    change(std::move(next));
  }
  setSelectedID(std::nullopt);
}

// Only proposes a crop: the bounds become the draft, and the document stays as it is until
// applyCrop(). The original image stands in when flattening gives none.
void EditorModel::trimEdges() {
  const std::optional<QImage> flattened = renderer_.flattened(document_);
  setCropDraft(ImageOps::contentBounds(flattened ? *flattened : item_->original, trimTolerance));
  callOnChange();
}

void EditorModel::setBackgroundOn(bool on) {
  EditorDocument next = document_;
  if (!on)
    next.background.reset();
  else if (!next.background)
    next.background = defaultBackground();
  change(std::move(next));
}

void EditorModel::setBackground(const std::function<void(BackgroundStyle&)>& edit) {
  change(withBackground(edit));
}

void EditorModel::liveSetBackground(const std::function<void(BackgroundStyle&)>& edit) {
  liveEdit(withBackground(edit));
}

// Works on copies and leaves the model untouched. Without a background the edit starts from the
// default one, so changing only the padding, for instance, also turns the background on.
EditorDocument EditorModel::withBackground(const std::function<void(BackgroundStyle&)>& edit) const {
  BackgroundStyle style = document_.background.value_or(defaultBackground());
  edit(style);
  EditorDocument next = document_;
  next.background = style;
  return next;
}

BackgroundStyle EditorModel::defaultBackground() {
  return {.preset = BackgroundStyle::Preset::dusk,
          .padding = 0.07,
          .cornerRadius = 10,
          .shadow = true,
          .aspect = BackgroundStyle::Aspect::automatic};
}

QCoro::Task<int> EditorModel::hideSensitive() {
  // Runs can overlap, so they are counted: when the first of two ends, the count falls from 2 to 1
  // and the editor stays busy until the second ends.
  ++redactionsRunning_;
  setBusy(true);
  return redact(this, item_, readers_.scanSensitive);
}

// The model can be destroyed while the scan is awaited, so it is held by a QPointer and tested
// again after the wait, while the shared pointer keeps the item alive.
QCoro::Task<int> EditorModel::redact(QPointer<EditorModel> model, std::shared_ptr<CaptureItem> item,
                                     Redactor::Scan scan) {
  // The redactor reads the labelled marks the user sees.
  item->document = model->document_;
  const int added = co_await Redactor::apply(item, &model->notifier_, std::move(scan));
  // Without its model (a window taken down without closing) the marks stay in the item.
  if (!model) co_return added;
  // The redactor appended its marks last; edits made during the scan are before them. An id
  // the model already holds is never added twice.
  const auto& marks = item->document.annotations;
  // With 10 marks in the item and 3 added, the copy starts at the eighth. The std::min keeps the
  // start inside the list should it be shorter than the number added.
  std::vector<Annotation> redactions;
  std::copy_if(marks.end() - std::min(added, int(marks.size())), marks.end(), std::back_inserter(redactions),
               [&](const Annotation& mark) { return !holds(model->document_, mark.id); });
  // Called even with no marks left, because it also writes the model's document back over the
  // item's.
  model->appendStep(redactions);
  if (--model->redactionsRunning_ == 0) model->setBusy(false);
  co_return int(redactions.size());
}

void EditorModel::appendStep(const std::vector<Annotation>& marks) {
  if (marks.empty()) {
    // The item may hold marks the model does not; the model's document stands.
    afterChange();
    return;
  }
  const auto appended = [&marks](EditorDocument document) {
    document.annotations.insert(document.annotations.end(), marks.begin(), marks.end());
    return document;
  };
  if (!liveStart_) return change(appended(document_));
  // A drag is going on: the marks become a step of their own before it, so undoing the
  // drag keeps them and the next undo takes them.
  undoStack_.record(*liveStart_);
  // Say the drag began at A, stands at B and brings marks M. A is recorded, the start becomes A
  // with M and the document B with M; finishing records A with M, so one undo gives that and the
  // next gives A.
  liveStart_ = appended(*liveStart_);
  setDocument(appended(document_));
  afterChange();
}

// Does not wait for the result. The coroutine gets the image and the readers by value, so it needs
// nothing of this model once started.
void EditorModel::copyText() {
  const std::optional<QImage> finished = renderer_.final(document_);
  copyTextOf(finished ? *finished : item_->original, readers_, notifier_);
}

void EditorModel::setDocument(EditorDocument document) {
  if (replaced(document_, std::move(document))) emit documentChanged(document_);
}

// The edit runs on a copy, and an unchanged copy is dropped, so setting a text style while an
// arrow is selected adds no step. A live edit skips the undo stack and leaves recording to
// finishLiveChange().
void EditorModel::applyStyleToSelection(const std::function<void(Annotation&)>& edit, Edit how) {
  if (adopting_) return;
  const std::optional<Annotation> mark = selected();
  if (!mark) return;
  Annotation restyled = *mark;
  edit(restyled);
  if (restyled == *mark) return;
  EditorDocument next = document_;
  next.replace(restyled);
  if (how == Edit::live)
    liveEdit(std::move(next));
  else
    change(std::move(next));
}

void EditorModel::callOnChange() const {
  if (onChange_) onChange_();
}

// In image pixels, the space of marks and crops, and so not divided by the pixel scale.
Rect EditorModel::imageRect() const {
  return {0, 0, double(item_->original.width()), double(item_->original.height())};
}

}  // namespace tovi
