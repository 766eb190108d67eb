// Global hot keys on a real X server of the test's own, pressed through XTest.
#include "Platform/X11Hotkeys.h"
#include "Tovi/Common/HotkeyCenter.h"

#include "Support/PrivateXServer.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tovi {
namespace {

constexpr KeyCombo altShiftCtrl4 = KeyCombo::area;  // Ctrl+Alt+Shift+4
constexpr KeyCombo altShiftCtrlL = KeyCombo::repeatArea;
constexpr std::uint16_t comboState = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1;
constexpr std::uint16_t numLockState = XCB_MOD_MASK_2;

// Another client of the server: types through XTest and grabs keys of its own.
class Client {
 public:
  explicit Client(const QString& display)
      : c_(xcb_connect(display.toLocal8Bit().constData(), nullptr)), symbols_(xcb_key_symbols_alloc(c_)) {}
  ~Client() {
    xcb_key_symbols_free(symbols_);
    xcb_disconnect(c_);
  }
  bool ok() const { return !xcb_connection_has_error(c_); }

  xcb_keycode_t key(xcb_keysym_t keysym) {
    xcb_keycode_t* keys = xcb_key_symbols_get_keycode(symbols_, keysym);
    const xcb_keycode_t key = keys ? keys[0] : 0;
    std::free(keys);
    return key;
  }
  void fake(std::uint8_t type, xcb_keycode_t key) {
    xcb_test_fake_input(c_, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
  }
  void press(xcb_keysym_t keysym) { fake(XCB_KEY_PRESS, key(keysym)); }
  void release(xcb_keysym_t keysym) { fake(XCB_KEY_RELEASE, key(keysym)); }
  // Ctrl + Alt + Shift held around `inside`.
  template <class F>
  void withModifiers(F inside) {
    for (const xcb_keysym_t m : {XK_Control_L, XK_Alt_L, XK_Shift_L}) press(m);
    inside();
    for (const xcb_keysym_t m : {XK_Shift_L, XK_Alt_L, XK_Control_L}) release(m);
  }
  // Ctrl + Alt + Shift + the key, pressed once and let go.
  void type(xcb_keysym_t keysym) {
    withModifiers([&] {
      press(keysym);
      release(keysym);
    });
  }
  void toggleNumLock() {
    press(XK_Num_Lock);
    release(XK_Num_Lock);
  }
  // Whether this client gets the grab (the server refuses it while another client has it).
  bool grab(xcb_keysym_t keysym, std::uint16_t state) {
    xcb_generic_error_t* error = xcb_request_check(
        c_,
        xcb_grab_key_checked(c_, 1, root(), state, key(keysym), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(error);
    return !error;
  }
  void ungrab(xcb_keysym_t keysym, std::uint16_t state) {
    xcb_ungrab_key(c_, key(keysym), root(), state);
    sync();
  }
  // Whether nobody else holds the combination with any lock state.
  bool canGrabEveryVariant(xcb_keysym_t keysym) {
    bool all = true;
    for (const int lock : {0, int(XCB_MOD_MASK_LOCK), int(numLockState), XCB_MOD_MASK_LOCK | numLockState}) {
      const auto state = std::uint16_t(comboState | lock);
      const bool got = grab(keysym, state);
      if (got) ungrab(keysym, state);
      all = all && got;
    }
    return all;
  }
  xcb_connection_t* connection() const { return c_; }
  xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

 private:
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  xcb_connection_t* c_;
  xcb_key_symbols_t* symbols_;
};

// Lets the GUI thread read the hot-key connection for a while.
void settle(int ms = 150) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class X11HotkeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    auto backend = X11Hotkeys::connect(server.display().toLocal8Bit().constData());
    ASSERT_NE(backend, nullptr);
    center = std::make_unique<HotkeyCenter>(std::move(backend));
    center->install();
    ASSERT_TRUE(typist.ok());
  }

  // An action that counts its runs in `counts[id]`.
  HotkeyCenter::Action counter(std::uint32_t id) {
    return [this, id] { ++counts[id]; };
  }
  bool waitForCount(std::uint32_t id, int count) {
    return test::waitUntil([&] { return counts[id] >= count; });
  }

  test::PrivateXServer server{QStringLiteral("640x480x24")};
  std::unique_ptr<HotkeyCenter> center;
  Client typist{server.display()};
  std::map<std::uint32_t, int> counts;
};

TEST_F(X11HotkeysTest, FiresOncePerPressAlsoWithNumLockLatched) {
  ASSERT_TRUE(center->registerHotkey(altShiftCtrl4, 1, counter(1)));
  typist.type(XK_4);
  ASSERT_TRUE(waitForCount(1, 1));

  typist.toggleNumLock();
  typist.type(XK_4);
  ASSERT_TRUE(waitForCount(1, 2));
  typist.toggleNumLock();

  // Without every modifier, or with one more, it is another combination.
  typist.press(XK_Super_L);
  typist.type(XK_4);
  typist.release(XK_Super_L);
  typist.press(XK_Control_L);
  typist.press(XK_4);
  typist.release(XK_4);
  typist.release(XK_Control_L);
  settle();
  EXPECT_EQ(counts[1], 2);
}

TEST_F(X11HotkeysTest, AHeldCombinationFiresOnce) {
  ASSERT_TRUE(center->registerHotkey(altShiftCtrl4, 1, counter(1)));
  typist.withModifiers([&] {
    typist.press(XK_4);
    // Presses of a key that is down are its repeats; the server's own repeat starts too.
    for (int i = 0; i < 5; ++i) typist.press(XK_4);
    settle(900);
    typist.release(XK_4);
  });
  ASSERT_TRUE(waitForCount(1, 1));
  settle();
  EXPECT_EQ(counts[1], 1);

  typist.type(XK_4);
  ASSERT_TRUE(waitForCount(1, 2));
}

TEST_F(X11HotkeysTest, ACombinationAnotherClientHoldsIsRefusedWithNothingLeftBehind) {
  auto other = std::make_unique<Client>(server.display());
  // It holds only the Num Lock variant, so the grabs made before it must be undone.
  ASSERT_TRUE(other->grab(XK_4, comboState | numLockState));

  EXPECT_FALSE(center->probe(altShiftCtrl4));
  EXPECT_FALSE(center->registerHotkey(altShiftCtrl4, 1, counter(1)));
  EXPECT_TRUE(center->registeredIds().empty());
  Client third(server.display());
  EXPECT_TRUE(third.grab(XK_4, comboState));
  EXPECT_TRUE(third.grab(XK_4, comboState | XCB_MOD_MASK_LOCK));
  third.ungrab(XK_4, comboState);
  third.ungrab(XK_4, comboState | XCB_MOD_MASK_LOCK);

  other.reset();
  EXPECT_TRUE(test::waitUntil([&] { return center->probe(altShiftCtrl4); }));
  ASSERT_TRUE(center->registerHotkey(altShiftCtrl4, 1, counter(1)));
  typist.type(XK_4);
  EXPECT_TRUE(waitForCount(1, 1));
}

TEST_F(X11HotkeysTest, RegisteringAnIdAgainMovesIt) {
  ASSERT_TRUE(center->registerHotkey(altShiftCtrl4, 3, counter(3)));
  ASSERT_TRUE(center->registerHotkey(altShiftCtrlL, 3, counter(30)));
  EXPECT_EQ(center->registeredIds(), std::vector<std::uint32_t>{3});
  typist.type(XK_4);
  typist.type(XK_l);
  ASSERT_TRUE(waitForCount(30, 1));
  settle();
  EXPECT_EQ(counts[3], 0);
  EXPECT_EQ(counts[30], 1);
  EXPECT_TRUE(typist.canGrabEveryVariant(XK_4));

  // A refused move leaves the id with nothing; the old combination is let go all the same.
  Client other(server.display());
  ASSERT_TRUE(other.grab(XK_4, comboState));
  EXPECT_FALSE(center->registerHotkey(altShiftCtrl4, 3, counter(3)));
  EXPECT_TRUE(center->registeredIds().empty());
  EXPECT_TRUE(typist.canGrabEveryVariant(XK_l));
}

TEST_F(X11HotkeysTest, OneCombinationServesOneIdOnly) {
  ASSERT_TRUE(center->registerHotkey(altShiftCtrl4, 1, counter(1)));
  EXPECT_FALSE(center->probe(altShiftCtrl4));
  EXPECT_FALSE(center->registerHotkey(altShiftCtrl4, 2, counter(2)));
  EXPECT_EQ(center->registeredIds(), std::vector<std::uint32_t>{1});
  // A probe of a free combination holds nothing afterwards.
  EXPECT_TRUE(center->probe(altShiftCtrlL));
  EXPECT_TRUE(typist.canGrabEveryVariant(XK_l));
}

TEST_F(X11HotkeysTest, UnregisterAllFreesEveryGrab) {
  ASSERT_TRUE(center->registerHotkey(altShiftCtrl4, 1, counter(1)));
  ASSERT_TRUE(center->registerHotkey(altShiftCtrlL, 5, counter(5)));
  center->unregisterAll();
  EXPECT_TRUE(center->registeredIds().empty());
  typist.type(XK_4);
  typist.type(XK_l);
  settle();
  EXPECT_TRUE(counts.empty());
  EXPECT_TRUE(typist.canGrabEveryVariant(XK_4));
  EXPECT_TRUE(typist.canGrabEveryVariant(XK_l));
}

TEST_F(X11HotkeysTest, AKeyboardMappingChangeGrabsTheNewKeysToo) {
  ASSERT_TRUE(center->registerHotkey(altShiftCtrl4, 1, counter(1)));
  // Give "4" to a key code that has no symbol yet.
  xcb_connection_t* c = typist.connection();
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  auto* mapping = xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)), nullptr);
  ASSERT_NE(mapping, nullptr);
  const int per = mapping->keysyms_per_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
  xcb_keycode_t spare = 0;
  for (int k = count - 1; k >= 0 && !spare; --k) {
    bool empty = true;
    for (int i = 0; i < per; ++i) empty = empty && syms[k * per + i] == XCB_NO_SYMBOL;
    if (empty) spare = xcb_keycode_t(setup->min_keycode + k);
  }
  std::free(mapping);
  ASSERT_NE(spare, 0);
  std::vector<xcb_keysym_t> row(per, XCB_NO_SYMBOL);
  row[0] = XK_4;
  xcb_generic_error_t* error =
      xcb_request_check(c, xcb_change_keyboard_mapping_checked(c, 1, spare, std::uint8_t(per), row.data()));
  const bool refused = error != nullptr;
  std::free(error);
  ASSERT_FALSE(refused);

  // The new key is grabbed once the server's notice of the change has been read: pressed
  // until it fires.
  EXPECT_TRUE(
      test::waitUntil([&] {
        typist.withModifiers([&] {
          typist.fake(XCB_KEY_PRESS, spare);
          typist.fake(XCB_KEY_RELEASE, spare);
        });
        return test::waitUntil([&] { return counts[1] >= 1; }, 500);
      }));
  const int fired = counts[1];
  typist.type(XK_4);
  EXPECT_TRUE(waitForCount(1, fired + 1));
}

}  // namespace
}  // namespace tovi
