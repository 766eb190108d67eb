// One pin: zooming by keys, wheel and pinch, moving by keys, its menu, locking within its
// opacity, Actual Size after an edit, and what its Copy, Save and Edit hand on.
#include "Tovi/Pin/PinWindow.h"

#include "Support/FakeCaptureActions.h"
#include "Support/FakeNotifier.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/SaveSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace tovi {
namespace {

// Drives one shown pin through synthetic events and its menu, then checks its geometry, its state
// and the calls it made. SetUp makes a blue 400 x 300 capture and pins it at (100, 100); a test
// whose pin has closed calls SetUp again for a fresh one. The two fakes write to one shared log,
// so a test can compare what was called and in which order. Events are sent directly and handled
// before the send returns, so results are checked without running an event loop.
class PinWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage picture(400, 300, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    item_ = std::make_shared<CaptureItem>(CaptureKind::area, picture, 1.0, std::nullopt,
                                          QDateTime::currentDateTime());
    // A raw pointer, so it has to be set again whenever SetUp replaces item_.
    actions_.mine = item_.get();
    pin_ = new PinWindow(item_, item_->renderedPicture(), Rect(100, 100, 400, 300), actions_, notifier_);
    pin_->show();
  }
  void TearDown() override {
    // A pin that closed and was deleted has already emptied the QPointer, and deleting null does
    // nothing.
    delete pin_.data();
  }

  // A key typed on the pin; whether the pin took it.
  bool type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    // A new event counts as accepted. Without clearing that first, a key the pin left untouched
    // would look taken.
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    event.setAccepted(false);
    QCoreApplication::sendEvent(pin_, &event);
    return event.isAccepted();
  }
  void wheel(int delta) {
    // Far from the centre, so that a zoom about the pointer would miss the expected frame.
    const QPointF at(10, 10);
    QWheelEvent event(at, QPointF(pin_->mapToGlobal(at.toPoint())), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pin_, &event);
  }
  // Within a point of `expected`, as whole-point window geometry allows.
  static void expectNear(const QRect& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1);
    EXPECT_NEAR(actual.y(), expected.y(), 1);
    EXPECT_NEAR(actual.width(), expected.width(), 1);
    EXPECT_NEAR(actual.height(), expected.height(), 1);
  }
  // `size` about the pin's first centre (300, 250).
  static QRectF aboutCentre(double width, double height) {
    // For 460 x 345 this gives (70, 77.5); the half point is why expectNear allows a difference.
    return {300 - width / 2, 250 - height / 2, width, height};
  }

  std::shared_ptr<CaptureItem> item_;
  // Becomes null when the pin is deleted, which is how a test sees that closing destroyed it.
  QPointer<PinWindow> pin_;
  // Declared before the fakes because they take its address as they are built.
  QStringList calls_;
  test::FakeCaptureActions actions_{&calls_};
  test::FakeNotifier notifier_{&calls_};
};

TEST_F(PinWindowTest, ZoomsAboutItsCentre) {
  ASSERT_EQ(pin_->geometry(), QRect(100, 100, 400, 300));
  EXPECT_DOUBLE_EQ(pin_->aspect(), 4.0 / 3);
  struct Step {
    const char* name;
    std::function<void()> act;
    double width;
  };
  // The steps share one pin, so their order matters: each width starts from the one before.
  // Zooming out divides by the factor: 460 / 1.15 is 400 again, where 460 x 0.85 would be 391. A
  // wheel event counts as one step whatever its delta: 416 / 1.04 is 400, although -720 is six
  // notches of 120. A pinch of 0.5 multiplies by 1 + 0.5.
  const Step steps[] = {
      {"Ctrl+=", [&] { type(Qt::Key_Equal, Qt::ControlModifier); }, 400 * 1.15},
      {"Ctrl+minus", [&] { type(Qt::Key_Minus, Qt::ControlModifier); }, 400},
      {"Ctrl++ (Shift+=)", [&] { type(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier); }, 400 * 1.15},
      {"Ctrl+0", [&] { type(Qt::Key_0, Qt::ControlModifier); }, 400},
      {"wheel up", [&] { wheel(120); }, 400 * 1.04},
      {"wheel down, however far", [&] { wheel(-720); }, 400},
      {"zero delta", [&] { wheel(0); }, 400},
      {"pinch", [&] {
         QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                                   QPointF(10, 10), QPointF(10, 10), QPointF(10, 10), 0.5, QPointF());
         QCoreApplication::sendEvent(pin_, &pinch);
       }, 600},
  };
  for (const Step& step : steps) {
    step.act();
    SCOPED_TRACE(step.name);
    expectNear(pin_->geometry(), aboutCentre(step.width, step.width * 3 / 4));
  }
}

TEST_F(PinWindowTest, ShrinksNoNarrowerThanSixtyPoints) {
  // 400 / 1.15^14 is already below 60, so the remaining presses check that the pin stays at the
  // minimum.
  for (int i = 0; i < 40; ++i) type(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(pin_->width(), 60);
  EXPECT_EQ(pin_->height(), 45);  // 60 / (4 / 3)
  // No upper bound.
  for (int i = 0; i < 30; ++i) pin_->scale(PinWindow::zoomStep);
  // Thirty steps from 60 must multiply the width by more than 50; a factor of 1.15 gives about 66,
  // close to 4000 points.
  EXPECT_GT(pin_->width(), 3000);
}

TEST_F(PinWindowTest, ArrowsMoveByAPointOrTenWithShift) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    QPoint by;
  };
  const Case cases[] = {
      {Qt::Key_Right, Qt::NoModifier, {1, 0}},       {Qt::Key_Right, Qt::ShiftModifier, {10, 0}},
      {Qt::Key_Left, Qt::NoModifier, {-1, 0}},       {Qt::Key_Left, Qt::ShiftModifier, {-10, 0}},
      {Qt::Key_Up, Qt::NoModifier, {0, -1}},         {Qt::Key_Down, Qt::ShiftModifier, {0, 10}},
      {Qt::Key_Down, Qt::ControlModifier, {0, 1}},  // other modifiers do not matter
  };
  for (const Case& c : cases) {
    // Read anew for each case, so a case does not depend on where the earlier ones left the pin.
    const QPoint before = pin_->pos();
    EXPECT_TRUE(type(c.key, c.modifiers));
    EXPECT_EQ(pin_->pos() - before, c.by) << c.key << " " << c.modifiers.toInt();
  }
  EXPECT_EQ(pin_->size(), QSize(400, 300));
}

TEST_F(PinWindowTest, CommandKeysCompareTheCharactersExactly) {
  // With Ctrl held the event's text is a control character, here 0x03 rather than "c", so the text
  // alone cannot identify the key.
  EXPECT_TRUE(type(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03")));
  EXPECT_TRUE(type(Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13")));
  // Its characters are "S", not "s": not Save, passed on.
  EXPECT_FALSE(type(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x13")));
  // Without Ctrl a letter is nothing of the pin's.
  EXPECT_FALSE(type(Qt::Key_W, Qt::NoModifier, QStringLiteral("w")));
  // The two refused keys have left nothing in the log.
  EXPECT_EQ(calls_, (QStringList{"copy", "toast Copied to the clipboard | - | doc.on.clipboard.fill | 1.8",
                                 "save announced"}));
  EXPECT_TRUE(pin_->isVisible());
}

TEST_F(PinWindowTest, EscapeAndCtrlWClose) {
  EXPECT_TRUE(type(Qt::Key_Escape, Qt::ShiftModifier));
  EXPECT_FALSE(pin_->isVisible());
  // Closing hides the pin at once but defers its deletion. No event loop runs here, so the
  // deletion is carried out by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(pin_);

  SetUp();
  EXPECT_TRUE(type(Qt::Key_W, Qt::ControlModifier, QStringLiteral("\x17")));
  EXPECT_FALSE(pin_->isVisible());
}

TEST_F(PinWindowTest, TheMenu) {
  QStringList titles;
  // Other tests pick entries by their index in this list, and separators count: Opacity is 4 and
  // Lock is 5. A new entry shifts those after it.
  for (QAction* action : pin_->menu()->actions()) titles << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(titles, (QStringList{"Copy", "Save", "Edit", "-", "Opacity", "Lock (Clicks Pass Through)", "Actual Size",
                                 "-", "Close"}));
  QStringList opacities;
  // The percentage is also kept as the action's data, so it can be read without parsing the title.
  for (QAction* action : pin_->menu()->actions()[4]->menu()->actions())
    opacities << action->text() + " " + action->data().toString();
  EXPECT_EQ(opacities, (QStringList{"100 % 100", "75 % 75", "50 % 50", "25 % 25"}));
  for (QAction* action : pin_->menu()->actions()) EXPECT_TRUE(action->shortcut().isEmpty());
}

TEST_F(PinWindowTest, LockingFadesThePictureWithinTheWindowsOpacity) {
  pin_->menu()->actions()[4]->menu()->actions()[2]->trigger();  // 50 %
  pin_->menu()->actions()[5]->trigger();                        // Lock
  EXPECT_NEAR(pin_->windowOpacity(), 0.5, 1.0 / 255);  // kept in 8 bits
  EXPECT_TRUE(pin_->locked());
  // This fade is separate from the window's opacity and multiplies with it: 0.5 x 0.9 shows the
  // picture at 0.45.
  EXPECT_DOUBLE_EQ(pin_->pictureOpacity(), 0.9);
  // Asked of the native window, as that is what the window system sees. Changing a shown widget's
  // flags through QWidget hides it, hence the visibility check below.
  EXPECT_TRUE(pin_->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_EQ(calls_, (QStringList{"toast Pinned image locked | Unlock it from the tray menu: Pinned Images › Unlock "
                                 "All | lock.fill | 3"}));
  // Still shown where it was.
  EXPECT_TRUE(pin_->isVisible());
  EXPECT_EQ(pin_->geometry(), QRect(100, 100, 400, 300));
}

TEST_F(PinWindowTest, ActualSizeRendersTheEditedCaptureAgain) {
  // Moves the pin away from its actual size first, to 800 x 600, so that a call doing nothing
  // would fail.
  pin_->scale(2);
  item_->document.crop = Rect(0, 0, 200, 100);
  pin_->actualSize();
  expectNear(pin_->geometry(), aboutCentre(200, 100));
  // A rendering narrower than the minimum is widened, its height kept to the pin's aspect.
  item_->document.crop = Rect(0, 0, 20, 10);
  pin_->actualSize();
  // The crop is 2 : 1, but the height comes from the pin's own 4 : 3: 60 / (4 / 3) is 45, not 30.
  expectNear(pin_->geometry(), aboutCentre(60, 45));
}

TEST_F(PinWindowTest, AFailedSaveIsReportedAndThePinStays) {
  QTemporaryDir dir;
  // A plain file stands where the save folder's parent should be, so the folder cannot be created,
  // whatever the user's permissions.
  QFile blocker(dir.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SaveSettings settings;
  settings.saveFolder = dir.filePath("file/Screenshots");
  // A real export into that folder supplies the error, so the reported text is one the exporter
  // produces.
  actions_.saved = Exporter::save(item_, std::nullopt, std::nullopt, &notifier_, settings);
  pin_->menu()->actions()[1]->trigger();
  // Stops the test here if the count differs, because the next line indexes the second call.
  ASSERT_EQ(calls_.size(), 2);
  EXPECT_TRUE(calls_[1].startsWith(QString::fromUtf8("report Couldn't save to “Screenshots”"))) << calls_[1].toStdString();
  EXPECT_TRUE(pin_->isVisible());
  EXPECT_FALSE(QFile::exists(settings.saveFolder));
}

TEST_F(PinWindowTest, EditAndDoubleClickOpenTheEditorAndClose) {
  pin_->menu()->actions()[2]->trigger();
  EXPECT_FALSE(pin_->isVisible());
  // A second pin on the same log, which therefore ends with one "edit" from each way in.
  SetUp();
  QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(50, 50), pin_->mapToGlobal(QPointF(50, 50)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(pin_, &press);
  EXPECT_FALSE(pin_->isVisible());
  EXPECT_EQ(calls_, (QStringList{"edit", "edit"}));
}

TEST_F(PinWindowTest, DraggingThePictureMovesItWithoutAWindowManager) {
  // The global position is worked out from where the pin is at that moment, so the local points of
  // later events are relative to the moved pin.
  const auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(local), QPointF(pin_->mapToGlobal(local)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(pin_, &event);
  };
  send(QEvent::MouseButtonPress, {200, 150}, Qt::LeftButton);
  send(QEvent::MouseMove, {230, 170}, Qt::LeftButton);
  EXPECT_EQ(pin_->pos(), QPoint(130, 120));
  // Local (190, 140) on a pin at (130, 120) is (320, 260) on the screen, which is (20, 10) from
  // the press at (300, 250); the pin goes to (100, 100) plus that.
  send(QEvent::MouseMove, {190, 140}, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {190, 140}, Qt::NoButton);
  // With the button released the same kind of event must leave the pin where it is.
  send(QEvent::MouseMove, {300, 300}, Qt::NoButton);
  EXPECT_EQ(pin_->pos(), QPoint(120, 110));
  EXPECT_EQ(pin_->size(), QSize(400, 300));
}

TEST_F(PinWindowTest, AResizeByTheUserKeepsTheProportions) {
  // As a window manager's resize would: only the height grew.
  pin_->resize(400, 600);
  // The side that changed leads: 600 x 4 / 3 is 800. The correction is in place as soon as resize
  // returns.
  EXPECT_EQ(pin_->size(), QSize(800, 600));
  // From 800 x 600 the width is what changed, so the height follows: 200 x 3 / 4 is 150.
  pin_->resize(200, 600);
  EXPECT_EQ(pin_->size(), QSize(200, 150));
}

}  // namespace
}  // namespace tovi
