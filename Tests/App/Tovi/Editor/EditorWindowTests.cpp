// The editor window offscreen: its size and zoom, the menu's commands and their enabled
// states, saving, copying and sharing, and the close sequence.
#include "Tovi/Editor/EditorWindowController.h"

#include "EditorTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/Exporter.h"
#include "Tovi/Capture/SaveAs.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Editor/CanvasScrollView.h"
#include "Tovi/Editor/CanvasView.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/EditorToolbar.h"
#include "Tovi/Editor/InlineTextEditor.h"
#include "Tovi/PreferenceViews.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace tovi {
namespace {

// Opens editor windows on plain captures, with test services behind them, and triggers the
// windows' own actions. A command changes the window, its model or the capture item, or reaches a
// service that notes the call in services.log, so the tests read their results from those four
// places. The log is one list in call order, which lets a test check the sequence of a close as
// well as its parts. Preferences that shape the file name or the save folder are set before the
// window opens. The last test needs no window and checks the scroll view's background colour
// alone.
std::shared_ptr<CaptureItem> capture(int width, int height) {
  return std::make_shared<CaptureItem>(CaptureKind::area, plain(width, height, Qt::darkCyan), 1, std::nullopt,
                                       QDateTime::currentDateTime());
}

using Commands = EditorWindowController::Commands;

class EditorWindowTest : public ::testing::Test {
 protected:
  // The one services object is passed for several of the controller's collaborators, so calls made
  // through different interfaces land in the same log and their order can be compared. The caller
  // holds the window as a local, which destroys it before the fixture's services and preferences.
  std::unique_ptr<EditorWindowController> open(int width, int height) {
    return std::make_unique<EditorWindowController>(capture(width, height), services.services(), services,
                                                    services.history, services.thumbnails, services);
  }

  using Command = QAction* Commands::*;

  // Runs a command through the window's own action, as its key does.
  static void run(const EditorWindowController& window, Command command) {
    (window.commands().*command)->trigger();
  }

  static double zoom(const EditorWindowController& window) { return window.scroll().magnification(); }

  // The zoom of a 2000 x 1200 capture in a window of 1296 x 810 (90 % of the screen): its
  // canvas with margins of 30 in the room below the toolbar.
  static double largeCaptureZoom(const EditorWindowController& window) {
    // By width the zoom is 1236 / 2000 = 0.618; by height it is (750 - toolbar) / 1200. The height
    // decides as soon as the toolbar is taller than 8.4 pixels, so its height is read from the
    // window and not written down as a number.
    return std::min((1296.0 - 60) / 2000, (810.0 - window.toolbar().height() - 60) / 1200);
  }

  // Must stay above services, which is built from it: members are constructed in the order they
  // are declared and destroyed in reverse.
  test::ScratchPreferences prefs;
  EditorServices services{*prefs};
};

TEST_F(EditorWindowTest, TheZoomCommandsStepAndStayWithinTheirBounds) {
  struct Case {
    double from;
    const char* name;
    Command command;
    double to;
  };
  // One step multiplies or divides by 1.25, and the result is held between 0.1 and 8. So 7 x 1.25
  // = 8.75 becomes 8, and 0.11 / 1.25 = 0.088 becomes 0.1. A step at a bound stays there, and
  // actual size goes to 1 from either side.
  const Case cases[] = {
      {1.0, "zoom in", &Commands::zoomIn, 1.25},        {7.0, "zoom in", &Commands::zoomIn, 8.0},
      {8.0, "zoom in", &Commands::zoomIn, 8.0},         {1.0, "zoom out", &Commands::zoomOut, 0.8},
      {0.11, "zoom out", &Commands::zoomOut, 0.1},      {0.1, "zoom out", &Commands::zoomOut, 0.1},
      {3.0, "actual size", &Commands::actualSize, 1.0}, {0.2, "actual size", &Commands::actualSize, 1.0},
  };
  const auto window = open(300, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " from " << c.from);
    // Sets the starting zoom anew, so the cases can share one window without depending on what the
    // case before left behind.
    window->scroll().setMagnification(c.from);
    run(*window, c.command);
    EXPECT_DOUBLE_EQ(zoom(*window), c.to);
  }
}

TEST_F(EditorWindowTest, ZoomToFitLeavesAMarginAndNeverEnlarges) {
  struct Case {
    const char* name;
    QSize viewport;
    Size canvas;
    double zoom;
  };
  // Margins of 30 on both sides take 60 off the viewport, so 1000 x 700 leaves 940 x 640. A canvas
  // 1880 wide then gives 940 / 1880 = 0.5, and one 400 x 300 would give more than 2 but is held at
  // 1. A viewport 150 wide leaves 90, which is raised to 100, and 100 / 500 = 0.2.
  const Case cases[] = {
      {"a canvas that fits shows at 100 %", {1000, 700}, {400, 300}, 1.0},
      {"exactly the viewport less the margins", {1000, 700}, {940, 640}, 1.0},
      {"too wide: the width decides", {1000, 700}, {1880, 300}, 0.5},
      {"too tall: the height decides", {1000, 700}, {400, 1280}, 0.5},
      {"a viewport narrower than the margins assumes 100 points", {150, 700}, {500, 100}, 0.2},
      {"no room at all, 100 points too", {0, 0}, {1000, 400}, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(EditorWindowController::fitMagnification(c.viewport, c.canvas), c.zoom);
  }

  // The window's own command fits its canvas into its scroll view.
  const auto window = open(2000, 1000);
  // The width gives (1060 - 60) / 2000 = 0.5. The height would allow (700 - toolbar) / 1000, so
  // the expected 0.5 holds while the toolbar is under 200 pixels tall.
  window->resize(1060, 760);
  // Qt applies a pending resize and lays out the children when a window is shown, so the command
  // reads a viewport of the new size.
  window->show();
  window->scroll().setMagnification(3);
  run(*window, &Commands::zoomToFit);
  EXPECT_DOUBLE_EQ(zoom(*window), 0.5);
}

// The window is the capture plus 80 by 180, raised to at least 820 x 480 and cut to at most 1296 x
// 810. For 1000 x 500 that is 1080 x 680; for 10000 x 600 the width is cut while the height, 600 +
// 180 = 780, stays.
TEST_F(EditorWindowTest, OpensSizedToItsCaptureWithinTheScreen) {
  struct Case {
    const char* name;
    QSize capture;
    QSize window;
    // Zero stands for a zoom that depends on the toolbar's height and so cannot be a constant
    // here; the check below then takes it from largeCaptureZoom.
    double zoom;
  };
  // The screen is 1440 x 900: 90 % of it is 1296 x 810.
  const Case cases[] = {
      {"a small capture opens at the minimum, at 100 %", {200, 100}, {820, 480}, 1.0},
      {"a single pixel", {1, 1}, {820, 480}, 1.0},
      {"room of 80 x 180 around a middling capture", {1000, 500}, {1080, 680}, 1.0},
      {"a large capture is capped at 90 % and zoomed out", {2000, 1200}, {1296, 810}, 0},
      {"a very wide one", {10000, 600}, {1296, 780}, (1296.0 - 60) / 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto window = open(c.capture.width(), c.capture.height());
    EXPECT_EQ(window->size(), c.window);
    // The large capture fits the height the toolbar leaves.
    EXPECT_DOUBLE_EQ(zoom(*window), c.zoom ? c.zoom : largeCaptureZoom(*window));
    EXPECT_EQ(window->geometry().center(), services.screen.center());
    // The zoomed canvas fits, centred while smaller than the viewport.
    window->show();
    const QWidget* viewport = window->scroll().viewport();
    const QRect canvas = window->canvas().geometry();
    EXPECT_LE(canvas.width(), viewport->width());
    EXPECT_LE(canvas.height(), viewport->height());
    // QRect::center works in whole pixels, so an odd and an even width can put two matching
    // centres one pixel apart. Hence the tolerance of 1.
    EXPECT_NEAR(canvas.center().x(), viewport->rect().center().x(), 1);
    EXPECT_NEAR(canvas.center().y(), viewport->rect().center().y(), 1);
    window->hide();
  }
}

// The counter holds the last number used: 6 makes this capture 7, padded to 007. The size in the
// name is that of the capture, 120 x 80, and the title leaves out the file extension.
TEST_F(EditorWindowTest, TheWindowIsTitledWithTheNameTheCaptureIsSavedUnder) {
  prefs->setFileNameTemplate(QStringLiteral("Shot {n} {w}x{h}"));
  prefs->setFileCounter(6);
  const auto window = open(120, 80);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Shot 007 120x80"));
  EXPECT_EQ(window->minimumSize(), QSize(820, 480));
}

TEST_F(EditorWindowTest, ACropRefitsTheZoomAColourChangeDoesNot) {
  const auto window = open(2000, 1200);
  EditorModel& model = window->model();
  const Annotation mark = addBox(window->model(), {100, 100}, {400, 300}, RGBA::Red());
  model.select(mark);
  // A fit never goes above 1, so a zoom of 2 can only last if nothing refits the canvas.
  window->scroll().setMagnification(2);

  model.setColor(RGBA::Blue());
  // Proves that the document did change. Without it the unchanged zoom below could come from a
  // colour that was never applied.
  ASSERT_EQ(model.document().annotations.back().color, RGBA::Blue());
  EXPECT_DOUBLE_EQ(zoom(*window), 2);

  model.setTool(EditorTool::crop);
  model.setCropDraft(Rect(0, 0, 500, 400));
  model.applyCrop();
  ASSERT_EQ(window->canvas().frameSize(), (Size{500, 400}));
  // The cropped 500 x 400 canvas has room in the 1296 x 810 window, margins included, so the refit
  // stops at 100 %.
  EXPECT_DOUBLE_EQ(zoom(*window), 1);

  // Undoing the crop gives the large canvas back, fitted again.
  window->scroll().setMagnification(2);
  run(*window, &Commands::undo);
  EXPECT_DOUBLE_EQ(zoom(*window), largeCaptureZoom(*window));
}

// Adding a mark is an undo step but does not select it, which is why delete comes on only after
// select. Save and zoom in are listed throughout to show that these changes leave them enabled.
TEST_F(EditorWindowTest, UndoRedoAndDeleteAreEnabledOnlyWithSomethingToActOn) {
  const auto window = open(300, 200);
  // Gives the names of the enabled commands in the fixed order of the list below, whatever order
  // they came on in, so one comparison covers the commands that should be off too.
  const auto enabled = [&] {
    const EditorWindowController::Commands& commands = window->commands();
    QStringList on;
    for (const auto& [name, action] :
         {std::pair{"undo", commands.undo}, std::pair{"redo", commands.redo},
          std::pair{"delete", commands.deleteSelection}, std::pair{"save", commands.save},
          std::pair{"zoom in", commands.zoomIn}})
      if (action->isEnabled()) on << QLatin1String(name);
    return on;
  };
  EXPECT_EQ(enabled(), (QStringList{"save", "zoom in"}));

  const Annotation mark = addBox(window->model(), {10, 10}, {60, 60}, RGBA::Red());
  EXPECT_EQ(enabled(), (QStringList{"undo", "save", "zoom in"}));
  window->model().select(mark);
  EXPECT_EQ(enabled(), (QStringList{"undo", "delete", "save", "zoom in"}));

  run(*window, &Commands::deleteSelection);
  EXPECT_TRUE(window->model().document().annotations.empty());
  EXPECT_EQ(enabled(), (QStringList{"undo", "save", "zoom in"}));
  // The first undo brings the deleted mark back and the second takes away its adding. The document
  // is empty again, this time with nothing left to undo and two steps to redo.
  run(*window, &Commands::undo);
  run(*window, &Commands::undo);
  EXPECT_TRUE(window->model().document().annotations.empty());
  EXPECT_EQ(enabled(), (QStringList{"redo", "save", "zoom in"}));
  // Redoes the adding alone. The deletion is still ahead in the history, so undo and redo are both
  // enabled.
  run(*window, &Commands::redo);
  EXPECT_EQ(window->model().document().annotations.size(), 1u);
  EXPECT_EQ(enabled(), (QStringList{"undo", "redo", "save", "zoom in"}));
}

TEST_F(EditorWindowTest, SavingWritesTheAnnotatedCaptureIntoTheSaveFolder) {
  QTemporaryDir folder;
  prefs->setSaveFolderChosen(folder.path());
  prefs->setFileNameTemplate(QStringLiteral("Shot {n}"));
  const auto window = open(120, 80);
  addBox(window->model(), {10, 10}, {60, 60}, RGBA::Red());
  run(*window, &Commands::save);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Shot 001.png"});
  EXPECT_EQ(window->item()->savedURL, folder.filePath(QStringLiteral("Shot 001.png")));
  // QImage's comparison also looks at the pixel format, and a decoded PNG need not have the format
  // of the rendered picture. Both are converted first, so only size and colours count.
  EXPECT_EQ(QImage(folder.filePath(QStringLiteral("Shot 001.png"))).convertToFormat(QImage::Format_RGB32),
            window->item()->renderedPicture().convertToFormat(QImage::Format_RGB32));
  // The first save of a capture puts nothing in the log. A save onto a file that already exists
  // does: it logs a resave and a toast, as a later test shows.
  EXPECT_EQ(services.log, QStringList());
}

TEST_F(EditorWindowTest, ASaveThatFailsIsShownAndChangesNothing) {
  // A file where the folder should be: unwritable even for root.
  QTemporaryDir home;
  const QString blocked = home.filePath(QStringLiteral("Screenshots"));
  QFile file(blocked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The save folder now names a plain file, so no picture can be created inside it.
  prefs->setSaveFolderChosen(blocked);
  const auto window = open(120, 80);
  addBox(window->model(), {10, 10}, {60, 60}, RGBA::Red());
  const QString title = window->windowTitle();
  const EditorDocument document = window->model().document();

  run(*window, &Commands::save);
  ASSERT_EQ(services.log.size(), 1);
  // Just the start is compared, up to the folder's name and the colon, because the reason that
  // follows is not fixed by this test. It is printed if the check fails.
  EXPECT_TRUE(services.log[0].startsWith(QStringLiteral("alert Couldn't save to “Screenshots”: ")))
      << services.log[0].toStdString();
  // The copies taken before the save show that the failure left the title and the document alone.
  // The undo step is still there and the item has no saved file, so the user can try again with
  // nothing lost.
  EXPECT_EQ(window->windowTitle(), title);
  EXPECT_EQ(window->model().document(), document);
  EXPECT_TRUE(window->model().canUndo());
  EXPECT_EQ(window->item()->savedURL, std::nullopt);
  EXPECT_TRUE(QFileInfo(blocked).isFile());
}

TEST_F(EditorWindowTest, CopyAndSaveAsGoToTheirServices) {
  const auto window = open(120, 80);
  run(*window, &Commands::copy);
  run(*window, &Commands::saveAs);
  // The copy reaches the clipboard service before the toast claims it. Save As logs its call
  // alone, since the service here stands in for the whole dialog.
  EXPECT_EQ(services.log,
            (QStringList{"copy", "toast Copied to the clipboard|doc.on.clipboard.fill|1.8", "save as"}));
  EXPECT_TRUE(services.saveAsWindow == window.get());
}

TEST_F(EditorWindowTest, ShareOffersAnExportedFileAndNothingWhenTheExportFails) {
  const auto window = open(120, 80);
  addBox(window->model(), {10, 10}, {60, 60}, RGBA::Red());
  QWidget anchor;
  const EditorActions actions = window->actions();
  // share() takes no argument, so the widget has to be set in the shared anchor first; the service
  // then receives that same widget.
  actions.shareAnchor->view = &anchor;
  actions.share();
  ASSERT_EQ(services.log.size(), 1);
  EXPECT_TRUE(services.log[0].startsWith(QStringLiteral("share ")));
  EXPECT_TRUE(services.shareAnchor == &anchor);
  EXPECT_EQ(QImage(services.sharedFile).convertToFormat(QImage::Format_RGB32),
            window->item()->renderedPicture().convertToFormat(QImage::Format_RGB32));

  // The item's export folder taken by a file: nothing is shown.
  QDir(window->item()->exportFolder()).removeRecursively();
  // With the folder removed and a plain file at its path, the export has nowhere to write.
  QFile blocker(window->item()->exportFolder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  window->share(&anchor);
  // Still the one entry from the first share: the failed export added neither a share nor an
  // alert.
  EXPECT_EQ(services.log.size(), 1);
  // QFile closes its file when it goes out of scope but does not delete it, so the blocker is
  // removed here by hand.
  QFile::remove(window->item()->exportFolder());
}

TEST_F(EditorWindowTest, TheToolbarsLinkLapsesWithTheWindow) {
  auto window = open(120, 80);
  // This copy outlives the window. Its controller link becomes null when the window is destroyed,
  // and share() then has to do nothing instead of reaching for the old window.
  const EditorActions actions = window->actions();
  EXPECT_TRUE(actions.controller == window.get());
  window.reset();
  EXPECT_TRUE(actions.controller.isNull());
  actions.share();
  EXPECT_EQ(services.log, QStringList());
}

TEST_F(EditorWindowTest, EveryCloseRunsTheThreeUpdatesInOrderOnce) {
  const auto window = open(120, 80);
  window->setOnClose([&] { services.log << QStringLiteral("closed"); });
  window->show();
  EXPECT_TRUE(window->close());
  EXPECT_EQ(services.log, (QStringList{"history update", "thumbnail refreshed", "resave", "closed"}));
  // Closing a window that is already closed must not run the updates or the callback again, so the
  // log keeps its four entries.
  window->close();
  EXPECT_EQ(services.log.size(), 4);
}

TEST_F(EditorWindowTest, EveryCommandThatReadsTheDocumentCommitsTheTypedTextFirst) {
  struct Case {
    const char* name;
    // Takes the window as an argument because the loop opens a new one per case, so text committed
    // by one command cannot help the next.
    std::function<void(EditorWindowController& window)> run;
  };
  const Case cases[] = {
      {"save", [](EditorWindowController& window) { run(window, &Commands::save); }},
      {"save as", [](EditorWindowController& window) { run(window, &Commands::saveAs); }},
      {"copy", [](EditorWindowController& window) { run(window, &Commands::copy); }},
      {"share", [](EditorWindowController& window) { window.share(nullptr); }},
      {"close",
       [](EditorWindowController& window) {
         window.show();
         window.close();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto window = open(120, 80);
    Annotation note = window->model().newAnnotation(Annotation::Kind::text, {10, 10});
    note.text = QStringLiteral("Old");
    // The note goes into the document by way of change(), so the edit below works on a mark that
    // the model already holds.
    EditorDocument next = window->model().document();
    next.annotations.push_back(note);
    window->model().change(next);
    window->canvas().beginEditing(note);
    // The expected result is "Typed", not "OldTyped": what is typed into the freshly opened editor
    // replaces the old text.
    window->canvas().textEditor()->insertPlainText(QStringLiteral("Typed"));
    c.run(*window);
    // The command must end the edit as well as read its text, so no editor is left open on the
    // canvas.
    EXPECT_EQ(window->canvas().textEditor(), nullptr);
    // Looks at the item, not the model, because the text has to get that far to be written or
    // copied. A size of 1 shows that the commit changed the note in place and added no second one.
    ASSERT_EQ(window->item()->document.annotations.size(), 1u);
    EXPECT_EQ(window->item()->document.annotations.front().text, "Typed");
  }
}

TEST_F(EditorWindowTest, ClosingAfterTheSavedFileWasDeletedDoesNotRecreateIt) {
  QTemporaryDir folder;
  prefs->setSaveFolderChosen(folder.path());
  const auto window = open(120, 80);
  run(*window, &Commands::save);
  ASSERT_TRUE(window->item()->savedURL);
  // The item still names its saved file while the file itself is gone. This is the state in which
  // the close must write nothing.
  ASSERT_TRUE(QFile::remove(*window->item()->savedURL));
  // Gives the close a change that it would write if the file were still there.
  addBox(window->model(), {10, 10}, {60, 60}, RGBA::Red());
  window->show();
  EXPECT_TRUE(window->close());
  // The resave step still runs, in its usual place; the empty folder below shows that it created
  // no file.
  EXPECT_EQ(services.log, (QStringList{"history update", "thumbnail refreshed", "resave"}));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

// The pixels of a file, for comparing what was written with what was drawn.
QImage pixels(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

// Save and Save As as a user goes through them: the capture's own file takes the marks of a
// Save; after Save As the chosen file does, at Save and at close alike, and the capture's
// first file keeps what it had. No save adds a copy the user did not ask for.
TEST_F(EditorWindowTest, SaveWritesTheMarksIntoTheFileSavedLastAndSaveAsMovesThatFile) {
  QTemporaryDir folder;
  prefs->setSaveFolderChosen(folder.path());
  prefs->setFileNameTemplate(QStringLiteral("Shot {n}"));
  // Lies in a subfolder because entryList does not look into folders. The listings of the save
  // folder can then show that no extra copy appeared beside the first file.
  const QString elsewhere = folder.filePath(QStringLiteral("Elsewhere/Chosen.jpg"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
  // Replaces the dialogs with answers given at once, and keeps the earlier ones to put back at the
  // end of the test, since the setting is not tied to this window.
  const SaveAs::Ui original = SaveAs::setUi(
      {[&](const SaveAs::Proposal&, QWidget*, SaveAs::Ui::Done done) {
         done(SaveAs::Choice{elsewhere, ImageFormat::jpeg});
       },
       [&](const QString& text, QWidget*) { services.log << QStringLiteral("alert ") + text; }});
  // Where Save As says what it wrote.
  test::FakeNotifier savedAs;
  // Makes the services run the real Save As, which reports to savedAs. Its toast therefore appears
  // there and not in services.log.
  services.realSaveAs = &savedAs;
  const auto item = capture(120, 80);
  // Saved as it was taken, before the editor opened.
  ASSERT_TRUE(Exporter::save(item, std::nullopt, std::nullopt, nullptr, PreferenceViews::save(*prefs)));
  const QString captured = folder.filePath(QStringLiteral("Shot 001.png"));
  ASSERT_EQ(item->savedURL, captured);
  // Built directly and not with open(), which would make a capture of its own; this window needs
  // the item that has already been saved.
  EditorWindowController window(item, services.services(), services, services.history, services.thumbnails,
                                services);
  EXPECT_EQ(window.windowTitle(), "Shot 001");

  addBox(window.model(), {10, 10}, {60, 60}, RGBA::Red());
  run(window, &Commands::save);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Shot 001.png"});
  EXPECT_EQ(pixels(captured), item->renderedPicture().convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(item->savedURL, captured);
  // The item already has a file, so Save goes through the resave and then confirms it with a
  // toast.
  EXPECT_EQ(services.log, (QStringList{"resave", "toast Saved|arrow.down.circle.fill|1.8"}));
  // Kept to compare at the end, when the first file must still hold just the red box.
  const QImage firstMarks = pixels(captured);

  services.log.clear();
  run(window, &Commands::saveAs);
  EXPECT_EQ(item->savedURL, elsewhere);
  EXPECT_EQ(services.log, QStringList());
  EXPECT_EQ(savedAs.calls(), QStringList{"toast Saved | Chosen.jpg | arrow.down.circle.fill | 1.8"});
  EXPECT_EQ(window.windowTitle(), "Chosen.jpg") << "the window does not say which file it writes to";
  addBox(window.model(), {70, 20}, {110, 70}, RGBA::palette()[4]);
  run(window, &Commands::save);
  // Reads the format from the data as well as the name, so PNG data written under a .jpg name
  // would not pass.
  EXPECT_EQ(QImageReader(elsewhere).format(), "jpeg");
  const QImage second = item->renderedPicture().convertToFormat(QImage::Format_RGB32);
  // The point is the middle of the new box: (70 + 110) / 2 = 90 and (20 + 70) / 2 = 45. JPEG is
  // lossy, so the colours are compared within a tolerance.
  EXPECT_TRUE(near(pixels(elsewhere).pixel(90, 45), second.pixel(90, 45), 24))
      << "the blue box is not in the chosen file";

  addBox(window.model(), {20, 65}, {50, 78}, RGBA::palette()[3]);
  window.show();
  ASSERT_TRUE(window.close());
  const QImage third = item->renderedPicture().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(near(pixels(elsewhere).pixel(35, 72), third.pixel(35, 72), 24))
      << "the close lost the green box";
  // Save As moved the target, so neither the second Save nor the close wrote to the first file.
  EXPECT_EQ(pixels(captured), firstMarks);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Shot 001.png"});
  SaveAs::setUi(original);
}

// A saved file that cannot take the marks: Save shows why in its alert, and a close, which
// has no alert, says it in a toast instead of losing them unseen.
TEST_F(EditorWindowTest, AFileThatCannotTakeTheMarksIsSaidAtSaveAndAtClose) {
  QTemporaryDir folder;
  // A folder where the picture was: it exists, and nothing can be written over it.
  const QString taken = folder.filePath(QStringLiteral("Shot.png"));
  ASSERT_TRUE(QDir().mkpath(taken));
  const auto window = open(120, 80);
  // Set by hand, so that Save treats the folder at this path as the capture's own file.
  window->item()->savedURL = taken;
  addBox(window->model(), {10, 10}, {60, 60}, RGBA::Red());

  run(*window, &Commands::save);
  ASSERT_EQ(services.log.size(), 2);
  // The message names the folder that holds the file, not the file: the last part of the temporary
  // folder's path.
  const QString reason = QStringLiteral("Couldn't save to “%1”: ").arg(QFileInfo(folder.path()).fileName());
  EXPECT_TRUE(services.log[1].startsWith(QStringLiteral("alert ") + reason)) << services.log[1].toStdString();
  // The failed save keeps the link to the file, so the close below tries the same path again.
  EXPECT_EQ(window->item()->savedURL, taken);

  services.log.clear();
  window->show();
  ASSERT_TRUE(window->close());
  // The three updates of a close come first, so the toast is the fourth entry.
  ASSERT_EQ(services.log.size(), 4);
  EXPECT_TRUE(services.log[3].startsWith(QStringLiteral("toast ") + reason)) << services.log[3].toStdString();
  EXPECT_TRUE(services.log[3].endsWith(QStringLiteral("|exclamationmark.triangle.fill|7")));
  EXPECT_TRUE(QFileInfo(taken).isDir());
}

// Sets just the palette's Window colour, from which the background is chosen: grey 40 gives the
// dark 33, grey 236 the light 230.
TEST(CanvasScrollViewBackground, DarkUnderADarkPaletteElseLight) {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(40, 40, 40));
  QPalette light;
  light.setColor(QPalette::Window, QColor(236, 236, 236));
  EXPECT_EQ(CanvasScrollView::background(dark).rgb(), qRgb(33, 33, 33));
  EXPECT_EQ(CanvasScrollView::background(light).rgb(), qRgb(230, 230, 230));
}

}  // namespace
}  // namespace tovi
