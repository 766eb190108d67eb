/*
 * Stages the editor for pictures: each scene opens a capture, changes the editor's model, waits
 * for the window to catch up and saves it under a fixed name. markScenes comes first, because
 * textAndPenScenes begins with the window it leaves open. Both reach the editor through
 * firstEditor, so earlier windows have to be closed before the next one is staged. A window can
 * vanish during a wait, which is why it is held in a QPointer and tested again afterwards.
 */
#include "Tovi/Snapshot/EditorScenes.h"

#include "Platform/Async.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Editor/EditorController.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/QuickAccess/QuickAccessController.h"
#include "Tovi/Snapshot/DemoInk.h"
#include "Tovi/Snapshot/SnapshotMode.h"
#include "Tovi/Snapshot/WindowSnapshots.h"
#include "ToviKit/Ink/SmartInk.h"
#include "ToviKit/Model/BackgroundStyle.h"

#include <QPointer>
#include <QUuid>

#include <chrono>

namespace tovi::EditorScenes {

namespace {

using namespace std::chrono_literals;

// Suspends the scene instead of blocking the thread, so that windows can lay out and paint
// meanwhile.
QCoro::Task<> settle(std::chrono::milliseconds duration) { co_await Async::sleep(duration); }

// The editor the scenes stage: the first open one.
EditorWindowController* firstEditor(const EditorController& editors) {
  // First in the order in which controllers() lists them; entries without a window are passed
  // over.
  for (const auto& [id, controller] : editors.controllers())
    if (controller) return controller;
  return nullptr;
}

void closeEditors(const EditorController& editors) {
  // Walks a separate list, so a window that leaves controllers() as it closes does not disturb the
  // loop.
  for (QWidget* window : editorWindows(editors)) window->close();
}

// A capture of the mail as in Measurements, holding `marks`.
std::shared_ptr<CaptureItem> markedMail(const Measurements::Items& items, double scale,
                                        std::vector<Annotation> marks) {
  std::shared_ptr<CaptureItem> item = Measurements::mailCapture(CaptureKind::area, items.mailPicture, scale);
  item->document.annotations = std::move(marks);
  return item;
}

}  // namespace

// Multiplies before dividing to lose less in rounding: a width of 1001 gives 2002 / 3 = 667, where
// dividing first would give 666.
Rect cropDraft(QSize pixels) { return Rect(0, 0, (pixels.width() * 2) / 3, pixels.height() / 2); }

std::vector<Annotation> textSamples(double scale) {
  using Font = TextStyle::Font;
  using Background = TextStyle::Background;
  struct Sample {
    // UTF-8, since the first sample holds letters outside Latin-1.
    const char* text;
    double y;
    RGBA color;
    TextStyle style;
  };
  // The order matters: textAndPenScenes selects the third entry, the italic serif one, to show the
  // text bar.
  const Sample samples[] = {
      {"Classic — Привет", 360, RGBA::Blue(), {.font = Font::classic, .background = Background::solid}},
      {"Strong headline", 410, RGBA::Red(), {.font = Font::strong, .bold = true}},
      {"Serif, italic note",
       460,
       RGBA::Purple(),
       {.font = Font::serif, .italic = true, .background = Background::translucent}},
      {"Typewriter: v1.0.1", 510, RGBA::Black(), {.font = Font::typewriter, .underline = true}},
      {"Hand: check this!", 555, RGBA::Orange(), {.font = Font::hand}},
  };
  std::vector<Annotation> marks;
  // Places and text sizes grow with the scale: at scale 2 the first sample sits at (440, 720) with
  // a size of 44.
  for (const Sample& sample : samples)
    marks.emplace_back(QUuid::createUuid(), Annotation::Kind::text, Point{220 * scale, sample.y * scale},
                       std::nullopt, std::vector<Point>{}, sample.color, 6, false,
                       QString::fromUtf8(sample.text), 22 * scale, 0, std::nullopt, sample.style,
                       std::nullopt);
  return marks;
}

QString kindLabel(const Annotation& mark) {
  return mark.kind == Annotation::Kind::pen ? QStringLiteral("pen(smoothed)") : rawValue(mark.kind);
}

QString smartPenLine(const std::vector<Annotation>& marks) {
  QStringList labels;
  for (const Annotation& mark : marks) labels << kindLabel(mark);
  return QStringLiteral("smart pen: ") + labels.join(QStringLiteral(", "));
}

std::vector<QWidget*> editorWindows(const EditorController& editors) {
  std::vector<QWidget*> windows;
  for (const auto& [id, controller] : editors.controllers())
    if (controller) windows.push_back(controller);
  return windows;
}

QCoro::Task<> markScenes(WindowSnapshots& shots, const Measurements::Items& items, double scale,
                         EditorController& editors, QuickAccessController& thumbnails) {
  thumbnails.closeAll();
  const QSize pixels = items.mailPicture.size();
  const std::shared_ptr<CaptureItem> marked = markedMail(
      items, scale, SnapshotMode::sampleMarks(Size{double(pixels.width()), double(pixels.height())}, scale));
  editors.open(marked);
  co_await settle(1200ms);
  shots.save(QStringLiteral("11-editor"), editorWindows(editors));

  if (QPointer<EditorWindowController> editor = firstEditor(editors)) {
    // Used only up to the next wait. After that the model is fetched through `editor` again, as it
    // may have gone with its window.
    EditorModel& model = editor->model();
    const auto& marks = marked->document.annotations;
    // Without any marks nothing is selected, and the picture is still taken.
    model.setSelectedID(marks.empty() ? std::nullopt : std::optional(marks.front().id));
    model.setTool(EditorTool::select);
    co_await settle(400ms);
    if (editor) shots.save(QStringLiteral("12-editor-selected"), {editor.data()});

    if (editor) {
      editor->model().setBackgroundOn(true);
      editor->model().setBackground([](BackgroundStyle& style) {
        style.preset = BackgroundStyle::Preset::dusk;
        style.aspect = BackgroundStyle::Aspect::landscape;
      });
    }
    co_await settle(600ms);
    if (editor) shots.save(QStringLiteral("13-editor-background"), {editor.data()});

    if (editor) {
      // The background goes off first, so the crop is shown on the bare mail, whose pixel size the
      // draft is worked out from.
      editor->model().setBackgroundOn(false);
      editor->model().setTool(EditorTool::crop);
      editor->model().setCropDraft(cropDraft(pixels));
    }
    co_await settle(500ms);
    if (editor) {
      shots.save(QStringLiteral("14-editor-crop"), {editor.data()});
      editor->model().setTool(EditorTool::select);
      editor->close();
    }
  }
  // Measurements::noteText fills in hiddenItem, so these scenes need the items of a completed run.
  editors.open(items.hiddenItem);
  co_await settle(1200ms);
  shots.save(QStringLiteral("15-editor-hidden-sensitive"), editorWindows(editors));

  // Leaves the text samples as the one editor that firstEditor can find when the next part starts.
  closeEditors(editors);
  editors.open(markedMail(items, scale, textSamples(scale)));
  co_await settle(1200ms);
}

QCoro::Task<> textAndPenScenes(WindowSnapshots& shots, const Measurements::Items& items, double scale,
                               EditorController& editors) {
  if (QPointer<EditorWindowController> editor = firstEditor(editors)) {
    EditorModel& model = editor->model();
    model.setTool(EditorTool::text);
    const auto& marks = model.document().annotations;
    // Guards the index: with fewer than three marks the picture is taken without this selection.
    if (marks.size() > 2) model.select(marks[2]);
    co_await settle(600ms);
    if (editor) {
      shots.save(QStringLiteral("31-editor-text-bar"), {editor.data()});
      editor->close();
    }
  }

  // Made once, so both pictures show the same strokes: finish() results go to a second list and
  // `ink` stays as drawn.
  const std::vector<Annotation> ink = DemoInk::strokes(scale);
  std::vector<Annotation> finished;
  for (const Annotation& stroke : ink) finished.push_back(SmartInk::finish(stroke, false, scale));
  // Noted before any window opens, so the line is there even if no editor appears.
  shots.note(smartPenLine(finished));
  const std::pair<QString, std::vector<Annotation>> pens[] = {{QStringLiteral("32-pen-before"), ink},
                                                              {QStringLiteral("33-pen-after"), finished}};
  for (const auto& [name, marks] : pens) {
    editors.open(markedMail(items, scale, marks));
    co_await Async::sleep(1000ms);
    QPointer<EditorWindowController> editor = firstEditor(editors);
    // Gives up this picture only; the loop still tries the other set of strokes.
    if (!editor) continue;
    editor->model().setTool(EditorTool::pen);
    co_await settle(300ms);
    if (!editor) continue;
    shots.save(name, {editor.data()});
    editor->close();
  }
}

}  // namespace tovi::EditorScenes
