/*
 * Builds editor models, canvases and pictures for the editor tests, and stands in for the services
 * an editor window calls. Marks reach a model by copying its document, appending to the copy and
 * handing that to `change`, so the model gets a whole new document each time. Mouse input goes
 * from image points through the view's coordinates and the zoom into a real Qt event. The service
 * methods mix short `log` entries with real saving and exporting, which read the save settings
 * from the preferences at each call.
 */
#include "EditorTestSupport.h"

#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/Exporter.h"
#include "Tovi/Capture/Resave.h"
#include "Tovi/Capture/SaveAs.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"

#include "Support/X11Helpers.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace tovi {

QImage plain(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  return image;
}

// Members initialise in the header's order, so `item`, `notifier` and `settings` exist before
// `model`, which is built from them. Declaring `model` earlier would hand it unbuilt members.
Editor::Editor(Preferences& preferences, const QImage& image, double pixelScale)
    : item(std::make_shared<CaptureItem>(CaptureKind::area, image, pixelScale, std::nullopt,
                                         QDateTime::currentDateTime())),
      settings(PreferenceViews::editor(preferences)),
      model(item, *settings, notifier) {
  // The callback holds `this`, so the object must stay where it was built; the deleted copy
  // operations see to that.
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

ScrolledCanvas::ScrolledCanvas(Preferences& preferences, double pixelScale, double zoom)
    : editor(preferences, plain(200, 150), pixelScale), view(new CanvasView(editor.model)), scroll(view) {
  scroll.setMagnification(zoom);
}

void ScrolledCanvas::send(QEvent::Type type, Point at, Qt::KeyboardModifiers modifiers, Qt::MouseButton button,
                          quint64 ms) {
  const double zoom = scroll.magnification();
  const Point v = view->viewPoint(at);
  // At zoom 2, a point the view places at (30, 20) is sent at (60, 40).
  const QPointF position(v.x * zoom, v.y * zoom);
  const bool move = type == QEvent::MouseMove;
  // A move still carries `button` here, so by default it reads as a left drag; pass `Qt::NoButton`
  // for a move with nothing held.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
  QMouseEvent event(type, position, view->mapToGlobal(position), move ? Qt::NoButton : button, held, modifiers);
  event.setTimestamp(ms);
  QCoreApplication::sendEvent(view, &event);
}

Annotation addBox(EditorModel& model, Point from, Point to, RGBA color) {
  Annotation box = model.newAnnotation(Annotation::Kind::rectangle, from);
  box.end = to;
  box.color = color;
  box.filled = true;
  EditorDocument next = model.document();
  next.annotations.push_back(box);
  model.change(next);
  return box;
}

// Each try runs pending events first so the window can paint, then cuts the window's rectangle out
// of the whole screen, so whatever lies over the window is in the picture too.
QImage onScreen(const QWidget& window, const std::function<bool(const QImage&)>& shown) {
  QImage shot;
  const bool ready = test::waitUntil([&] {
    QCoreApplication::processEvents();
    const QRect area = window.geometry();
    shot = QGuiApplication::primaryScreen()
               ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
               .toImage()
               .convertToFormat(QImage::Format_RGB32);
    return shown(shot);
  });
  return ready ? shot : QImage();
}

std::vector<Point> handDrawn(const std::vector<Point>& corners, double spacing, double wobble) {
  std::vector<Point> points;
  // Steps are rounded up, so points are never further apart along the way than `spacing`, which
  // must be above zero. From (0, 0) to (10, 0) with spacing 4 and wobble 1, n is 3 and the points
  // are about (3.3, 1), (6.7, -1) and (10, 1). A repeated corner gives n = 0 and adds nothing.
  for (size_t i = 1; i < corners.size(); ++i) {
    const Point a = corners[i - 1];
    const Point d = corners[i] - a;
    const double length = std::hypot(d.x, d.y);
    const Point across{-d.y / length, d.x / length};
    const int n = int(std::ceil(length / spacing));
    for (int k = 1; k <= n; ++k)
      points.push_back(a + d * (double(k) / n) + across * (k % 2 ? wobble : -wobble));
  }
  return points;
}

QImage written(int width, int height, int pixelSize, const std::vector<std::pair<QPoint, QString>>& lines) {
  QImage image = plain(width, height);
  QPainter painter(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  painter.setFont(font);
  painter.setPen(Qt::black);
  for (const auto& [at, text] : lines) painter.drawText(at, text);
  return image;
}

QImage clipboardPicture() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data ? QImage::fromData(data->data(QStringLiteral("image/png")), "PNG") : QImage();
}

// Alpha is not compared. With the default tolerance, channels of 250 and 244 match, 250 and 243 do
// not.
bool near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

EditorServices::EditorServices(Preferences& preferences)
    : preferences(preferences), settings(PreferenceViews::editor(preferences)) {}

// The callbacks hold `this` and `s.settings` is a borrowed pointer, so this object must outlive
// every window given the result. `screen` is read when asked, so a test may change it afterwards.
EditorWindowController::Services EditorServices::services() {
  EditorWindowController::Services s;
  s.settings = settings.get();
  s.saveSettings = [this] { return PreferenceViews::save(preferences); };
  s.share = [this](const QString& file, QWidget* anchor) {
    log << QStringLiteral("share ") + QFileInfo(file).fileName();
    sharedFile = file;
    shareAnchor = anchor;
  };
  s.alert = [this](const QString& text) { log << QStringLiteral("alert ") + text; };
  s.screenArea = [this] { return screen; };
  return s;
}

void EditorServices::toast(const QString& title, const std::optional<QString>&, const QString& symbol,
                           double seconds) {
  // `detail` is left out of the entry. A title "Done" with symbol "check" for 1.5 seconds logs
  // "toast Done|check|1.5".
  log << QStringLiteral("toast %1|%2|%3").arg(title, symbol).arg(seconds);
}

void EditorServices::dismiss(const QString& title) { log << QStringLiteral("dismiss ") + title; }

void EditorServices::report(const CaptureError& error) { log << QStringLiteral("report ") + error.reason; }

bool EditorServices::copy(const CaptureItem& item) {
  log << QStringLiteral("copy");
  // Without the real clipboard the copy counts as a success.
  return !realClipboard || CaptureClipboard::copy(item);
}

Result<QString, Exporter::SaveError> EditorServices::save(const Item& item, bool) {
  return Exporter::save(item, std::nullopt, std::nullopt, nullptr, PreferenceViews::save(preferences));
}

// Runs the save in the calling thread, as nothing is awaited. `item` is taken by value so that the
// coroutine keeps its own.
QCoro::Task<Result<QString, Exporter::SaveError>> EditorServices::saveOffThread(Item item, bool announce) {
  co_return save(item, announce);
}

void EditorServices::saveAs(const Item& item, QWidget* window, std::function<void(const QString&)> saved) {
  if (realSaveAs) {
    SaveAs::saveAs(item, window, PreferenceViews::save(preferences), *realSaveAs, std::move(saved));
    return;
  }
  // On this path `saved` is never called, so a window sees the same as when nothing was written.
  log << QStringLiteral("save as");
  saveAsWindow = window;
}

Result<std::optional<QString>, ExportError> EditorServices::resave(const CaptureItem& item) {
  log << QStringLiteral("resave");
  return Resave::resave(item);
}

Result<QString, ExportError> EditorServices::exportFile(const CaptureItem& item) {
  return item.exportFile(PreferenceViews::save(preferences), std::nullopt);
}

void EditorServices::pin(const Item&) { log << QStringLiteral("pin"); }

void EditorServices::openEditor(const Item&) { log << QStringLiteral("editor"); }

EditorDocument untouched() {
  EditorDocument document;
  // The odd scale is the marker: a test that finds it still in the item knows the document was not
  // replaced.
  document.pixelScale = 99;
  return document;
}

// GoogleTest finds these printers by argument-dependent lookup, so they must stay in the namespace
// of their types. A document with two marks and a crop prints like "2 marks, crop (10, 5, 30x20),
// scale 1".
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
