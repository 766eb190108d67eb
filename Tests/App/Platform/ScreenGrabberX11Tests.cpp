// Grabs on the shared Xvfb (1600 x 1000, openbox): exact pixels, clipping at the screen's
// edge, our own windows left out, and covered windows captured whole.
#include "Platform/Async.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/FloatingPanels.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/X11.h"
#include "Platform/X11Grabber.h"

#include "Support/LatePainter.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QFile>
#include <QPalette>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <utility>

namespace tovi {
namespace {

// Puts windows of flat colours or stripes on the screen, grabs through ScreenGrabber or
// X11Grabber, and compares pixels at positions worked out from the window geometry. Other
// programs' windows come from RawClient and LatePainter, our own from filled(). Windows appear
// asynchronously, so a test first waits until the screen shows what it set up, mostly by polling
// rootPixel(), and only then grabs. grab() takes the route that leaves our windows out, while
// rootPixel() reads the screen with them on it, which is how a test sees that they are there and
// that they came back.
constexpr QRgb orange = 0xffff8000;  // every channel different, so a swap shows
constexpr QRgb navy = 0xff123456;
constexpr QRgb green = 0xff00ff00;
constexpr QRgb blue = 0xff0000ff;

using test::lacks;
using test::uniform;

// The expected values in this file use points and root pixels interchangeably, which holds only
// while this display starts at the root's origin and has scale 1.
Display screen() { return DisplayGeometry::displays().front(); }

// Grabs an area with the default options. A failure is recorded here and a null image returned, so
// the caller's own size and pixel checks fail too instead of reading a missing value.
QImage grab(const Rect& points) {
  ScreenGrabber grabber(X11Grabber::application());
  const auto result = QCoro::waitFor(grabber.capture(screen(), points, {}));
  EXPECT_TRUE(result.hasValue()) << result.error().errorDescription().toStdString();
  return result.hasValue() ? result.value() : QImage();
}

// What the screen shows, our windows included.
QRgb rootPixel(Point p) {
  const auto result = X11Grabber::application().grab({p.x, p.y, 1, 1});
  // A failed grab gives 0, whose alpha is 0. It can equal none of the opaque colours above, so a
  // wait on a colour simply tries again.
  return result.hasValue() ? result->pixel(0, 0) : 0;
}

// A top-level window of ours filled with one colour.
std::unique_ptr<QWidget> filled(QColor colour) {
  auto widget = std::make_unique<QWidget>();
  QPalette palette;
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
  return widget;
}

// Two windows side by side with no gap, so one grab checks both the colours and the exact column
// where one ends and the other begins.
TEST(ScreenGrabberOnX11, GrabsExactPixels) {
  ScreenGrabber grabber(X11Grabber::application());
  test::RawClient client;
  const xcb_window_t left = client.show({100, 100, 200, 150}, 0xff8000, "Left", true);
  const xcb_window_t right = client.show({300, 100, 120, 150}, 0x123456, "Right", true);
  ASSERT_TRUE(test::waitUntil([] {
    // The last pixel of the left window (100 + 200 - 1, 100 + 150 - 1) and the first of the right
    // one.
    return rootPixel({299, 249}) == orange && rootPixel({300, 100}) == navy;
  }));

  // Begins 10 pixels above and left of the windows and ends 10 past them: 10 + 200 + 120 + 10 =
  // 340 wide. The left window is therefore at 10, the right one at 300 - 90 = 210.
  const QImage image = grab({90, 90, 340, 170});
  ASSERT_EQ(image.size(), QSize(340, 170));
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  EXPECT_TRUE(uniform(image, {10, 10, 200, 150}, orange));
  EXPECT_TRUE(uniform(image, {210, 10, 120, 150}, navy));
  // One pixel beyond each side: left, above, below (10 + 150 = 160) and right (210 + 120 = 330). A
  // grab shifted by a single pixel would show a window's colour at one of them.
  for (const QPoint outside : {QPoint(9, 10), QPoint(10, 9), QPoint(10, 160), QPoint(330, 10)})
    EXPECT_FALSE(image.pixel(outside) == orange || image.pixel(outside) == navy)
        << outside.x() << "," << outside.y();
  // Opaque however it is converted: the server's fourth byte is 0.
  EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(20, 20), orange);
  EXPECT_EQ(image.convertToFormat(QImage::Format_RGBA8888).pixelColor(20, 20).alpha(), 255);

  // Shared memory and plain GetImage give the same pixels.
  X11Grabber& x11 = X11Grabber::application();
  const auto shared = x11.grab({90, 90, 340, 170}, X11Grabber::Method::sharedMemory);
  const auto plain = x11.grab({90, 90, 340, 170}, X11Grabber::Method::getImage);
  ASSERT_TRUE(shared.hasValue() && plain.hasValue());
  EXPECT_EQ(shared.value(), image);
  EXPECT_EQ(plain.value(), image);

  // The whole display at its full size.
  const auto whole = QCoro::waitFor(grabber.capture(screen(), std::nullopt, {}));
  ASSERT_TRUE(whole.hasValue());
  EXPECT_EQ(whole->size(), QSize(1600, 1000));
  EXPECT_EQ(whole->pixel(299, 249), orange);
  // Through shared memory a screen comes in strips of a few megabytes, the last one short.
  const auto stripped = x11.grab({0, 0, 1600, 1000}, X11Grabber::Method::sharedMemory);
  // Compared with the strips pixel by pixel, so a strip put in the wrong row or a short last one
  // misread would show. Nothing on the screen may change between the two grabs.
  const auto inOne = x11.grab({0, 0, 1600, 1000}, X11Grabber::Method::getImage);
  ASSERT_TRUE(stripped.hasValue() && inOne.hasValue());
  EXPECT_EQ(stripped.value(), inOne.value());
  client.destroy(left);
  client.destroy(right);
}

// The System V shared-memory mappings of this process: [start, end) of each.
std::set<std::pair<quintptr, quintptr>> sharedMemory() {
  // Kept as address pairs, so that comparing two sets shows a segment that was added, dropped or
  // mapped elsewhere.
  std::set<std::pair<quintptr, quintptr>> mappings;
  QFile maps(QStringLiteral("/proc/self/maps"));
  // An empty set also stands for a file that can't be read. The caller asserts that the set isn't
  // empty, so this can't pass for success.
  if (!maps.open(QIODevice::ReadOnly)) return mappings;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    if (!line.contains("SYSV")) continue;
    // A line begins with the range as "start-end" in hexadecimal, followed by a space. Whatever
    // follows the first space is dropped before the split, since it may contain dashes of its own.
    const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
    if (range.size() == 2)
      mappings.emplace(range[0].toULongLong(nullptr, 16), range[1].toULongLong(nullptr, 16));
  }
  return mappings;
}

// A recording's grabs: the pixels as an ordinary grab shows them, each grab in the memory
// the last one used (mapped once, never copied out), and a larger area in memory large
// enough for it.
TEST(ScreenGrabberOnX11, InPlaceGrabsShowThePixelsInTheSameMemoryFromGrabToGrab) {
  test::RawClient client;
  const xcb_window_t left = client.show({100, 100, 200, 150}, 0xff8000, "Left", true);
  const xcb_window_t right = client.show({300, 100, 120, 150}, 0x123456, "Right", true);
  ASSERT_TRUE(test::waitUntil([] {
    return rootPixel({299, 249}) == orange && rootPixel({300, 100}) == navy;
  }));
  // Its own connection, as a recording's capture thread has.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(c));
  {
    // The block destroys the images and then the grabber before the connection they were made on
    // is closed below.
    X11Grabber grabber(c);
    const auto first = grabber.grabInPlace({90, 90, 340, 170});
    ASSERT_TRUE(first.hasValue());
    ASSERT_EQ(first->size(), QSize(340, 170));
    EXPECT_TRUE(uniform(first.value(), {10, 10, 200, 150}, orange));
    EXPECT_TRUE(uniform(first.value(), {210, 10, 120, 150}, navy));
    // constBits() leaves the image undetached. bits() could copy the pixels first, and the address
    // would then say nothing about the grabber's memory.
    const uchar* memory = first->constBits();

    client.destroy(left);
    // The window is destroyed over the client's connection and the grab goes over another, so the
    // screen has to show the change before the next grab.
    ASSERT_TRUE(test::waitUntil([] { return rootPixel({150, 150}) != orange; }));
    const auto second = grabber.grabInPlace({90, 90, 340, 170});
    ASSERT_TRUE(second.hasValue());
    // With the same memory behind both images, `first` no longer holds the earlier pixels: an
    // in-place image is good only until the next grab.
    EXPECT_EQ(second->constBits(), memory);
    // Only the absence of orange is checked, because what lies behind the destroyed window isn't
    // set by this test.
    EXPECT_TRUE(lacks(second->copy(10, 10, 200, 150), orange));
    EXPECT_TRUE(uniform(second.value(), {210, 10, 120, 150}, navy));

    // At 4 bytes a pixel this needs 960000 bytes where the earlier grabs needed 231200, so the old
    // memory can't hold it. The area starts at the root's origin, so the right window keeps its
    // root position, 300, 100.
    const auto larger = grabber.grabInPlace({0, 0, 600, 400});
    ASSERT_TRUE(larger.hasValue());
    EXPECT_TRUE(uniform(larger.value(), {300, 100, 120, 150}, navy));
  }
  xcb_disconnect(c);
  client.destroy(right);
}

TEST(ScreenGrabberOnX11, KeepsGrabMemoryForTheNextGrabHoweverLongThePause) {
  Async::ManualClock clock;
  X11Grabber& x11 = X11Grabber::application();
  // Grabs a small square and checks that the picture's pixels lie outside every shared-memory
  // mapping of the process, the opposite of what grabInPlace() promises. The picture is returned,
  // so the caller decides how long it lives.
  const auto grab = [&] {
    const auto image = x11.grab({0, 0, 64, 64}, X11Grabber::Method::sharedMemory);
    EXPECT_TRUE(image.hasValue());
    if (!image.hasValue()) return QImage();
    const auto at = reinterpret_cast<quintptr>(image->constBits());
    for (const auto& [begin, end] : sharedMemory())
      EXPECT_FALSE(begin <= at && at < end) << "a picture holds none of it: it may be kept for long";
    return image.value();
  };
  // The address is kept as a number for comparison only; the memory behind it no longer belongs to
  // a picture here.
  const quintptr first = reinterpret_cast<quintptr>(grab().constBits());  // the picture goes at once
  const auto kept = sharedMemory();
  ASSERT_FALSE(kept.empty()) << "the server's shared memory is kept for the next grab";

  // If either memory were given up after a time without grabs, an hour would bring that out in the
  // two comparisons below.
  clock.advance(std::chrono::hours(1));
  const QImage next = grab();
  EXPECT_EQ(reinterpret_cast<quintptr>(next.constBits()), first)
      << "the next picture is written into the memory the last one left";
  EXPECT_EQ(sharedMemory(), kept) << "and the server into the same shared memory, no other";
}

// Areas that reach over an edge come back smaller, with the part on the screen intact; areas with
// nothing on the screen are an error, not an empty picture.
TEST(ScreenGrabberOnX11, ClipsAreasToTheScreen) {
  ScreenGrabber grabber(X11Grabber::application());
  test::RawClient client;
  client.show({1500, 900, 200, 200}, 0x00ff00, "Corner", true);  // half of it off the screen
  ASSERT_TRUE(test::waitUntil([] { return rootPixel({1599, 999}) == green; }));

  // Reaches to 1750 and 1150 on a 1600 x 1000 screen, which leaves 150 x 150. The window begins at
  // 1500 - 1450 = 50 and 900 - 850 = 50.
  const QImage corner = grab({1450, 850, 300, 300});
  ASSERT_EQ(corner.size(), QSize(150, 150));
  EXPECT_TRUE(uniform(corner, {50, 50, 100, 100}, green));
  EXPECT_NE(corner.pixel(49, 49), green);

  // Cut at the left and top: -50 + 100 = 50 columns and -40 + 100 = 60 rows are left.
  EXPECT_EQ(grab({-50, -40, 100, 100}).size(), QSize(50, 60));

  // Right of the last column, wholly above and left of the origin, and an empty area. The empty
  // one counts as at least one pixel, and row 1000 is just past the last row, 999.
  for (const Rect outside : {Rect(1600, 0, 10, 10), Rect(-20, -20, 10, 10), Rect(100, 1000, 0, 0)}) {
    const auto result = QCoro::waitFor(grabber.capture(screen(), outside, {}));
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().errorDescription(), "The area is outside the screen.");
  }
}

TEST(ScreenGrabberOnX11, DrawsThePointerOnlyWhenAsked) {
  ScreenGrabber grabber(X11Grabber::application());
  test::RawClient client;
  const xcb_window_t plain = client.show({1000, 600, 200, 200}, 0xff8000, "Plain", true);
  // With no source window and the root as destination, the position is absolute: the middle of the
  // orange window, so that anything drawn there stands out against one colour.
  xcb_warp_pointer(client.connection(), XCB_NONE, client.root(), 0, 0, 0, 0, 1100, 700);
  xcb_flush(client.connection());
  ASSERT_TRUE(test::waitUntil([] { return rootPixel({1010, 610}) == orange; }));

  // Puts the pointer at 1100 - 1050 = 50, 700 - 650 = 50 in the picture.
  const Rect area(1050, 650, 100, 100);
  EXPECT_TRUE(uniform(grab(area), {0, 0, 100, 100}, orange));
  // The last of the three flags asks for the pointer; grab() above leaves them at their defaults.
  const auto withPointer = QCoro::waitFor(grabber.capture(screen(), area, {false, false, true}));
  ASSERT_TRUE(withPointer.hasValue());
  EXPECT_EQ(withPointer->size(), QSize(100, 100));
  // Columns and rows 35 to 64 surround the pointer at 50, 50.
  EXPECT_FALSE(uniform(withPointer.value(), {35, 35, 30, 30}, orange));  // drawn around the pointer
  EXPECT_TRUE(uniform(withPointer.value(), {0, 0, 100, 20}, orange));    // and nowhere else
  client.destroy(plain);
}

// Where a window of ours shows its contents, in root pixels.
QRect contents(const QWidget& window) { return {window.mapToGlobal(QPoint(0, 0)), window.size()}; }

// Counts the times the X server reports a window of ours unmapped.
class Unmaps : public QAbstractNativeEventFilter {
 public:
  // winId() creates the native window if there is none yet, so the id is fixed before the first
  // event arrives. The application doesn't own its filters, so the destructor has to take this one
  // out again.
  explicit Unmaps(const QWidget& window) : window_(xcb_window_t(window.winId())) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~Unmaps() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  int count() const { return count_; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The type is tested first because `message` is an xcb event only for that type. The mask
    // removes the top bit, which marks events sent by another client, so that those are counted
    // too.
    if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_UNMAP_NOTIFY &&
        reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window_)
      ++count_;
    // Counting only: Qt still has to handle the event itself.
    return false;
  }

 private:
  xcb_window_t window_;
  int count_ = 0;
};

// One of our windows is a floating panel, the other an ordinary one with a frame. Both lie over an
// orange window, so wherever they were left out the picture must be orange.
TEST(ScreenGrabberOnX11, LeavesOurWindowsOutAndPutsThemBack) {
  ScreenGrabber grabber(X11Grabber::application());
  test::RawClient client;
  // Below every window, the window manager's frames too.
  const xcb_window_t below = client.show({500, 250, 500, 400}, 0xff8000, "Below", true);
  // Without a sibling named, this stack mode means the bottom of the whole stack.
  const std::uint32_t bottom = XCB_STACK_MODE_BELOW;
  xcb_configure_window(client.connection(), below, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
  const Rect theirs(520, 560, 100, 60);  // another program's window: it stays in the picture
  client.show(theirs, 0x00ff00, "Theirs", true);
  const auto toast = filled(QColor(blue));
  FloatingPanels::setUp(toast.get());
  toast->setGeometry(650, 300, 150, 80);
  toast->show();
  const auto editor = filled(QColor(navy));  // an ordinary window, decorated by the window manager
  editor->setGeometry(700, 440, 200, 120);
  editor->show();
  ASSERT_TRUE(test::waitUntil([&] {
    // Asked again at each try, since the window manager may still be placing the window.
    const QPoint middle = contents(*editor).center();
    return rootPixel({700, 320}) == blue && rootPixel({double(middle.x()), double(middle.y())}) == navy;
  }));
  // Recorded only now that both windows are shown and placed; compared again once they have been
  // put back.
  const QRect toastArea = contents(*toast);
  const QRect editorArea = contents(*editor);
  const QRect editorFrame = editor->frameGeometry();

  const auto display = QCoro::waitFor(grabber.capture(screen(), std::nullopt, {}));
  ASSERT_TRUE(display.hasValue());
  const QImage& whole = display.value();
  // Covers both of our windows, so the partial grab has to leave out the same two as the grab of
  // the whole display.
  const QImage area = grab({600, 280, 340, 320});
  // The origin turns root positions into picture positions: the toast at 650, 300 is at 50, 20 in
  // the partial grab.
  for (const auto& [image, origin] : {std::pair{whole, QPoint(0, 0)}, std::pair{area, QPoint(600, 280)}}) {
    EXPECT_TRUE(lacks(image, blue));
    EXPECT_TRUE(lacks(image, navy));
    EXPECT_TRUE(uniform(image, toastArea.translated(-origin), orange));
    EXPECT_TRUE(uniform(image, editorFrame.translated(-origin), orange));  // its title bar too
  }
  EXPECT_TRUE(uniform(whole, theirs.toQRectF().toRect(), green));

  // Back where they were.
  EXPECT_TRUE(toast->isVisible());
  EXPECT_TRUE(editor->isVisible());
  // Our windows are visible to Qt before they are drawn again, so the screen itself is waited for.
  EXPECT_TRUE(test::waitUntil([&] {
    const QPoint middle = contents(*editor).center();
    return rootPixel({700, 320}) == blue && rootPixel({double(middle.x()), double(middle.y())}) == navy;
  }));
  // A window that is shown again could be placed afresh by the window manager, so position and
  // size have to match exactly, the frame included.
  EXPECT_EQ(contents(*toast), toastArea);
  EXPECT_EQ(contents(*editor), editorArea);
  EXPECT_EQ(editor->frameGeometry(), editorFrame);
}

// Another program under our window draws what the window uncovered only some time after
// the server asked it to, showing a flat background meanwhile: every grab that takes our
// window off waits for that drawing.
TEST(ScreenGrabberOnX11, ShowsWhatOurWindowsCoveredOnceItsProgramHasDrawnItAgain) {
  ScreenGrabber grabber(X11Grabber::application());
  const Rect under(500, 250, 400, 300);
  test::LatePainter painter(under, test::LatePainter::stripes({400, 300}), 0x808080,
                            std::chrono::milliseconds(250));
  ASSERT_TRUE(test::waitUntil([&] { return painter.drawings() == 1; }));
  const QRect area = under.toQRectF().toRect();
  QImage reference;
  ASSERT_TRUE(test::waitUntil([&] {
    // Taken from the screen before our window covers it, and retried until it shows the stripes.
    // Every grab below has to match this picture.
    reference = test::RawClient().grab(area);
    return bool(test::samePixels(reference, test::LatePainter::stripes({400, 300})));
  }));
  const auto toast = filled(QColor(blue));
  FloatingPanels::setUp(toast.get());
  toast->setGeometry(600, 320, 200, 120);
  toast->show();
  ASSERT_TRUE(test::waitUntil([] { return rootPixel({700, 380}) == blue; }));
  const auto content = QCoro::waitFor(grabber.content());
  ASSERT_TRUE(content.hasValue());
  // The filter is made from the list of windows, so our window has to be on the screen before
  // content() is asked.
  const ContentFilter filter = ScreenGrabber::filterExcludingOwnApp(screen(), content.value(), false);

  // The three routes to a picture without our windows: the whole display, a part of it, and a part
  // through a filter. Each has to wait for the painter.
  const auto display = [&] { return QCoro::waitFor(grabber.capture(screen(), std::nullopt, {})); };
  const auto part = [&] { return QCoro::waitFor(grabber.capture(screen(), under, {})); };
  const auto through = [&] { return QCoro::waitFor(grabber.capture(filter, under)); };
  // std::function gives the three lambdas one type, which the list needs. The origin is where each
  // picture begins in root pixels.
  for (const auto& [grab, origin] :
       {std::pair<std::function<Result<QImage, CaptureError>()>, QPoint>{display, {0, 0}},
        {part, area.topLeft()},
        {through, area.topLeft()}}) {
    // Counted afresh each round, because every grab uncovers the painter once more.
    const int drawn = painter.drawings();
    const Result<QImage, CaptureError> image = grab();
    ASSERT_TRUE(image.hasValue());
    EXPECT_TRUE(test::samePixels(image->copy(area.translated(-origin)), reference));
    // Exactly one more drawing: the grab waited for it, and neither took our window off twice nor
    // made the painter draw again by putting it back.
    EXPECT_EQ(painter.drawings(), drawn + 1);
    // The next round depends on this too: with our window still off the screen, its grab would
    // uncover nothing and no drawing would follow.
    EXPECT_TRUE(test::waitUntil([] { return rootPixel({700, 380}) == blue; })) << "our window is back";
  }
}

// Taking a window off makes it flicker, so one outside the grabbed area has to stay mapped. The
// server's unmap events tell, since the picture alone can't.
TEST(ScreenGrabberOnX11, TakesOnlyOurWindowsOverTheGrabbedPartOff) {
  const auto toast = filled(QColor(blue));
  FloatingPanels::setUp(toast.get());
  toast->setGeometry(100, 700, 100, 50);
  toast->show();
  ASSERT_TRUE(test::waitUntil([] { return rootPixel({150, 720}) == blue; }));
  // Created once the toast is on the screen, so the count starts at 0 with the grabs below.
  const Unmaps unmaps(*toast);

  EXPECT_EQ(grab({400, 100, 200, 200}).size(), QSize(200, 200));
  // The toast covers columns 100 to 199; this area starts at 200, so they touch without sharing a
  // pixel.
  EXPECT_EQ(grab({200, 700, 10, 50}).size(), QSize(10, 50));  // right beside it
  EXPECT_EQ(unmaps.count(), 0);
  // Overlaps the toast's last 10 columns and rows. Pixel 5, 5 is root 195, 745, inside the toast,
  // and must not show it.
  EXPECT_NE(grab({190, 740, 20, 20}).pixel(5, 5), blue);
  EXPECT_EQ(unmaps.count(), 1);
}

// Two panels of ours over an orange window are grabbed through three filters: one leaving both
// out, one letting the second back in, and one leaving nothing out.
TEST(ScreenGrabberOnX11, LeavesOutWhatAFilterLeavesOut) {
  ScreenGrabber grabber(X11Grabber::application());
  test::RawClient client;
  client.show({200, 100, 400, 200}, 0xff8000, "Below", true);
  const auto first = filled(QColor(blue));
  const auto second = filled(QColor(navy));
  for (const auto& [panel, x] : {std::pair{first.get(), 220}, std::pair{second.get(), 420}}) {
    FloatingPanels::setUp(panel);
    panel->setGeometry(x, 120, 100, 100);
    panel->show();
  }
  ASSERT_TRUE(test::waitUntil([] { return rootPixel({250, 150}) == blue && rootPixel({450, 150}) == navy; }));
  const auto content = QCoro::waitFor(grabber.content());
  ASSERT_TRUE(content.hasValue());
  const auto listed = std::find_if(content->windows.begin(), content->windows.end(),
                                   [&](const ShareableWindow& w) { return w.windowID == second->winId(); });
  // Has to hold before `listed` is dereferenced for the filter below.
  ASSERT_NE(listed, content->windows.end());

  // The picture starts at root 200, 100, so the panels at 220, 120 and 420, 120 are at 20, 20 and
  // 220, 20 in it.
  const auto through = [&](const ContentFilter& filter) {
    const auto image = QCoro::waitFor(grabber.capture(filter, {200, 100, 400, 200}));
    EXPECT_TRUE(image.hasValue());
    return image.hasValue() ? image.value() : QImage();
  };
  ContentFilter filter = ScreenGrabber::filterExcludingOwnApp(screen(), content.value(), false);
  EXPECT_TRUE(uniform(through(filter), {0, 0, 400, 200}, orange));
  // An exception to the exclusion of our application: only this window returns, and the first
  // panel stays out.
  filter.exceptingWindows = {*listed};
  const QImage letIn = through(filter);
  EXPECT_TRUE(uniform(letIn, {20, 20, 100, 100}, orange));
  EXPECT_TRUE(uniform(letIn, {220, 20, 100, 100}, navy));
  // With both lists empty nothing is excluded, so our own windows are in the picture like any
  // other.
  const QImage none = through({screen(), {}, {}});
  EXPECT_TRUE(uniform(none, {20, 20, 100, 100}, blue));
  EXPECT_TRUE(uniform(none, {220, 20, 100, 100}, navy));
}

// The window is captured itself, not cut out of the screen, so a cover over its middle must not
// appear in the picture.
TEST(ScreenGrabberOnX11, CapturesACoveredWindowWhole) {
  ScreenGrabber grabber(X11Grabber::application());
  const auto window = filled(QColor(orange));
  window->resize(300, 200);
  window->show();
  const auto id = std::uint32_t(window->winId());
  // Being drawn isn't enough: the window manager has to list it as a client too, since the test
  // looks it up among the shareable windows afterwards.
  ASSERT_TRUE(test::waitUntil([&] {
    const auto clients = test::managedClientWindows();
    return std::find(clients.begin(), clients.end(), id) != clients.end() &&
           rootPixel(Point::fromQPointF(QPointF(window->mapToGlobal(QPoint(150, 100))))) == orange;
  }));
  // Read after the wait, because the window manager chooses where the window goes.
  const QPoint centre = window->mapToGlobal(QPoint(150, 100));

  test::RawClient client;
  // 120 x 80 around the centre of the 300 x 200 window, so orange remains visible on all sides.
  const xcb_window_t cover =
      client.show({double(centre.x() - 60), double(centre.y() - 40), 120, 80}, 0x00ff00, "Cover", true);
  ASSERT_TRUE(test::waitUntil([&] { return rootPixel({double(centre.x()), double(centre.y())}) == green; }));

  const auto content = QCoro::waitFor(grabber.content());
  ASSERT_TRUE(content.hasValue());
  const auto listed = std::find_if(content->windows.begin(), content->windows.end(),
                                   [&](const ShareableWindow& w) { return w.windowID == id; });
  ASSERT_NE(listed, content->windows.end());

  const auto captured = QCoro::waitFor(grabber.capture(*listed, false));
  ASSERT_TRUE(captured.hasValue()) << captured.error().errorDescription().toStdString();
  EXPECT_EQ(captured->scale, 1);
  const QImage& image = captured->image;
  ASSERT_EQ(image.size(), listed->pixelFrame.size.toQSizeF().toSize());
  // The client area, the covered middle included, is the window's own colour.
  const QPoint clientArea = QPoint(centre.x() - 150, centre.y() - 100) -
                            Point{listed->pixelFrame.minX(), listed->pixelFrame.minY()}.toQPointF().toPoint();
  EXPECT_TRUE(uniform(image, QRect(clientArea, QSize(300, 200)), orange));

  // The screen is as it was: the cover still shows on it.
  EXPECT_EQ(rootPixel({double(centre.x()), double(centre.y())}), green);
  client.destroy(cover);
}

// Off the screen a covered window is drawn whole, and its program is asked for what was
// covered only then: the capture waits until it has drawn that, however late.
TEST(ScreenGrabberOnX11, CapturesACoveredWindowOnceItsProgramHasDrawnTheCoveredPart) {
  ScreenGrabber grabber(X11Grabber::application());
  const Rect under(500, 250, 400, 300);
  const QImage stripes = test::LatePainter::stripes({400, 300});
  // Later than any short pause would cover.
  test::LatePainter painter(under, stripes, 0x808080, std::chrono::milliseconds(600));
  // Both conditions are needed: the first drawing has to be over and visible before the cover goes
  // up, so that a later drawing can only come from a new request.
  ASSERT_TRUE(test::waitUntil([&] {
    return painter.drawings() == 1 &&
           test::samePixels(test::RawClient().grab(under.toQRectF().toRect()), stripes);
  }));
  test::RawClient client;
  // Covers the middle of the painter's window; 700, 380 is its centre.
  const xcb_window_t cover = client.show({600, 320, 200, 120}, 0x00ff00, "Cover", true);
  ASSERT_TRUE(test::waitUntil([] { return rootPixel({700, 380}) == green; }));

  const auto content = QCoro::waitFor(grabber.content());
  ASSERT_TRUE(content.hasValue());
  const auto listed = std::find_if(content->windows.begin(), content->windows.end(),
                                   [&](const ShareableWindow& w) { return w.windowID == painter.window(); });
  ASSERT_NE(listed, content->windows.end());
  const auto captured = QCoro::waitFor(grabber.capture(*listed, true));
  ASSERT_TRUE(captured.hasValue()) << captured.error().errorDescription().toStdString();
  EXPECT_TRUE(test::samePixels(captured->image, stripes));
  // A lower bound only: the covered part has to have been drawn again, but the number of requests
  // the server makes isn't fixed here.
  EXPECT_GE(painter.drawings(), 2);
  // The screen is as it was.
  EXPECT_EQ(rootPixel({700, 380}), green);
  client.destroy(cover);
}

// A client-side-decorated window draws its own shadow inside its window and says how wide
// it is in _GTK_FRAME_EXTENTS (left, right, top, bottom).
TEST(ScreenGrabberOnX11, LeavesClientDrawnShadowsOutOnRequest) {
  ScreenGrabber grabber(X11Grabber::application());
  test::RawClient client;
  const xcb_window_t window = client.show({400, 500, 240, 160}, 0x123456, "Shadowed", true);
  const std::uint32_t shadow[] = {10, 12, 6, 14};
  // The atom belongs to the server, not to the connection, so the grabber on its own connection
  // finds the same property.
  const xcb_atom_t extents = X11::atoms(client.connection(), {"_GTK_FRAME_EXTENTS"}).front();
  xcb_change_property(client.connection(), XCB_PROP_MODE_REPLACE, window, extents, XCB_ATOM_CARDINAL, 32, 4,
                      shadow);
  xcb_flush(client.connection());
  ASSERT_TRUE(test::waitUntil([] { return rootPixel({401, 501}) == navy; }));

  std::optional<ShareableWindow> listed;
  // The property arrives some time after the window, so the list is asked for again until the two
  // frames differ; until then the whole window counts as its frame.
  ASSERT_TRUE(test::waitUntil([&] {
    const auto content = QCoro::waitFor(grabber.content());
    for (const ShareableWindow& w : content->windows)
      if (w.windowID == window && w.pixelFrame != w.topLevelPixelFrame) listed = w;
    return listed.has_value();
  }));
  // The margins taken off: x 400 + 10, y 500 + 6, width 240 - 10 - 12 = 218, height 160 - 6 - 14 =
  // 140.
  EXPECT_EQ(listed->pixelFrame, Rect(410, 506, 218, 140));
  EXPECT_EQ(listed->topLevelPixelFrame, Rect(400, 500, 240, 160));

  // The flag says whether the shadow stays: false cuts the picture to pixelFrame, true keeps all
  // of topLevelPixelFrame.
  const auto without = QCoro::waitFor(grabber.capture(*listed, false));
  const auto with = QCoro::waitFor(grabber.capture(*listed, true));
  ASSERT_TRUE(without.hasValue() && with.hasValue());
  EXPECT_EQ(without->image.size(), QSize(218, 140));
  EXPECT_EQ(with->image.size(), QSize(240, 160));
  EXPECT_TRUE(uniform(without->image, {0, 0, 218, 140}, navy));
  client.destroy(window);
}

}  // namespace
}  // namespace tovi
