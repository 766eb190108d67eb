// A real editor window under the window manager, driven with keys typed through the X
// server: save, undo and redo, the zoom keys, and Ctrl+W's close sequence.
#include "Tovi/Editor/EditorController.h"

#include "EditorTestSupport.h"
#include "Support/FakeApplicationWindows.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Editor/CanvasScrollView.h"
#include "Tovi/Editor/CanvasView.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/MenuBar/MainMenu.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <memory>

namespace tovi {
namespace {

// Takes one real window through a whole session: open, save, mark, undo, redo, zoom, close. The
// steps share the window, the item and the save folder and build on one another: the file made by
// Ctrl+S is the one the close rewrites, and the mark brought back by redo is what the screen and
// that file must show. A typed key reaches the window by way of the X server, so a wait follows it
// before the result is checked.
TEST(EditorWindowOnX11, DrivenWithTheKeyboard) {
  test::ScratchPreferences prefs;
  QTemporaryDir folder;
  prefs->setSaveFolderChosen(folder.path());
  prefs->setFileNameTemplate(QStringLiteral("Shot {n}"));
  EditorServices services(*prefs);
  // The editor sizes its window to the services' screen, so this has to be the real one before
  // anything opens.
  services.screen = QGuiApplication::primaryScreen()->availableGeometry();
  EditorController editors(services.services(), services, services.history, services.thumbnails, services);
  test::FakeApplicationWindows windows;
  const std::unique_ptr<QMenuBar> menu = MainMenu::make(windows);
  MainMenu::installInTrackedWindows(*menu);

  const QRgb red = RGBA::Red().qColor().rgb();
  // Larger than the screen, so that it opens zoomed out.
  const auto item = std::make_shared<CaptureItem>(CaptureKind::area, plain(2400, 1400, QColor(40, 120, 200)),
                                                  1, std::nullopt, QDateTime::currentDateTime());
  editors.open(item);
  // Becomes null if the window is destroyed, which may happen once Ctrl+W has closed it.
  const QPointer<EditorWindowController> window = editors.controllers().at(item->id);
  // Typed keys go to the active window, so typing before this point could miss the editor.
  ASSERT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Shot 001"));
  EditorModel& model = window->model();
  const double fitted = window->scroll().magnification();
  // Guards the premise of the zoom step below: a capture that opened at 100 % could not show that
  // Ctrl+9 fits it again.
  EXPECT_LT(fitted, 1);

  {
    SCOPED_TRACE("Ctrl+S saves into the save folder");
    test::typeKey(XK_s, {XK_Control_L});
    ASSERT_TRUE(test::waitUntil([&] { return item->savedURL.has_value(); }));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Shot 001.png"});
  }
  {
    SCOPED_TRACE("Ctrl+Z and Ctrl+Shift+Z after a change");
    // The box is centred on the 2400 x 1400 capture: (800 + 1600) / 2 = 1200 and (400 + 1000) / 2
    // = 700. The middle of the canvas is therefore red, on the screen and in the file.
    addBox(model, {800, 400}, {1600, 1000}, RGBA::Red());
    test::typeKey(XK_z, {XK_Control_L});
    ASSERT_TRUE(test::waitUntil([&] { return model.document().annotations.empty(); }));
    EXPECT_TRUE(item->document.annotations.empty());
    test::typeKey(XK_z, {XK_Control_L, XK_Shift_L});
    ASSERT_TRUE(test::waitUntil([&] { return model.document().annotations.size() == 1; }));
  }
  {
    SCOPED_TRACE("Ctrl+0 shows the actual size, Ctrl+= and Ctrl++ zoom in, Ctrl+- out, Ctrl+9 fits again");
    const auto zoomBecomes = [&](double zoom) {
      // An exact comparison works here because 1, 1.25 and 1.25 x 1.25 = 1.5625 have exact binary
      // values.
      return test::waitUntil([&] { return window->scroll().magnification() == zoom; });
    };
    test::typeKey(XK_0, {XK_Control_L});
    ASSERT_TRUE(zoomBecomes(1));
    test::typeKey(XK_equal, {XK_Control_L});
    ASSERT_TRUE(zoomBecomes(1.25));
    // "+" is Shift with "=" here.
    test::typeKey(XK_equal, {XK_Control_L, XK_Shift_L});
    ASSERT_TRUE(zoomBecomes(1.5625));
    test::typeKey(XK_minus, {XK_Control_L});
    ASSERT_TRUE(zoomBecomes(1.25));
    test::typeKey(XK_9, {XK_Control_L});
    // The exact fit is not compared; below 1, with the canvas inside the viewport, is enough.
    ASSERT_TRUE(test::waitUntil([&] { return window->scroll().magnification() < 1; }));
    const QWidget* viewport = window->scroll().viewport();
    EXPECT_LE(window->canvas().width(), viewport->width());
    EXPECT_LE(window->canvas().height(), viewport->height());
  }
  {
    SCOPED_TRACE("on the screen: the mark in the middle, the light grey around the canvas");
    const QPoint middle = window->canvas().mapTo(window, window->canvas().rect().center());
    // Below the toolbar, in the scroll view's corner.
    const QPoint around = window->scroll().mapTo(window, QPoint(4, 4));
    // Painting reaches the screen later than the key, so this waits for a picture with red in the
    // middle and grey beside the canvas. It is null if none came.
    const QImage shot = onScreen(*window, [&](const QImage& image) {
      return near(image.pixel(middle), red, 40) && near(image.pixel(around), qRgb(230, 230, 230));
    });
    ASSERT_FALSE(shot.isNull()) << "the window never showed its canvas";
    EXPECT_TRUE(test::matchesReferencePicture(test::halved(shot), QStringLiteral("editor-window")));
  }
  {
    SCOPED_TRACE("Ctrl+W closes through the close sequence");
    test::typeKey(XK_w, {XK_Control_L});
    // The controller drops a window from its map when it closes, so an empty map marks the end of
    // the sequence.
    ASSERT_TRUE(test::waitUntil([&] { return editors.controllers().empty(); }));
    EXPECT_EQ(services.log, (QStringList{"history update", "thumbnail refreshed", "resave"}));
    // The saved file now holds the mark.
    const QImage saved(*item->savedURL);
    // The file has the capture's full size whatever the zoom was, so these are capture
    // coordinates: the middle of the box, and a point outside it that must keep the capture's own
    // blue.
    EXPECT_TRUE(near(saved.pixel(1200, 700), red, 40));
    EXPECT_TRUE(near(saved.pixel(100, 100), qRgb(40, 120, 200)));
  }
}

}  // namespace
}  // namespace tovi
