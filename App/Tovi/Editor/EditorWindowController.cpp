#include "Tovi/Editor/EditorWindowController.h"

#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/Exporter.h"
#include "Tovi/Capture/HistorySink.h"
#include "Tovi/Capture/ThumbnailSink.h"
#include "Tovi/Common/CommandKeys.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/Editor/CanvasScrollView.h"
#include "Tovi/Editor/CanvasView.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/EditorSettings.h"
#include "Tovi/Editor/EditorToolbar.h"
#include "Tovi/Editor/InlineTextEditor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace tovi {

namespace {

// Room left around the canvas when the window is sized to it, and when it is zoomed to fit.
constexpr double roomWidth = 80;
constexpr double roomHeight = 120 + 60;
constexpr double fitMargin = 30;
// The room assumed on an axis whose viewport is narrower than the margins allow.
constexpr double fitFloor = 100;
constexpr double zoomInStep = 1.25;
constexpr double zoomOutStep = 0.8;
constexpr double savedSeconds = 1.8;
constexpr double failedSaveSeconds = 7;

}  // namespace

EditorWindowController::EditorWindowController(Item item, Services services, CaptureActions& captureActions,
                                               HistorySink& history, ThumbnailSink& thumbnails,
                                               Notifier& notifier)
    : item_(std::move(item)),
      services_(std::move(services)),
      captureActions_(captureActions),
      history_(history),
      thumbnails_(thumbnails),
      notifier_(notifier),
      model_(new EditorModel(item_, *services_.settings, notifier_, this)),
      canvas_(new CanvasView(*model_)),
      scroll_(new CanvasScrollView(canvas_)),
      toolbar_(new EditorToolbar(*model_, actions(), this)),
      commands_(makeCommands()) {
  setWindowTitle(item_->suggestedBaseName(services_.saveSettings(), std::nullopt));
  setMinimumSize(smallestSize);
  resize(openingSize);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar_);
  layout->addWidget(scroll_, 1);

  model_->setOnChange([self = QPointer<EditorWindowController>(this)] {
    if (self) self->modelChanged();
  });

  sizeWindowToFit();
  const QRect area = services_.screenArea();
  if (area.isValid()) move(area.center() - rect().center());
  // The tool keys work at once.
  canvas_->setFocus();
}

EditorActions EditorWindowController::actions() { return {this}; }

EditorWindowController::Commands EditorWindowController::makeCommands() {
  const auto add = [this](void (EditorWindowController::*run)(), const QList<QKeySequence>& keys) {
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, run);
    addAction(action);
    return action;
  };
  const Commands commands{
      .save = add(&EditorWindowController::saveDocument, {CommandKeys::save()}),
      .saveAs = add(&EditorWindowController::saveDocumentAs, {CommandKeys::saveAs()}),
      .undo = add(&EditorWindowController::undo, {CommandKeys::undo()}),
      .redo = add(&EditorWindowController::redo, {CommandKeys::redo()}),
      .copy = add(&EditorWindowController::copy, {CommandKeys::copy()}),
      .deleteSelection = add(&EditorWindowController::deleteSelection, {}),
      .zoomIn = add(&EditorWindowController::zoomIn, CommandKeys::zoomIn()),
      .zoomOut = add(&EditorWindowController::zoomOut, {CommandKeys::zoomOut()}),
      .actualSize = add(&EditorWindowController::zoomToActualSize, {CommandKeys::actualSize()}),
      .zoomToFit = add(&EditorWindowController::zoomToFit, {CommandKeys::zoomToFit()}),
  };
  commands.undo->setEnabled(model_->canUndo());
  connect(model_, &EditorModel::canUndoChanged, commands.undo, &QAction::setEnabled);
  commands.redo->setEnabled(model_->canRedo());
  connect(model_, &EditorModel::canRedoChanged, commands.redo, &QAction::setEnabled);
  const auto selectionChanged = [action = commands.deleteSelection](const std::optional<QUuid>& id) {
    action->setEnabled(id.has_value());
  };
  selectionChanged(model_->selectedID());
  connect(model_, &EditorModel::selectedIDChanged, commands.deleteSelection, selectionChanged);
  // Follows the focus, which leaves the field for the toolbar's controls while it stays open.
  connect(qApp, &QApplication::focusChanged, this, [this, commands](QWidget*, QWidget* now) {
    const bool typing = now && now == canvas_->textEditor();
    commands.zoomIn->setEnabled(!typing);
    commands.zoomOut->setEnabled(!typing);
  });
  return commands;
}

// The children go after this: a focused one gives the focus up on its way, which must not
// reach the actions that went before it.
EditorWindowController::~EditorWindowController() {
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

QSize EditorWindowController::fittedSize(Size canvas, QSize screen) {
  const double width =
      std::min(0.9 * screen.width(), std::max(canvas.width + roomWidth, double(smallestSize.width())));
  const double height =
      std::min(0.9 * screen.height(), std::max(canvas.height + roomHeight, double(smallestSize.height())));
  return {int(width), int(height)};
}

void EditorWindowController::sizeWindowToFit() {
  const QRect area = services_.screenArea();
  if (!area.isValid()) return;
  resize(fittedSize(canvas_->frameSize(), area.size()));
  // The scroll view takes its share of the new size before the zoom reads it, shown or not.
  layout()->setGeometry(rect());
  zoomToFit();
}

double EditorWindowController::fitMagnification(QSize viewport, Size canvas) {
  const double sx = std::max(viewport.width() - 2 * fitMargin, fitFloor) / canvas.width;
  const double sy = std::max(viewport.height() - 2 * fitMargin, fitFloor) / canvas.height;
  return std::min({sx, sy, 1.0});
}

void EditorWindowController::zoomToFit() {
  const Size canvas = canvas_->frameSize();
  if (canvas.width > 0 && canvas.height > 0)
    scroll_->setMagnification(fitMagnification(scroll_->size(), canvas));
}

void EditorWindowController::zoomIn() { scroll_->setMagnification(scroll_->magnification() * zoomInStep); }

void EditorWindowController::zoomOut() { scroll_->setMagnification(scroll_->magnification() * zoomOutStep); }

void EditorWindowController::zoomToActualSize() { scroll_->setMagnification(1); }

void EditorWindowController::modelChanged() {
  const Size before = canvas_->frameSize();
  canvas_->updateFrame();
  // A crop, an undone crop or a background changes the canvas's size; a colour does not.
  if (canvas_->frameSize() != before) zoomToFit();
  canvas_->restyleEditor();
}

void EditorWindowController::saveDocument() {
  canvas_->endEditing();
  // Once saved, the capture is its file: saving again puts the marks there, not in a copy.
  if (const std::optional<QString> previous = item_->savedURL) {
    const auto rewritten = captureActions_.resave(*item_);
    if (!rewritten) {
      services_.alert(
          Exporter::SaveError{QFileInfo(*previous).absolutePath(), rewritten.error().description()}
              .errorDescription());
      return;
    }
    if (const std::optional<QString>& file = rewritten.value()) {
      notifier_.toast(tr("Saved"), QFileInfo(*file).fileName(), QStringLiteral("arrow.down.circle.fill"),
                      savedSeconds);
      return;
    }
  }
  const auto saved = captureActions_.save(item_, true);
  if (!saved) services_.alert(saved.error().errorDescription());
}

void EditorWindowController::saveDocumentAs() {
  canvas_->endEditing();
  // The window is named after the file it writes to from now on.
  captureActions_.saveAs(item_, this, [self = QPointer<EditorWindowController>(this)](const QString& path) {
    if (self) self->setWindowTitle(QFileInfo(path).fileName());
  });
}

void EditorWindowController::copy() {
  canvas_->endEditing();
  if (!captureActions_.copy(*item_)) {
    CaptureClipboard::toastNotCopied(notifier_);
    return;
  }
  notifier_.toast(tr("Copied to the clipboard"), std::nullopt, QStringLiteral("doc.on.clipboard.fill"), 1.8);
}

void EditorWindowController::undo() { model_->undo(); }

void EditorWindowController::redo() { model_->redo(); }

void EditorWindowController::deleteSelection() { model_->deleteSelection(); }

void EditorWindowController::share(QWidget* anchor) {
  canvas_->endEditing();
  const auto file = captureActions_.exportFile(*item_);
  if (file) services_.share(file.value(), anchor);
}

void EditorWindowController::pin() {
  canvas_->endEditing();
  captureActions_.pin(item_);
}

void EditorWindowController::done() {
  copyOnClose_ = services_.settings->copyAfterCapture();
  close();
}

void EditorWindowController::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closed_) return;
  // What the close writes must not show what is being hidden: the running redaction ends
  // first, and the caller (Quit too) goes on only after the whole sequence.
  if (model_->busy()) {
    QEventLoop redacted;
    connect(model_, &EditorModel::busyChanged, &redacted, [&redacted](bool busy) {
      if (!busy) redacted.quit();
    });
    redacted.exec();
    // A close that came during the wait has run the sequence already.
    if (closed_) return;
  }
  closed_ = true;
  canvas_->endEditing();
  // Done's copy goes unannounced, unless it did not take.
  if (copyOnClose_ && !captureActions_.copy(*item_)) CaptureClipboard::toastNotCopied(notifier_);
  // Each runs on every close, changed or not, and decides for itself what there is to do.
  history_.update(item_);
  thumbnails_.refreshThumbnail(item_);
  const QString saved = item_->savedURL.value_or(QString());
  // The window is going: a file that did not take the marks is said, so they are not lost unseen.
  if (const auto rewritten = captureActions_.resave(*item_); !rewritten)
    notifier_.toast(Exporter::SaveError{QFileInfo(saved).absolutePath(), rewritten.error().description()}
                        .errorDescription(),
                    QFileInfo(saved).fileName(), QStringLiteral("exclamationmark.triangle.fill"),
                    failedSaveSeconds);
  if (onClose_) onClose_();
}

}  // namespace tovi
