// The inline text editor in a real editor window on the X server with the window manager,
// at zoom 2, typed into with keys through Qt's window system (QTest): the rendered text's ink
// lies where the editor stood, and the undo and zoom keys while typing stay with the text
// field: undo undoes the typing only, and the canvas keeps its zoom until the field closes.
// The window as the screen shows it is compared with a reference picture.
#define QTEST_QPA_MOUSE_HANDLING

#include "Tovi/Editor/EditorWindowController.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Editor/CanvasScrollView.h"
#include "Tovi/Editor/CanvasView.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/InlineTextEditor.h"

#include "EditorTestSupport.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

// The caret blinks while typing: a caret's worth of pixels may differ.
::testing::AssertionResult looksAsItsPicture(const QImage& shot, const char* state) {
  return test::matchesReferencePicture(test::halved(shot), QStringLiteral("canvas-text-%1").arg(QLatin1String(state)),
                                       {16, 0.001});
}

// Each letter typed into the window, as the window system delivers keys.
void typeInto(QWindow* window, const QString& text) {
  for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}

// The box around the pixels of `shot` within `area` that are nearly `ink`; null when none
// are. (The selection outline around the text is of another colour.)
QRect inkBox(const QImage& shot, const QRect& area, QRgb ink) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (shot.valid(x, y) && near(shot.pixel(x, y), ink, 60)) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(CanvasTextOnX11, TypedTextIsDrawnWhereItsEditorStood) {
  const QColor paper(225, 228, 232);
  test::ScratchPreferences prefs;
  EditorServices services(*prefs);
  const auto item = std::make_shared<CaptureItem>(CaptureKind::area, plain(300, 200, paper), 1, std::nullopt,
                                                  QDateTime::currentDateTime());
  EditorWindowController window(item, services.services(), services, services.history, services.thumbnails,
                                services);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(test::waitUntil([&] { return window.windowHandle()->isExposed() && window.isActiveWindow(); }));
  window.scroll().setMagnification(2);
  EditorModel& model = window.model();
  CanvasView& canvas = window.canvas();
  QWindow* w = window.windowHandle();
  const auto inWindow = [&](Point imagePoint) {
    const Point v = canvas.viewPoint(imagePoint);
    return canvas.mapTo(&window, QPoint(qRound(v.x * 2), qRound(v.y * 2)));
  };

  // T, a click, keys: typed into the editor, not into the model.
  QTest::keyClick(w, Qt::Key_T);
  ASSERT_EQ(model.tool(), EditorTool::text);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, inWindow({40, 100}));
  InlineTextEditor* editor = canvas.textEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return editor->hasFocus(); }));
  typeInto(w, QStringLiteral("Hello"));
  EXPECT_EQ(editor->toPlainText(), "Hello");
  ASSERT_EQ(model.document().annotations.size(), 1u);
  EXPECT_TRUE(model.document().annotations.front().text.isEmpty());

  // The undo key reaches the text field before the window's own undo: the typing goes,
  // the document stays.
  const EditorDocument placed = model.document();
  QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(editor->toPlainText(), "Hello");
  EXPECT_EQ(model.document(), placed);
  EXPECT_EQ(model.undoStack().past.size(), 1u);
  typeInto(w, QStringLiteral("Hello"));
  ASSERT_EQ(editor->toPlainText(), "Hello");
  // The zoom keys go to the field too, which does not zoom the canvas.
  QTest::keyClick(w, Qt::Key_Equal, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(window.scroll().magnification(), 2);
  EXPECT_EQ(editor->toPlainText(), "Hello");

  const QRect stood(editor->mapTo(&window, QPoint(0, 0)), editor->size());
  const QRgb red = RGBA::Red().qColor().rgb();
  const auto redIn = [&](const QImage& shot) {
    for (int y = stood.top(); y <= stood.bottom(); ++y)
      for (int x = stood.left(); x <= stood.right(); ++x)
        if (near(shot.pixel(x, y), red, 40)) return true;
    return false;
  };
  const QImage typing = onScreen(window, redIn);
  ASSERT_FALSE(typing.isNull()) << "the typed text never showed";
  EXPECT_TRUE(looksAsItsPicture(typing, "typing"));

  // Escape commits; the canvas now draws the text itself.
  QTest::keyClick(w, Qt::Key_Escape);
  EXPECT_EQ(canvas.textEditor(), nullptr);
  ASSERT_EQ(model.document().annotations.size(), 1u);
  EXPECT_EQ(model.document().annotations.front().text, "Hello");
  EXPECT_EQ(model.undoStack().past.size(), 2u);
  const QImage committed = onScreen(window, redIn);
  ASSERT_FALSE(committed.isNull()) << "the committed text never showed";
  EXPECT_TRUE(looksAsItsPicture(committed, "committed"));

  // All of its ink lies where the editor stood, at the zoom.
  const QRect around = stood.adjusted(-60, -60, 60, 60);
  const QRect ink = inkBox(committed, around, red);
  ASSERT_FALSE(ink.isNull());
  EXPECT_TRUE(stood.adjusted(-4, -4, 4, 4).contains(ink)) << "ink " << testing::PrintToString(ink) << " editor " << testing::PrintToString(stood);
  EXPECT_GT(ink.width(), stood.width() / 2);

  // With the field gone the zoom keys are the window's again.
  QTest::keyClick(w, Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(window.scroll().magnification(), 2.5);
}

}  // namespace
}  // namespace tovi
