#pragma once

#include "Tovi/Capture/Redactor.h"
#include "Tovi/Editor/EditorTool.h"
#include "Tovi/Editor/StrokeSize.h"
#include "ToviKit/Annotation/AnnotationRenderer.h"
#include "ToviKit/Annotation/EditorDocument.h"
#include "ToviKit/Annotation/UndoStack.h"
#include "ToviKit/Model/BackgroundStyle.h"
#include "ToviKit/Model/RGBA.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/TextStyle.h"
#include "ToviKit/Text/TextRecognizer.h"

#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace tovi {

class CaptureItem;
class Notifier;
class EditorSettings;

// The state of one editor window: the capture, its document with undo, the tool, the
// style controls, the selection and the proposed crop. It holds no widgets, so tests drive
// it headless. Main thread only.
//
// Every stored document is written straight into the shared capture item, so thumbnails,
// pins and the history always see the edit in progress; nothing is saved here. An edit is
// one undo step (change); a drag is many live edits bracketed by beginLiveChange and
// finishLiveChange, and one step in all. The style controls restyle the selected mark,
// one step per change; select() loads a mark's style into them without writing back.
//
// A setter notifies only a changed value, but its after-set action runs on every
// assignment: choosing crop again resets the proposal, and assigning the same selection
// still calls onChange.
class EditorModel : public QObject {
  Q_OBJECT

 public:
  // What Hide Sensitive Data and Copy Text read the capture with: the device's own
  // recognition unless replaced.
  struct Readers {
    Redactor::Scan scanSensitive = &SensitiveScanner::scan;
    std::function<QFuture<Result<TextRecognizer::Result, RecognitionError>>(const QImage& image)>
        recognizeText = [](const QImage& image) { return TextRecognizer::recognize(image, false, {}, true); };
  };

  // Edits the item's document; the text style, text size and smart pen start from, and are
  // written through to, `settings`, which outlives the model. Copy Text and Hide Sensitive
  // Data tell `notifier` how they went; it must outlive the work they start.
  EditorModel(std::shared_ptr<CaptureItem> item, EditorSettings& settings, Notifier& notifier,
              QObject* parent = nullptr);

  const std::shared_ptr<CaptureItem>& item() const { return item_; }
  // Draws this capture's documents; made once, so its caches last as long as the window.
  AnnotationRenderer& renderer() { return renderer_; }

  const EditorDocument& document() const { return document_; }
  const UndoStack<EditorDocument>& undoStack() const { return undoStack_; }
  bool canUndo() const { return canUndo_; }
  bool canRedo() const { return canRedo_; }

  EditorTool tool() const { return tool_; }
  // Choosing crop proposes the committed crop, or the whole image; leaving it drops the
  // proposal. Another drawing tool clears the selection.
  void setTool(EditorTool tool);
  // The controls: they style new marks, and changing one restyles the selected mark.
  const RGBA& color() const { return color_; }
  void setColor(RGBA color);
  StrokeSize size() const { return size_; }
  void setSize(StrokeSize size);
  bool filled() const { return filled_; }
  void setFilled(bool filled);
  const TextStyle& textStyle() const { return textStyle_; }
  void setTextStyle(TextStyle style);
  // Points; the document holds it times the pixel scale.
  double textSize() const { return textSize_; }
  void setTextSize(double points);
  // The same inside a continuous change (a slider drag): the selected text is restyled as a
  // live edit, so the drag records one step when it finishes, not one per value.
  void liveSetTextSize(double points);
  // Whether new pen strokes are marked for shape recognition.
  bool smartPen() const { return smartPen_; }
  void setSmartPen(bool on);

  // The selected mark's id; it may name no mark (after a redo), which selects nothing.
  const std::optional<QUuid>& selectedID() const { return selectedID_; }
  void setSelectedID(std::optional<QUuid> id);
  // The first mark with the selected id.
  std::optional<Annotation> selected() const;
  // The text style bar shows for the text tool and for a selected text mark.
  bool showsTextBar() const;
  // Selects a mark, or nothing, and loads its colour, fill and text style into the
  // controls (not the stroke size) without restyling it. Blur, pixelate and spotlight
  // marks keep the colour control as it is.
  void select(const std::optional<Annotation>& annotation);

  // The crop being proposed, in pixels of the captured image.
  const std::optional<Rect>& cropDraft() const { return cropDraft_; }
  void setCropDraft(std::optional<Rect> draft);
  bool backgroundPanelShown() const { return backgroundPanelShown_; }
  void setBackgroundPanelShown(bool shown);
  // Set while sensitive text is being hidden, until every run has ended.
  bool busy() const { return busy_; }
  void setBusy(bool busy);
  void setReaders(Readers readers) { readers_ = std::move(readers); }
  // Called after every published document, tool or selection; the window resizes and
  // redraws its canvas here.
  void setOnChange(std::function<void()> onChange);
  // Calls onChange, for a change the model does not publish itself (a new crop proposal).
  void callOnChange() const;

  // A mark of `kind` at an image point, styled from the controls, not yet added.
  Annotation newAnnotation(Annotation::Kind kind, Point at) const;

  // One undo step: stores `next` and publishes it; an equal document records nothing and
  // publishes nothing.
  void change(EditorDocument next);
  // The document as it was when a continuous change began; none outside one.
  const std::optional<EditorDocument>& liveStart() const { return liveStart_; }
  // Begins a continuous change from the present document (replacing an unfinished one).
  void beginLiveChange();
  // Stores and publishes an intermediate document without recording it.
  void liveEdit(EditorDocument next);
  // Ends a continuous change: one undo step when the document differs from its start.
  // Publishes even without a net change, so the views catch up; does nothing outside one.
  void finishLiveChange();
  // Ends a continuous change without recording it, for a gesture whose work was taken away
  // by an edit that recorded its own step.
  void cancelLiveChange();
  // Undo clears a selection whose mark the restored document lacks; redo keeps it. Neither
  // touches the tool, the controls or the crop proposal.
  void undo();
  void redo();
  // Publishes the stored document: the item's document, the undo flags, onChange.
  void afterChange();

  // Commits the crop proposal, widened to whole pixels and clipped to the image, and
  // returns to the select tool. A proposal that is not finite or leaves less than 8 x 8
  // pixels changes nothing; one covering the whole image removes the crop.
  void applyCrop();
  // Removes the selected mark (renumbering the counters) and clears the selection.
  void deleteSelection();
  // Proposes the crop that cuts away plain borders of the annotated image; records nothing.
  void trimEdges();
  bool backgroundOn() const { return document_.background.has_value(); }
  // On adds the default background unless there is one; off removes it.
  void setBackgroundOn(bool on);
  // Edits the background, starting from the default one when there is none.
  void setBackground(const std::function<void(BackgroundStyle&)>& edit);
  // The same as a live edit inside a continuous change, recording nothing.
  void liveSetBackground(const std::function<void(BackgroundStyle&)>& edit);
  // Dusk, padding 0.07, corner radius 10, with shadow, free aspect.
  static BackgroundStyle defaultBackground();
  // Pixelates the sensitive text no labelled mark hides yet, in one undo step appended to
  // the document current when the scan ends; the redactor's toast tells what it found.
  // Busy until done; edits may go on meanwhile. Gives the number of marks it added.
  QCoro::Task<int> hideSensitive();
  // Reads the text of the finished capture (the original when it cannot be rendered) and
  // puts it on the clipboard, with a toast either way. Returns at once.
  void copyText();

 signals:
  void documentChanged(const tovi::EditorDocument& document);
  void canUndoChanged(bool canUndo);
  void canRedoChanged(bool canRedo);
  void toolChanged(tovi::EditorTool tool);
  void colorChanged(const tovi::RGBA& color);
  void sizeChanged(tovi::StrokeSize size);
  void filledChanged(bool filled);
  void textStyleChanged(const tovi::TextStyle& style);
  void textSizeChanged(double points);
  void smartPenChanged(bool on);
  void selectedIDChanged(const std::optional<QUuid>& id);
  void cropDraftChanged(const std::optional<tovi::Rect>& draft);
  void backgroundPanelShownChanged(bool shown);
  void busyChanged(bool busy);

 private:
  // Stores a document, notifying when it differs.
  void setDocument(EditorDocument document);
  // How an edit from the controls is stored.
  enum class Edit { step, live };
  void applyTextSize(double points, Edit how);
  // Restyles the selected mark in one undo step, or live; nothing while adopting or when
  // the edit leaves the mark as it is.
  void applyStyleToSelection(const std::function<void(Annotation&)>& edit, Edit how = Edit::step);
  // The document with its background, or the default one, edited.
  EditorDocument withBackground(const std::function<void(BackgroundStyle&)>& edit) const;
  // Hides what the scan finds and appends exactly the redactor's marks the model lacks.
  // Holds the item, and the model only as long as it lives.
  static QCoro::Task<int> redact(QPointer<EditorModel> model, std::shared_ptr<CaptureItem> item,
                                 Redactor::Scan scan);
  // Appends `marks` on top in one undo step of their own, also in the middle of a drag.
  void appendStep(const std::vector<Annotation>& marks);
  // The captured image's rectangle, in pixels.
  Rect imageRect() const;

  std::shared_ptr<CaptureItem> item_;
  EditorSettings& settings_;
  Notifier& notifier_;
  AnnotationRenderer renderer_;
  EditorDocument document_;
  UndoStack<EditorDocument> undoStack_{200};
  bool canUndo_ = false;
  bool canRedo_ = false;
  EditorTool tool_ = EditorTool::arrow;
  RGBA color_;
  StrokeSize size_ = StrokeSize::medium;
  bool filled_ = false;
  TextStyle textStyle_;
  double textSize_ = 0;
  bool smartPen_ = false;
  std::optional<QUuid> selectedID_;
  std::optional<Rect> cropDraft_;
  bool backgroundPanelShown_ = false;
  bool busy_ = false;
  // Hide Sensitive Data runs not yet ended.
  int redactionsRunning_ = 0;
  Readers readers_;
  std::function<void()> onChange_;
  std::optional<EditorDocument> liveStart_;
  // While select() loads a mark's style, the controls do not restyle it.
  bool adopting_ = false;
};

}  // namespace tovi
