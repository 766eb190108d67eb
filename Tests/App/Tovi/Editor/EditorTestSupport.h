#pragma once

#include "Support/FakeHistorySink.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeThumbnailSink.h"
#include "Support/ModelPrinters.h"
#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Editor/CanvasScrollView.h"
#include "Tovi/Editor/CanvasView.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/EditorSettings.h"
#include "Tovi/Editor/EditorWindowController.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace tovi {

class Preferences;

// A capture of one colour.
QImage plain(int width, int height, QColor color = Qt::white);
// A white capture with `lines` written in black, `pixelSize` high, each from its baseline's
// start.
QImage written(int width, int height, int pixelSize, const std::vector<std::pair<QPoint, QString>>& lines);

// A capture open in an editor model, as its window holds it, counting the model's
// onChange calls and noting its toasts.
struct Editor {
  explicit Editor(Preferences& preferences, const QImage& image = plain(40, 30), double pixelScale = 1);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Adds a mark on top, as the canvas does: one undo step. Returns it.
  Annotation add(Annotation mark);
  // A new mark of the kind from the controls, spanning `from` to `to`, added.
  Annotation add(Annotation::Kind kind, Point from, Point to);

  std::shared_ptr<CaptureItem> item;
  test::FakeNotifier notifier;
  // The editor's view of `preferences`.
  std::unique_ptr<EditorSettings> settings;
  EditorModel model;
  int changes = 0;
};

// A 200 x 150 capture open in an editor, its canvas in a scroll view (never shown) at a zoom.
struct ScrolledCanvas {
  ScrolledCanvas(Preferences& preferences, double pixelScale, double zoom);

  EditorModel& model() { return editor.model; }
  size_t undoSteps() const { return editor.model.undoStack().past.size(); }
  // A mouse event at an image point and time `ms`, as Qt delivers it to the canvas at the
  // zoom; a release holds no button, a move presses none.
  void send(QEvent::Type type, Point at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
            Qt::MouseButton button = Qt::LeftButton, quint64 ms = 0);

  Editor editor;
  CanvasView* view;
  CanvasScrollView scroll;
};

// Services, capture actions, history, thumbnails and the notifier of editor windows that
// note in `log` what a window asks of them, on a screen of 1440 x 900 points. Saving,
// exporting and resaving are real (into the preferences' save folder, without the "Saved"
// toast); the history and the thumbnail are only noted, and so are a copy unless
// `realClipboard` and Save As unless `realSaveAs`.
struct EditorServices : CaptureActions, Notifier {
  explicit EditorServices(Preferences& preferences);

  EditorWindowController::Services services();
  void toast(const QString& title, const std::optional<QString>& detail, const QString& symbol,
             double seconds) override;
  void dismiss(const QString& title) override;
  void report(const CaptureError& error) override;

  bool copy(const CaptureItem& item) override;
  Result<QString, Exporter::SaveError> save(const Item& item, bool announce) override;
  QCoro::Task<Result<QString, Exporter::SaveError>> saveOffThread(Item item, bool announce) override;
  void saveAs(const Item& item, QWidget* window, std::function<void(const QString& path)> saved) override;
  Result<std::optional<QString>, ExportError> resave(const CaptureItem& item) override;
  Result<QString, ExportError> exportFile(const CaptureItem& item) override;
  void pin(const Item& item) override;
  void openEditor(const Item& item) override;

  Preferences& preferences;
  // The editor's view of `preferences`.
  std::unique_ptr<EditorSettings> settings;
  QRect screen{0, 0, 1440, 900};
  // Whether a copy goes to the real clipboard, to see what it leaves there.
  bool realClipboard = false;
  // Where a real Save As (through SaveAs::saveAs, with the preferences' save settings) says
  // what it wrote; none notes "save as" and the window it was asked over instead.
  Notifier* realSaveAs = nullptr;
  // "history update", "thumbnail refreshed", "resave", "copy", "pin", "save as", "toast
  // <title>|<symbol>|<seconds>", "dismiss <title>", "report <reason>", "alert <text>", "share <file name>",
  // "editor".
  QStringList log;
  test::FakeHistorySink history{&log};
  test::FakeThumbnailSink thumbnails{&log};
  QPointer<QWidget> saveAsWindow;
  QPointer<QWidget> shareAnchor;
  QString sharedFile;
};

// The points a hand goes through along the polyline through `corners`, after the first
// corner: about `spacing` apart, each pushed `wobble` across the way, to either side in
// turn.
std::vector<Point> handDrawn(const std::vector<Point>& corners, double spacing, double wobble = 0);

// A filled box of `color` from `from` to `to` (image pixels), added in one undo step.
Annotation addBox(EditorModel& model, Point from, Point to, RGBA color);

// The window as the screen shows it, once `shown` holds of it; a null image when it never
// does.
QImage onScreen(const QWidget& window, const std::function<bool(const QImage&)>& shown);
// The picture on the clipboard, read from its PNG; a null image without one.
QImage clipboardPicture();
// Whether two colours differ by at most `tolerance` in each channel.
bool near(QRgb a, QRgb b, int tolerance = 6);

// A document no editor makes, put into the item to see whether the model writes it.
EditorDocument untouched();

void PrintTo(const EditorDocument& document, std::ostream* os);
void PrintTo(EditorTool tool, std::ostream* os);

}  // namespace tovi
