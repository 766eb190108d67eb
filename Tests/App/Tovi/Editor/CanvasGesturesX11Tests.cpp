// The canvas's gestures in a real editor window on the X server with the window manager,
// driven by pointer input through Qt's window system (QTest), at zoom 1 and 2: an arrow,
// a square drawn with Shift, moved, resized by a handle, and a crop draft dragged against
// the image's edge. The window as the screen shows it is compared with a reference picture.
//
// The end-to-end tests start the built application as a new user: a capture opens the
// editor, an XTest drag draws an arrow, or the key T, a click and typed keys a text; Ctrl+W
// closes the window, and the saved file holds the arrow or the text.
//
// With the toolbar's keys, end to end: R and a drag draw a rectangle, Ctrl+Return (Done)
// closes the editor, and the clipboard and the saved file both hold the rectangle.
//
// The smart pen on the real clock: a rough rectangle held still snaps to a rectangle, and
// what is drawn after the snap is not kept ("smart-pen-<state>.png"; end to end
// "smart-pen-end-to-end.png"). Moves that still wait in the queue, through XTest, when the
// hold comes due are taken first: the stroke goes on and snaps whole at the later rest.
#define QTEST_QPA_MOUSE_HANDLING

#include "Tovi/Editor/EditorWindowController.h"

#include "Platform/Async.h"
#include "Platform/DefaultsStore.h"
#include "Platform/X11.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Editor/CanvasScrollView.h"
#include "Tovi/Editor/CanvasView.h"
#include "Tovi/Editor/EditorModel.h"

#include "EditorTestSupport.h"
#include "Support/PictavoProcess.h"
#include "Support/RawWindows.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tovi {
namespace {

using Kind = Annotation::Kind;

// The pointer over an editor window's canvas, aimed at image points.
class Pointer {
 public:
  explicit Pointer(EditorWindowController& window) : window_(window) {}

  // Where an image point lies in the window, at the present zoom and scroll.
  QPoint at(Point imagePoint) const {
    const CanvasView& canvas = window_.canvas();
    const Point v = canvas.viewPoint(imagePoint);
    const double zoom = window_.scroll().magnification();
    return canvas.mapTo(&window_, QPoint(qRound(v.x * zoom), qRound(v.y * zoom)));
  }

  // Press, a move halfway, a move to `to` (with `modifiers` held), release.
  void drag(Point from, Point to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QWindow* w = window_.windowHandle();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at(from));
    QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, Qt::NoModifier, at((from + to) * 0.5));
    QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, modifiers, at(to));
    QTest::mouseRelease(w, Qt::LeftButton, modifiers, at(to));
  }

 private:
  EditorWindowController& window_;
};

// An editor window on a 480 x 300 capture of `paper`, shown.
struct ShownEditor {
  explicit ShownEditor(QColor paper)
      : services(*prefs),
        window(std::make_shared<CaptureItem>(CaptureKind::area, plain(480, 300, paper), 1, std::nullopt,
                                             QDateTime::currentDateTime()),
               services.services(), services, services.history, services.thumbnails, services) {
    window.show();
  }
  bool exposed() const {
    return test::waitUntil([&] { return window.windowHandle()->isExposed(); });
  }

  test::ScratchPreferences prefs;
  EditorServices services;
  EditorWindowController window;
};

::testing::AssertionResult looksAsItsPicture(const QImage& shot, double zoom, const char* state) {
  return test::matchesReferencePicture(
      test::halved(shot), QStringLiteral("gestures-zoom-%1-%2").arg(zoom).arg(QLatin1String(state)));
}

void expectShape(const Annotation& mark, Kind kind, Point start, Point end) {
  EXPECT_EQ(mark.kind, kind);
  EXPECT_EQ(mark.start, start);
  EXPECT_EQ(mark.end, end);
}

TEST(CanvasGesturesOnX11, DrawMoveResizeAndCropInAnEditorWindow) {
  const QColor paper(225, 228, 232);
  const QRgb red = RGBA::Red().qColor().rgb();
  for (const double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    ShownEditor shown(paper);
    ASSERT_TRUE(shown.exposed());
    EditorWindowController& window = shown.window;
    window.scroll().setMagnification(zoom);
    EditorModel& model = window.model();
    const Pointer pointer(window);

    // The starting tool draws an arrow; with Shift the rectangle tool draws a square.
    ASSERT_EQ(model.tool(), EditorTool::arrow);
    pointer.drag({40, 40}, {200, 120});
    model.setTool(EditorTool::rectangle);
    pointer.drag({260, 60}, {300, 80}, Qt::ShiftModifier);
    const std::vector<Annotation>& marks = model.document().annotations;
    ASSERT_EQ(marks.size(), 2u);
    expectShape(marks[0], Kind::arrow, {40, 40}, {200, 120});
    expectShape(marks[1], Kind::rectangle, {260, 60}, {300, 100});

    // The select tool moves the square by its edge, then resizes it by its bottom-right
    // handle, pressed 2 pixels off it.
    model.setTool(EditorTool::select);
    pointer.drag({260, 80}, {280, 100});
    expectShape(model.document().annotations.at(1), Kind::rectangle, {280, 80}, {320, 120});
    pointer.drag({322, 121}, {360, 150});
    expectShape(model.document().annotations.at(1), Kind::rectangle, {280, 80}, {360, 150});
    EXPECT_EQ(model.undoStack().past.size(), 4u);

    const QPoint arrowMiddle = pointer.at({120, 80});
    const QPoint squareInside = pointer.at({320, 115});
    const QImage drawn = onScreen(window, [&](const QImage& shot) {
      return near(shot.pixel(arrowMiddle), red) && near(shot.pixel(squareInside), paper.rgb());
    });
    ASSERT_FALSE(drawn.isNull()) << "the arrow never showed";
    EXPECT_TRUE(looksAsItsPicture(drawn, zoom, "marks"));

    // The crop draft: its top-left corner dragged in, then the draft pushed past the top
    // left, where it stops flush at its size.
    model.setTool(EditorTool::crop);
    pointer.drag({3, 3}, {100, 60});
    EXPECT_EQ(model.cropDraft(), Rect(100, 60, 380, 240));
    pointer.drag({200, 150}, {50, 50});
    EXPECT_EQ(model.cropDraft(), Rect(0, 0, 380, 240));
    EXPECT_EQ(model.undoStack().past.size(), 4u);

    // Dimmed outside the draft, clear inside.
    const QPoint outside = pointer.at({395, 120});
    const QPoint inside = pointer.at({300, 20});
    const QRgb dimmed = qRgb(paper.red() / 2, paper.green() / 2, paper.blue() / 2);
    const QImage cropping = onScreen(window, [&](const QImage& shot) {
      return near(shot.pixel(outside), dimmed) && near(shot.pixel(inside), paper.rgb());
    });
    ASSERT_FALSE(cropping.isNull()) << "the crop draft never showed";
    EXPECT_TRUE(looksAsItsPicture(cropping, zoom, "crop"));
  }
}

// The first managed window of the process `pid` at least `minimum` in size: the editor among
// its windows.
std::optional<QRect> managedWindowOf(const test::RawClient& client, qint64 pid, QSize minimum) {
  for (const QRect& frame : client.managedWindowsOf(pid))
    if (frame.width() >= minimum.width() && frame.height() >= minimum.height()) return frame;
  return std::nullopt;
}

std::string described(const QRect& r) {
  return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}

// The block of `rgb` around the middle of `image`, found along its middle row and column;
// null when the middle is not of that colour.
QRect blockAroundMiddle(const QImage& image, QRgb rgb) {
  const QPoint m(image.width() / 2, image.height() / 2);
  const auto is = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && (image.pixel(x, y) & 0xFFFFFF) == rgb;
  };
  if (!is(m.x(), m.y())) return {};
  int left = m.x(), right = m.x(), top = m.y(), bottom = m.y();
  while (is(left - 1, m.y())) --left;
  while (is(right + 1, m.y())) ++right;
  while (is(m.x(), top - 1)) --top;
  while (is(m.x(), bottom + 1)) ++bottom;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The built application started by a new user, whose capture of a coloured window is saved
// at once and opens the editor, which shows it at 100 %.
class EditorEndToEnd : public testing::Test {
 protected:
  static constexpr std::uint32_t colour = 0x3070C0;

  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    const QString shots = home.filePath(QStringLiteral("Shots"));
    ASSERT_TRUE(QDir().mkpath(shots));
    {
      qputenv(DefaultsStore::directoryVariable,
              QFile::encodeName(home.filePath(QStringLiteral(".config/org.pictavo.Pictavo"))));
      Preferences prefs(DefaultsStore::standard());
      qunsetenv(DefaultsStore::directoryVariable);
      prefs.setAfterEditor(true);
      prefs.setSaveFolderChosen(shots);
    }

    // The colour to capture, away from the middle of the screen, where the editor opens.
    coloured = client.show({1200, 40, 360, 260}, colour, "Coloured", true);
    home.start(pictavo, {});
    ASSERT_TRUE(pictavo.waitForStarted());
    // Capture Area's keys for someone who has not chosen yet: the standard ⇧⌘4.
    ASSERT_TRUE(client.openOverlay(pictavo.processId(), XK_4, {XK_Control_L, XK_Shift_L}))
        << "the overlay never opened";
    test::drag({1220, 60}, {1520, 260});

    ASSERT_TRUE(test::waitUntil([&] {
      const QStringList files = QDir(shots).entryList({QStringLiteral("*.png")}, QDir::Files);
      if (files.size() == 1) saved = QDir(shots).filePath(files.front());
      return !saved.isEmpty() && QImage(saved).size() == QSize(300, 200);
    })) << "no picture of 300 x 200 pixels was saved";
    QImage seen;
    ASSERT_TRUE(test::waitUntil([&] {
      editor = managedWindowOf(client, pictavo.processId(), EditorWindowController::smallestSize);
      if (!editor) return false;
      seen = client.grab(*editor);
      const QRect block = blockAroundMiddle(seen, colour);
      canvas = block.translated(editor->topLeft());
      return block.size() == QSize(300, 200);
    })) << "no editor window showed the capture; "
        << sawInstead(seen);
  }

  // What the screen showed of the program's windows when no editor showed the capture, the
  // last grab of the editor written beside the test executables.
  std::string sawInstead(const QImage& seen) const {
    std::ostringstream out;
    out << "the program's managed windows:";
    for (const QRect& frame : client.managedWindowsOf(pictavo.processId())) out << ' ' << described(frame);
    out << "; its windows on the root (overlays, panels, toasts):";
    for (const Rect& frame : client.windowsOf(pictavo.processId()))
      out << ' ' << described(frame.toQRectF().toRect());
    if (!editor) return out.str();
    out << "; in the editor, " << described(*editor)
        << ", the block of the capture's colour around its middle was " << described(canvas);
    if (seen.isNull()) return out.str() + "; the editor's frame could not be grabbed";
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/pictures/") +
                         QLatin1String(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                         QStringLiteral("-editor-seen.png");
    if (QDir().mkpath(QFileInfo(path).path()) && seen.save(path))
      out << "; the editor as grabbed: " << path.toStdString();
    return out.str();
  }

  // Keys typed now reach the editor: the window manager has given it the focus.
  bool editorActive() const {
    const QString active = test::xdotool({QStringLiteral("getactivewindow")}).trimmed();
    const std::vector<std::uint32_t> pids =
        test::RawClient::property(client.connection(), active.toUInt(), "_NET_WM_PID");
    return !pids.empty() && qint64(pids.front()) == pictavo.processId();
  }

  void TearDown() override {
    pictavo.kill();
    pictavo.waitForFinished();
    if (coloured) client.destroy(coloured);
  }

  // Ctrl+W closes the window, which writes the edits into the saved file; the file once
  // `holds` says so, else the last one read.
  QImage closeAndRead(const std::function<bool(const QImage&)>& holds) {
    test::typeKey(XK_w, {XK_Control_L});
    QImage picture;
    EXPECT_TRUE(test::waitUntil([&] {
      picture = QImage(saved);
      return !picture.isNull() && holds(picture);
    })) << "the saved file never held the edit";
    EXPECT_TRUE(test::waitUntil([&] {
      return !managedWindowOf(client, pictavo.processId(), EditorWindowController::smallestSize);
    })) << "the editor window stayed open";
    return picture;
  }

  // Whether the editor window as the screen shows it matches the reference picture `name`.
  ::testing::AssertionResult editorLooksAsItsPicture(const char* name) {
    return test::comesToMatchReferencePicture([&] { return test::halved(client.grab(*editor)); },
                                              QLatin1String(name));
  }

  const test::NewUserHome home;
  test::RawClient client;
  xcb_window_t coloured = 0;
  QProcess pictavo;
  QString saved;
  std::optional<QRect> editor;
  // The capture on the screen, in root pixels.
  QRect canvas;
};

using CanvasGesturesEndToEnd = EditorEndToEnd;

TEST_F(CanvasGesturesEndToEnd, ANewUserDrawsAnArrowThatTheSavedFileKeeps) {
  // A drag with the starting tool, the arrow, from (60, 50) to (240, 150) of the capture.
  test::drag(canvas.topLeft() + QPoint(60, 50), canvas.topLeft() + QPoint(240, 150));
  const QRgb red = RGBA::Red().qColor().rgb() & 0xFFFFFF;
  const QPoint middle = canvas.topLeft() + QPoint(150, 100);
  ASSERT_TRUE(test::waitUntil([&] { return near(client.grab(QRect(middle, QSize(1, 1))).pixel(0, 0), red); }))
      << "no arrow showed on the canvas";
  EXPECT_TRUE(editorLooksAsItsPicture("gestures-end-to-end"));

  const QImage picture = closeAndRead([&](const QImage& p) { return near(p.pixel(150, 100), red); });
  ASSERT_EQ(picture.size(), QSize(300, 200));
  // Away from the arrow the capture is as it was.
  EXPECT_EQ(picture.pixel(20, 180) & 0xFFFFFF, colour);
  EXPECT_EQ(picture.pixel(280, 20) & 0xFFFFFF, colour);
}

using EditorToolbarEndToEnd = EditorEndToEnd;

// The picture on the X clipboard as another program reads it, this test's event loop
// running meanwhile.
QImage clipboardForOthers() {
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"});
  EXPECT_TRUE(test::waitUntil([&] { return xclip.state() == QProcess::NotRunning; }));
  return QImage::fromData(xclip.readAllStandardOutput(), "PNG");
}

TEST_F(EditorToolbarEndToEnd, ANewUserDrawsARectangleAndDoneCopiesAndSavesIt) {
  ASSERT_TRUE(test::waitUntil([&] { return editorActive(); })) << "the editor never had the focus";
  test::typeKey(XK_r);
  test::drag(canvas.topLeft() + QPoint(60, 50), canvas.topLeft() + QPoint(240, 150));
  const QRgb red = RGBA::Red().qColor().rgb() & 0xFFFFFF;
  const QPoint leftEdge = canvas.topLeft() + QPoint(60, 100);
  ASSERT_TRUE(test::waitUntil([&] {
    return near(client.grab(QRect(leftEdge, QSize(1, 1))).pixel(0, 0), red);
  })) << "no rectangle showed on the canvas";
  EXPECT_TRUE(editorLooksAsItsPicture("toolbar-end-to-end"));

  // Done: Ctrl+Return.
  test::typeKey(XK_Return, {XK_Control_L});
  ASSERT_TRUE(test::waitUntil([&] {
    return !managedWindowOf(client, pictavo.processId(), EditorWindowController::smallestSize);
  })) << "the editor window stayed open";
  const auto holdsRectangle = [&](const QImage& p) {
    return p.size() == QSize(300, 200) && near(p.pixel(60, 100), red) && near(p.pixel(150, 100), colour);
  };
  const QImage copied = clipboardForOthers();
  EXPECT_TRUE(holdsRectangle(copied)) << "the clipboard holds " << copied.width() << "x" << copied.height();
  EXPECT_TRUE(test::waitUntil([&] { return holdsRectangle(QImage(saved)); }))
      << "the saved file never held the rectangle";
}

using CanvasTextEndToEnd = EditorEndToEnd;

// How many pixels of `area` are nearly `rgb`.
int countNear(const QImage& image, const QRect& area, QRgb rgb) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.valid(x, y) && near(image.pixel(x, y), rgb, 40)) ++count;
  return count;
}

TEST_F(CanvasTextEndToEnd, ANewUserTypesATextThatTheSavedFileKeeps) {
  // T chooses the text tool; a click places a text just above it and opens its editor.
  ASSERT_TRUE(test::waitUntil([&] { return editorActive(); })) << "the editor never had the focus";
  test::typeKey(XK_t);
  test::click(canvas.topLeft() + QPoint(40, 110));
  // Where the text goes, in capture pixels: a line of the medium size above the click.
  const QRect line(36, 80, 120, 45);
  // The editor's caret shows there once it has opened.
  ASSERT_TRUE(test::waitUntil([&] {
    return !test::uniform(client.grab(line.translated(canvas.topLeft())), QRect(QPoint(0, 0), line.size()),
                          0xFF000000u | colour);
  })) << "no text editor opened";
  test::typeKey(XK_h, {XK_Shift_L});
  for (const std::uint32_t key : {XK_e, XK_l, XK_l, XK_o}) test::typeKey(key);
  const QRgb red = RGBA::Red().qColor().rgb() & 0xFFFFFF;
  const auto shown = [&] {
    return countNear(client.grab(line.translated(canvas.topLeft())), QRect(QPoint(0, 0), line.size()), red) > 40;
  };
  const bool typed = test::waitUntil(shown);
  EXPECT_TRUE(editorLooksAsItsPicture("text-end-to-end-typing"));
  ASSERT_TRUE(typed) << "the typed text never showed in the editor";

  // Escape keeps the text.
  test::typeKey(XK_Escape);
  const QImage picture = closeAndRead([&](const QImage& p) { return countNear(p, line, red) > 40; });
  ASSERT_EQ(picture.size(), QSize(300, 200));
  // The text stays in its line.
  EXPECT_EQ(countNear(picture, QRect(0, 140, 300, 60), red), 0);
  EXPECT_EQ(picture.pixel(280, 20) & 0xFFFFFF, colour);
}

// The corners of a rough rectangle from `lo` to `hi` whose left side bows inwards by 12
// pixels and ends 4 pixels from where it began: only a snap straightens the left side.
std::vector<Point> roughRectangleCorners(Point lo, Point hi) {
  const double middle = (lo.y + hi.y) / 2;
  return {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}, {lo.x + 12, middle}, {lo.x + 4, lo.y + 4}};
}

std::vector<Point> roughRectangle(Point lo, Point hi) {
  return handDrawn(roughRectangleCorners(lo, hi), 5, 1);
}

bool isRed(QRgb pixel) { return near(pixel, RGBA::Red().qColor().rgb(), 40); }

TEST(SmartPenOnX11, ARoughRectangleHeldStillBecomesARectangleInAnEditorWindow) {
  // The hold runs on a clock the test moves: each move below is followed by a turn of the
  // event loop, and a loaded machine may take longer than the hold between two of them,
  // which the program's clock would count as the hand resting.
  Async::ManualClock clock;
  const QColor paper(225, 228, 232);
  ShownEditor shown(paper);
  ASSERT_TRUE(shown.exposed());
  EditorWindowController& window = shown.window;
  EditorModel& model = window.model();
  model.setTool(EditorTool::pen);
  ASSERT_TRUE(model.smartPen());
  const Pointer pointer(window);
  QWindow* w = window.windowHandle();

  // Drawn at a hand's pace: the events' time stamps 16 ms apart.
  const Point lo{80, 60};
  const Point hi{320, 220};
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, pointer.at(lo));
  for (const Point at : roughRectangle(lo, hi))
    QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, Qt::NoModifier, pointer.at(at), 16);
  const auto mark = [&] { return model.document().annotations.at(0); };
  EXPECT_EQ(mark().kind, Kind::pen);
  // Held still for the smart pen's 0.55 s.
  clock.advance(std::chrono::milliseconds(550));
  ASSERT_TRUE(test::waitUntil([&] { return mark().kind == Kind::rectangle; })) << "the stroke never snapped";
  const Annotation snapped = mark();
  EXPECT_LE(snapped.start.distance(lo), 3);
  EXPECT_LE(snapped.end.distance(hi), 3);

  // Dragging on to the far corner of the capture changes nothing.
  const Point far{460, 290};
  for (const Point at : handDrawn({lo + Point{4, 4}, far}, 10))
    QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, Qt::NoModifier, pointer.at(at), 16);
  EXPECT_EQ(mark(), snapped);
  // The left side is straight, at the box's edge; the tail is nowhere.
  const QPoint leftSide = pointer.at({lo.x, (lo.y + hi.y) / 2});
  const QPoint tail = pointer.at({420, 266});
  const QImage before = onScreen(
      window, [&](const QImage& shot) { return isRed(shot.pixel(leftSide)) && !isRed(shot.pixel(tail)); });
  ASSERT_FALSE(before.isNull()) << "the rectangle never showed";
  EXPECT_TRUE(
      test::matchesReferencePicture(test::halved(before), QStringLiteral("smart-pen-before-release")));

  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, pointer.at(far));
  ASSERT_EQ(model.document().annotations.size(), 1u);
  EXPECT_EQ(mark(), snapped);
  EXPECT_EQ(model.undoStack().past.size(), 1u);
  const QImage after = onScreen(
      window, [&](const QImage& shot) { return isRed(shot.pixel(leftSide)) && !isRed(shot.pixel(tail)); });
  ASSERT_FALSE(after.isNull()) << "the rectangle did not stay";
  EXPECT_TRUE(test::matchesReferencePicture(test::halved(after), QStringLiteral("smart-pen-after-release")));

  // One undo takes the whole stroke away.
  model.undo();
  EXPECT_TRUE(model.document().annotations.empty());
}

// Tells when the input this process made through XTest so far has come back to Qt's
// queue: the server sends it ahead of the notice of a property changed on the window
// after it.
class InputMark : public QAbstractNativeEventFilter {
 public:
  explicit InputMark(const QWindow& window) : window_(xcb_window_t(window.winId())) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11 ? x11->connection() : nullptr;
    if (!connection_) return;
    // Asked here, before any input: waiting for the answer later would hold the event
    // loop up while the input comes.
    const char name[] = "_PICTAVO_TEST_MARK";
    auto* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(sizeof name - 1), name), nullptr);
    if (reply) atom_ = reply->atom;
    std::free(reply);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~InputMark() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  InputMark(const InputMark&) = delete;
  InputMark& operator=(const InputMark&) = delete;

  // Runs the event loop with `flags` until the input made so far is back. Excluding user
  // input, it then waits in Qt's queue, taken by nobody, as in a program that is busy;
  // else it has all been delivered.
  bool cameBack(QEventLoop::ProcessEventsFlags flags) {
    if (atom_ == XCB_ATOM_NONE) return false;
    seen_ = false;
    const std::uint32_t value = 1;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom_, XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(connection_);
    QElapsedTimer timer;
    timer.start();
    while (!seen_ && timer.elapsed() < test::eventBound) {
      QCoreApplication::processEvents(flags, 20);
      QThread::msleep(5);
    }
    return seen_;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    const auto* event = static_cast<const xcb_property_notify_event_t*>(message);
    if (type == "xcb_generic_event_t" && (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY &&
        event->window == window_ && event->atom == atom_)
      seen_ = true;
    return false;
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_;
  xcb_atom_t atom_ = XCB_ATOM_NONE;
  bool seen_ = false;
};

TEST(SmartPenOnX11, MovesWaitingInTheQueueWhenTheHoldIsDueAreNoRest) {
  // The user draws on while the program is busy: the moves wait in its queue, and the
  // hold, due meanwhile on the program's clock, wakes before they are taken. The clock
  // here is one the test moves.
  Async::ManualClock clock;
  ShownEditor shown(QColor(225, 228, 232));
  ASSERT_TRUE(shown.exposed());
  EditorWindowController& window = shown.window;
  QWindow* w = window.windowHandle();
  window.activateWindow();
  // XTest input lands where the server has the window.
  ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow() && test::placedAsQtBelieves(*w); }));
  EditorModel& model = window.model();
  model.setTool(EditorTool::pen);
  ASSERT_TRUE(model.smartPen());
  const Pointer pointer(window);
  const auto onScreen = [&](const std::vector<Point>& path) {
    std::vector<QPoint> root;
    for (const Point p : path) root.push_back(window.mapToGlobal(pointer.at(p)));
    return root;
  };
  InputMark input(*w);
  // The button never stays down for the tests after this one.
  auto releaseOnFailure = qScopeGuard([] { test::release(); });

  // The top side, each move taken as it comes: alone it is a line.
  const Point lo{80, 60};
  const Point hi{320, 220};
  const std::vector<Point> corners = roughRectangleCorners(lo, hi);
  test::press(onScreen({lo}).front());
  for (const QPoint at : onScreen(handDrawn({corners[0], corners[1]}, 5, 1))) {
    test::moveThrough({at}, 15);
    ASSERT_TRUE(input.cameBack(QEventLoop::AllEvents));
  }
  const auto mark = [&] { return model.document().annotations.at(0); };
  ASSERT_EQ(model.document().annotations.size(), 1u);
  const Annotation topSide = mark();
  ASSERT_EQ(topSide.kind, Kind::pen);

  // The other sides wait in the queue when the hold is due.
  test::moveThrough(onScreen(handDrawn({corners.begin() + 1, corners.end()}, 5, 1)), 15);
  ASSERT_TRUE(input.cameBack(QEventLoop::ExcludeUserInputEvents));
  ASSERT_EQ(mark(), topSide) << "the moves did not wait";
  // Their arrival woke the busy program's event loop, which has not come round to them
  // yet; held back here, they have no wake of their own, so one is posted.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  clock.advance(std::chrono::milliseconds(550));
  const Annotation drawnOn = mark();
  ASSERT_EQ(drawnOn.kind, Kind::pen) << "the stroke snapped to what was taken before the hold was due";
  const auto lowest = std::max_element(drawnOn.points.begin(), drawnOn.points.end(),
                                       [](Point a, Point b) { return a.y < b.y; });
  ASSERT_NE(lowest, drawnOn.points.end());
  EXPECT_GE(lowest->y, hi.y - 5) << "the waiting moves were not taken";

  // Held still now, the whole stroke becomes the rectangle.
  clock.advance(std::chrono::milliseconds(550));
  const Annotation snapped = mark();
  EXPECT_EQ(snapped.kind, Kind::rectangle);
  EXPECT_LE(snapped.start.distance(lo), 3);
  EXPECT_LE(snapped.end.distance(hi), 3);
  releaseOnFailure.dismiss();
  test::release();
  ASSERT_TRUE(input.cameBack(QEventLoop::AllEvents));
  ASSERT_EQ(model.document().annotations.size(), 1u);
  EXPECT_EQ(mark(), snapped);
  EXPECT_EQ(model.undoStack().past.size(), 1u);
}

using SmartPenEndToEnd = EditorEndToEnd;

TEST_F(SmartPenEndToEnd, ANewUserHoldsARoughRectangleThatTheSavedFileKeepsClean) {
  const auto onCanvas = [&](Point p) { return canvas.topLeft() + QPoint(qRound(p.x), qRound(p.y)); };
  // The rectangle is fitted to a stroke the pointer drew by hand, whose moves a loaded server
  // delivers coalesced one way or another: each side is looked for within a few pixels of
  // where the hand drew it, across the side, and no picture is compared.
  const auto redAcross = [](const QImage& picture, QPoint side, bool upright) {
    for (int d = -3; d <= 3; ++d)
      if (isRed(picture.pixel(side + (upright ? QPoint(d, 0) : QPoint(0, d))))) return true;
    return false;
  };
  const auto redOnScreenAcross = [&](Point side) {
    const QPoint at = onCanvas(side) - QPoint(3, 0);
    return redAcross(client.grab(QRect(at, QSize(7, 1))), QPoint(3, 0), true);
  };

  // The pen, then a rough rectangle drawn at a hand's pace and held still until it snaps.
  ASSERT_TRUE(test::waitUntil([&] { return editorActive(); })) << "the editor never had the focus";
  test::typeKey(XK_p);
  const Point lo{40, 30};
  const Point hi{220, 150};
  const Point leftSide{lo.x, (lo.y + hi.y) / 2};
  std::vector<QPoint> path;
  for (const Point at : roughRectangle(lo, hi)) path.push_back(onCanvas(at));
  // A loaded server can take two moves as far apart as the hold, which the program rightly
  // takes for the hand resting there: it snaps the stroke drawn so far. Such a stroke is
  // undone and drawn again.
  const auto drawnWithoutRest = [&] {
    test::press(onCanvas(lo));
    const std::chrono::milliseconds longest = test::moveThroughTimed(path, 15);
    if (longest < std::chrono::milliseconds(400)) return true;
    std::cerr << "The server paused " << longest.count() << " ms within the stroke: it is drawn again\n";
    test::release();
    test::typeKey(XK_z, {XK_Control_L});
    const auto anyRed = [](const QImage& picture) {
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
          if (isRed(picture.pixel(x, y))) return true;
      return false;
    };
    EXPECT_TRUE(test::waitUntil([&] { return !anyRed(client.grab(canvas)); })) << "the stroke was not undone";
    return false;
  };
  ASSERT_TRUE(test::waitUntil(drawnWithoutRest)) << "the server never took the stroke without a rest";
  ASSERT_TRUE(test::waitUntil([&] { return redOnScreenAcross(leftSide); })) << "the stroke never snapped";

  // On to the far corner, where the button comes up: nothing of that tail is drawn.
  const Point far{290, 190};
  std::vector<QPoint> tail;
  for (const Point at : handDrawn({lo + Point{4, 4}, far}, 10)) tail.push_back(onCanvas(at));
  test::moveThrough(tail, 15);
  test::release();
  const Point onTail{260, 171};

  const auto inFile = [](Point p) { return QPoint(int(p.x), int(p.y)); };
  const QImage picture =
      closeAndRead([&](const QImage& file) { return redAcross(file, inFile(leftSide), true); });
  ASSERT_EQ(picture.size(), QSize(300, 200));
  // Its four sides, straight; inside, outside and along the tail, the capture as it was.
  for (const auto& [side, upright] : {std::pair{Point{130, lo.y}, false}, std::pair{Point{130, hi.y}, false},
                                      std::pair{Point{hi.x, 90}, true}, std::pair{leftSide, true}})
    EXPECT_TRUE(redAcross(picture, inFile(side), upright)) << side.x << ", " << side.y;
  for (const Point clear : {Point{130, 90}, onTail, Point{280, 20}, Point{20, 180}})
    EXPECT_EQ(picture.pixel(int(clear.x), int(clear.y)) & 0xFFFFFF, colour) << clear.x << ", " << clear.y;
}

}  // namespace
}  // namespace tovi
