// The editor's toolbar in a real editor window under the window manager, clicked through
// the X server: a tool picked by its button draws and selects a mark, a swatch restyles it
// in one step, the background panel hangs below its button and a click outside closes it,
// and Hide Sensitive Data pixelates a rendered e-mail address. The window as the screen
// shows it is compared with a reference picture at each step.
#include "Tovi/Editor/EditorToolbar.h"

#include "EditorTestSupport.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Editor/CanvasScrollView.h"
#include "Tovi/Editor/CanvasView.h"
#include "Tovi/Editor/ColorSwatch.h"
#include "Tovi/Editor/EditorController.h"
#include "Tovi/Editor/EditorModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

// A white capture with an e-mail address written on it.
QImage withAddress() {
  return written(640, 360, 24, {{QPoint(60, 300), QStringLiteral("Write to jane.doe@example.org")}});
}

QPoint middleOf(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }

// Whether the window as the screen shows it matches its reference picture in `state`.
::testing::AssertionResult showsAsItsPicture(const EditorWindowController& window, const char* state) {
  return test::comesToMatchReferencePicture(
      [&] { return test::halved(onScreen(window, [](const QImage&) { return true; })); },
      QStringLiteral("toolbar-on-screen-%1").arg(state));
}

TEST(EditorToolbarOnX11, ClickedThroughTheXServer) {
  test::ScratchPreferences prefs;
  EditorServices services(*prefs);
  services.screen = QGuiApplication::primaryScreen()->availableGeometry();
  EditorController editors(services.services(), services, services.history, services.thumbnails, services);
  const auto item = std::make_shared<CaptureItem>(CaptureKind::area, withAddress(), 1, std::nullopt,
                                                  QDateTime::currentDateTime());
  editors.open(item);
  const QPointer<EditorWindowController> window = editors.controllers().at(item->id);
  ASSERT_TRUE(test::waitUntil(
      [&] { return window->isActiveWindow() && test::placedAsQtBelieves(*window->windowHandle()); }));
  EditorModel& model = window->model();
  EditorToolbar& bar = window->toolbar();
  ASSERT_DOUBLE_EQ(window->scroll().magnification(), 1);
  const auto onCanvas = [&](Point p) {
    const Point v = window->canvas().viewPoint(p);
    return window->canvas().mapToGlobal(QPoint(qRound(v.x), qRound(v.y)));
  };
  EXPECT_TRUE(showsAsItsPicture(*window, "plain"));

  {
    SCOPED_TRACE("the rectangle tool by its button draws; the select tool selects the mark");
    test::click(middleOf(*bar.toolButton(EditorTool::rectangle)));
    ASSERT_TRUE(test::waitUntil([&] { return model.tool() == EditorTool::rectangle; }));
    test::drag(onCanvas({100, 60}), onCanvas({300, 200}));
    ASSERT_TRUE(test::waitUntil([&] { return model.document().annotations.size() == 1; }));
    EXPECT_EQ(model.document().annotations[0].kind, Annotation::Kind::rectangle);
    test::click(middleOf(*bar.toolButton(EditorTool::select)));
    ASSERT_TRUE(test::waitUntil([&] { return model.tool() == EditorTool::select; }));
    // A click as a hand makes it, each half seen before the next input.
    test::press(onCanvas({100, 130}));
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::mouseButtons() == Qt::LeftButton; }));
    EXPECT_EQ(model.selectedID(), model.document().annotations[0].id);
    test::release();
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::mouseButtons() == Qt::NoButton; }));
    EXPECT_EQ(model.document().annotations[0].start, (Point{100, 60})) << "the click moved the mark";
  }
  {
    SCOPED_TRACE("a blue swatch restyles the mark in one undo step");
    const std::size_t steps = model.undoStack().past.size();
    test::click(middleOf(*bar.swatches()[4]));
    ASSERT_TRUE(test::waitUntil([&] { return model.color() == RGBA::palette()[4]; }));
    EXPECT_EQ(model.document().annotations[0].color, RGBA::palette()[4]);
    EXPECT_EQ(model.undoStack().past.size(), steps + 1);
  }
  {
    SCOPED_TRACE("the Background toggle opens the panel below its button; a click outside closes it");
    test::click(middleOf(*bar.backgroundToggle()));
    ASSERT_TRUE(test::waitUntil([&] { return bar.backgroundPopup()->isVisible(); }));
    const QWidget& button = *bar.backgroundStyleButton();
    ASSERT_TRUE(test::waitUntil([&] {
      const QPoint below = button.mapToGlobal(QPoint(button.width() / 2, button.height()));
      const QRect popup = bar.backgroundPopup()->frameGeometry();
      return popup.top() == below.y() && std::abs(popup.center().x() - below.x()) <= 1;
    })) << "the panel is not below its button";
    EXPECT_TRUE(showsAsItsPicture(*window, "background"));
    // On the canvas, well below the bar.
    test::click(middleOf(*bar.copyButton()) + QPoint(0, 200));
    ASSERT_TRUE(test::waitUntil([&] { return !bar.backgroundPopup()->isVisible(); }));
    EXPECT_FALSE(model.backgroundPanelShown());
    EXPECT_TRUE(model.backgroundOn());
    model.setBackgroundOn(false);
  }
  {
    SCOPED_TRACE(
        "in the smallest window crop is picked from the More Tools menu; crop mode and the text row");
    window->resize(EditorWindowController::smallestSize.width(), window->height());
    // The window has taken its new width and the row has settled in it.
    ASSERT_TRUE(test::waitUntil([&] {
      const QWidget& more = *bar.moreToolsButton();
      return window->width() == EditorWindowController::smallestSize.width() && more.isVisible() &&
             more.mapTo(&bar, QPoint(0, 0)).x() >
                 bar.toolButton(EditorTool::counter)->mapTo(&bar, QPoint(0, 0)).x();
    }));
    ASSERT_TRUE(bar.toolButton(EditorTool::crop)->isHidden());
    EXPECT_TRUE(showsAsItsPicture(*window, "smallest"));
    // The menu runs its own event loop from the button's press: its entry is clicked from
    // within that loop, once the menu shows.
    QMenu& menu = *bar.moreToolsButton()->menu();
    QAction* crop = bar.moreToolsAction(EditorTool::crop);
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
      if (!menu.isVisible() || !menu.actionGeometry(crop).isValid()) return;
      pick.stop();
      test::click(menu.mapToGlobal(menu.actionGeometry(crop).center()));
    });
    pick.start(50);
    test::click(middleOf(*bar.moreToolsButton()));
    ASSERT_TRUE(test::waitUntil([&] { return bar.cropBar()->isVisible(); }));
    EXPECT_TRUE(bar.moreToolsButton()->isChecked());
    EXPECT_TRUE(showsAsItsPicture(*window, "crop"));
    test::click(middleOf(*bar.cancelButton()));
    ASSERT_TRUE(test::waitUntil([&] { return model.tool() == EditorTool::select; }));
    test::click(middleOf(*bar.toolButton(EditorTool::text)));
    ASSERT_TRUE(test::waitUntil([&] { return bar.textRow()->isVisible(); }));
    EXPECT_TRUE(showsAsItsPicture(*window, "text"));
  }
  {
    SCOPED_TRACE("Hide Sensitive Data pixelates the rendered address");
    test::click(middleOf(*bar.toolButton(EditorTool::select)));
    ASSERT_TRUE(test::waitUntil([&] { return model.tool() == EditorTool::select; }));
    test::click(middleOf(*bar.hideSensitiveButton()));
    ASSERT_TRUE(test::waitUntil([&] {
      for (const Annotation& mark : model.document().annotations)
        if (mark.sensitiveLabel && mark.kind == Annotation::Kind::pixelate) return !model.busy();
      return false;
    })) << "no address was hidden";
    const QImage picture = item->renderedPicture();
    // Where the address was, no longer the text as written.
    EXPECT_NE(picture.copy(180, 276, 260, 30), withAddress().copy(180, 276, 260, 30));
    EXPECT_TRUE(showsAsItsPicture(*window, "redacted"));
  }
}

}  // namespace
}  // namespace tovi
