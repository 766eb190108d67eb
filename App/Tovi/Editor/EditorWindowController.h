#pragma once

#include "Tovi/Capture/SaveSettings.h"
#include "Tovi/Editor/EditorActions.h"
#include "ToviKit/Model/Size.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;

namespace tovi {

class CanvasScrollView;
class CanvasView;
class CaptureActions;
class CaptureItem;
class EditorModel;
class EditorSettings;
class EditorToolbar;
class HistorySink;
class Notifier;
class ThumbnailSink;

// One capture's editor window: the toolbar above the canvas in its scroll view, the
// zoom, the menu's commands (its own actions, on the menu's keys) and the close
// sequence that takes the edits to the saved file, the history and the thumbnail. The
// edits themselves live in its EditorModel, which writes them into the shared item at
// once. Main thread only.
class EditorWindowController : public QWidget {
  Q_OBJECT

 public:
  using Item = std::shared_ptr<CaptureItem>;

  // What the window uses beyond itself and the capture actions; the composition root binds
  // the application's own.
  struct Services {
    // The editor's style controls start from, and write to, these.
    EditorSettings* settings = nullptr;
    // The settings captures are named under now, for the window's title.
    std::function<SaveSettings()> saveSettings;
    // Offers `file` to other programs in a picker below `anchor` (at the pointer without one).
    std::function<void(const QString& file, QWidget* anchor)> share;
    // Shows a failure in an application-modal alert.
    std::function<void(const QString& text)> alert;
    // The screen area the window is sized for: the primary screen's available geometry.
    std::function<QRect()> screenArea;
  };

  // The menu's commands the window answers, on the menu's keys while it is the active
  // window. Undo, redo and delete are enabled only with something to act on. Zoom in and
  // out are off while a text mark being typed has the focus: their keys are the field's
  // then, and the canvas keeps its zoom.
  struct Commands {
    QAction* save;
    QAction* saveAs;
    QAction* undo;
    QAction* redo;
    QAction* copy;
    QAction* deleteSelection;
    QAction* zoomIn;
    QAction* zoomOut;
    QAction* actualSize;
    QAction* zoomToFit;
  };

  static constexpr QSize openingSize{1100, 760};
  static constexpr QSize smallestSize{820, 480};

  // The window of `item`'s editor, sized to its capture and centred, not yet shown. It
  // saves (Save As too), rewrites the saved file, writes the file it shares, copies and pins
  // through `captureActions`; its close updates the capture's row in `history` and its
  // thumbnail in `thumbnails`, then the saved file. Its toasts go to
  // `notifier`, which must outlive the work the window starts.
  EditorWindowController(Item item, Services services, CaptureActions& captureActions, HistorySink& history,
                         ThumbnailSink& thumbnails, Notifier& notifier);
  ~EditorWindowController() override;

  const Item& item() const { return item_; }
  EditorModel& model() const { return *model_; }
  CanvasView& canvas() const { return *canvas_; }
  CanvasScrollView& scroll() const { return *scroll_; }
  // The bar across the window, above the canvas.
  EditorToolbar& toolbar() const { return *toolbar_; }
  // What the toolbar holds of this window.
  EditorActions actions();
  const Commands& commands() const { return commands_; }

  // Called once, at the end of the close sequence.
  void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

  // The window's content size for a canvas of `canvas` points on `screen`: the canvas with
  // room around it, no smaller than the minimum, no larger than 90 % of the screen.
  static QSize fittedSize(Size canvas, QSize screen);
  // The zoom at which a canvas of `canvas` points (not empty) fits in `viewport` with a
  // margin of 30 points on every side, assuming room of 100 points on an axis too narrow
  // for the margins; never above 1.
  static double fitMagnification(QSize viewport, Size canvas);
  // Sizes the window to its canvas on the screen area, then zooms to fit.
  void sizeWindowToFit();
  // Writes a temporary file of the capture and offers it below `anchor`; a failed export
  // shows nothing.
  void share(QWidget* anchor);
  // Commits the text being typed and pins the capture; the window stays open.
  void pin();
  // Closes the window; with "after copy" on, the finished capture is copied, without a
  // toast, once a running redaction has ended.
  void done();

  // The main menu's commands. Save, Save As and Copy commit the text being typed first.
  // Save writes over the file the capture was saved to last, and saves a new file into
  // the save folder only when there is none.
  void saveDocument();
  void saveDocumentAs();
  void undo();
  void redo();
  void copy();
  void deleteSelection();
  void zoomIn();
  void zoomOut();
  void zoomToActualSize();
  // The whole canvas with a margin of 30 points, never enlarged beyond 100 %.
  void zoomToFit();

 protected:
  // Every close runs the close sequence: the close button, Ctrl+W and quitting alike. While
  // sensitive text is being hidden it waits for that to end.
  void closeEvent(QCloseEvent* event) override;

 private:
  void modelChanged();
  Commands makeCommands();

  Item item_;
  Services services_;
  CaptureActions& captureActions_;
  HistorySink& history_;
  ThumbnailSink& thumbnails_;
  Notifier& notifier_;
  EditorModel* model_;
  CanvasView* canvas_;
  CanvasScrollView* scroll_;
  EditorToolbar* toolbar_;
  Commands commands_;
  std::function<void()> onClose_;
  bool closed_ = false;
  bool copyOnClose_ = false;
};

}  // namespace tovi
