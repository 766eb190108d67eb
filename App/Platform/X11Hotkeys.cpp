#include "Platform/X11Hotkeys.h"

#include "Platform/X11.h"
#include "Platform/X11Keys.h"

#include <QDebug>
#include <QSocketNotifier>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
// The XKB header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tovi {

namespace {

constexpr auto logPrefix = "Pictavo hot keys:";

// The modifiers a combination is made of; the rest of an event's state (locks, buttons)
// does not tell combinations apart.
constexpr std::uint16_t comboModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Asks the server to report a held key's repeats as presses without releases between
// them, so a repeat can be told from a new press, and to tell of keyboard changes. A
// client that uses XKB gets no core MappingNotify any more, only the XKB events it
// selects. Returns the code of the first XKB event, or 0 without XKB.
std::uint8_t useXkb(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
  const X11::Reply<xcb_xkb_use_extension_reply_t> use(
      xkb && xkb->present
          ? xcb_xkb_use_extension_reply(
                c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr)
          : nullptr);
  if (!use || !use->supported) {
    qWarning().noquote() << logPrefix << "no XKB: a held hot key may fire again";
    return 0;
  }
  const X11::Reply<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
      c,
      xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                               XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
      nullptr));
  if (!flags || !(flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT))
    qWarning().noquote() << logPrefix << "no detectable auto-repeat: a held hot key may fire again";

  constexpr std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
  constexpr std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
  xcb_xkb_select_events_details_t details{};
  details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
  xcb_xkb_select_events_aux(c, XCB_XKB_ID_USE_CORE_KBD, events, 0, 0, mapParts, mapParts, &details);
  return xkb->first_event;
}

}  // namespace

std::unique_ptr<X11Hotkeys> X11Hotkeys::connect(const char* display) {
  const X11::OwnConnection own = X11::connect(display);
  if (!own.connection) return nullptr;
  return std::unique_ptr<X11Hotkeys>(new X11Hotkeys(own.connection, own.root));
}

X11Hotkeys::X11Hotkeys(xcb_connection_t* c, xcb_window_t root)
    : c_(c),
      root_(root),
      symbols_(xcb_key_symbols_alloc(c)),
      notifier_(new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this)) {
  xkbEvent_ = useXkb(c_);
  numLock_ = findNumLock();
  QObject::connect(notifier_, &QSocketNotifier::activated, this, &X11Hotkeys::readEvents);
}

X11Hotkeys::~X11Hotkeys() {
  delete notifier_;
  xcb_key_symbols_free(symbols_);
  // Closing the connection lets go of every grab it made.
  xcb_disconnect(c_);
}

bool X11Hotkeys::grab(const KeyCombo& combo, std::uint32_t id) {
  if (grabs_.count(id) || heldByUs(combo)) return false;
  std::optional<Grab> grab = grabKeys(combo);
  if (!grab) return false;
  grabs_[id] = std::move(*grab);
  return true;
}

void X11Hotkeys::ungrab(std::uint32_t id) {
  const auto entry = grabs_.find(id);
  if (entry == grabs_.end()) return;
  ungrabKeys(entry->second);
  grabs_.erase(entry);
  if (downId_ == id) downId_.reset();
}

bool X11Hotkeys::probe(const KeyCombo& combo) {
  if (heldByUs(combo)) return false;
  const std::optional<Grab> grab = grabKeys(combo);
  if (grab) ungrabKeys(*grab);
  return grab.has_value();
}

void X11Hotkeys::setPressed(Pressed pressed) { pressed_ = std::move(pressed); }

std::optional<X11Hotkeys::Grab> X11Hotkeys::grabKeys(const KeyCombo& combo) {
  Grab grab{combo, keysOf(combo), X11Keys::modifierState(combo.modifiers)};
  if (grab.keys.empty()) return std::nullopt;

  // All grabs go out first; the server answers each, so one round trip tells them all.
  std::vector<xcb_void_cookie_t> cookies;
  for (const xcb_keycode_t key : grab.keys) {
    for (const std::uint16_t lock : lockVariants()) {
      cookies.push_back(xcb_grab_key_checked(c_, 1, root_, std::uint16_t(grab.state | lock), key,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
  }
  bool refused = false;
  for (const xcb_void_cookie_t cookie : cookies) {
    const X11::Reply<xcb_generic_error_t> error(xcb_request_check(c_, cookie));
    refused = refused || error;
  }
  // Events read while waiting for the answers are queued where the notifier cannot see.
  QMetaObject::invokeMethod(this, &X11Hotkeys::readEvents, Qt::QueuedConnection);
  if (!refused) return grab;
  // Letting go only touches grabs of this connection, never the other client's.
  ungrabKeys(grab);
  return std::nullopt;
}

std::vector<xcb_keycode_t> X11Hotkeys::keysOf(const KeyCombo& combo) const {
  std::vector<xcb_keycode_t> keys;
  const std::optional<std::uint32_t> keysym = X11Keys::keysym(combo.keyCode);
  xcb_keycode_t* found = keysym ? xcb_key_symbols_get_keycode(symbols_, *keysym) : nullptr;
  for (xcb_keycode_t* key = found; key && *key != XCB_NO_SYMBOL; ++key) {
    if (std::find(keys.begin(), keys.end(), *key) == keys.end()) keys.push_back(*key);
  }
  std::free(found);
  return keys;
}

void X11Hotkeys::ungrabKeys(const Grab& grab) {
  for (const xcb_keycode_t key : grab.keys) {
    for (const std::uint16_t lock : lockVariants())
      xcb_ungrab_key(c_, key, root_, std::uint16_t(grab.state | lock));
  }
  // A round trip: once this returns, other clients can have the keys.
  std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

bool X11Hotkeys::heldByUs(const KeyCombo& combo) const {
  return std::any_of(grabs_.begin(), grabs_.end(),
                     [&](const auto& entry) { return entry.second.combo == combo; });
}

std::vector<std::uint16_t> X11Hotkeys::lockVariants() const {
  std::vector<std::uint16_t> variants{0, XCB_MOD_MASK_LOCK};
  if (numLock_ && numLock_ != XCB_MOD_MASK_LOCK) {
    variants.push_back(numLock_);
    variants.push_back(std::uint16_t(numLock_ | XCB_MOD_MASK_LOCK));
  }
  return variants;
}

std::uint16_t X11Hotkeys::findNumLock() const {
  xcb_keycode_t* numLockKeys = xcb_key_symbols_get_keycode(symbols_, XK_Num_Lock);
  if (!numLockKeys) return 0;
  const X11::Reply<xcb_get_modifier_mapping_reply_t> mapping(
      xcb_get_modifier_mapping_reply(c_, xcb_get_modifier_mapping(c_), nullptr));
  std::uint16_t mask = 0;
  if (mapping) {
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
      for (int i = 0; i < perModifier && !mask; ++i) {
        const xcb_keycode_t key = keys[modifier * perModifier + i];
        for (const xcb_keycode_t* k = numLockKeys; key && *k != XCB_NO_SYMBOL; ++k) {
          if (*k == key) mask = std::uint16_t(1u << modifier);
        }
      }
    }
  }
  std::free(numLockKeys);
  return mask;
}

void X11Hotkeys::readEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
      const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
      handleKey(type == XCB_KEY_PRESS, key->detail, key->state);
    } else if (type == XCB_MAPPING_NOTIFY || (xkbEvent_ && type == xkbEvent_)) {
      remap();
    }
    std::free(event);
  }
  if (xcb_connection_has_error(c_) && notifier_->isEnabled()) {
    qWarning().noquote() << logPrefix << "the connection to the X server is lost";
    notifier_->setEnabled(false);
  }
}

std::optional<std::uint32_t> X11Hotkeys::heldFor(std::uint32_t key, std::uint32_t state) const {
  const auto entry = std::find_if(grabs_.begin(), grabs_.end(), [&](const auto& e) {
    const Grab& grab = e.second;
    return (state & comboModifiers) == grab.state &&
           std::find(grab.keys.begin(), grab.keys.end(), key) != grab.keys.end();
  });
  if (entry == grabs_.end()) return std::nullopt;
  return entry->first;
}

std::optional<std::uint32_t> X11Hotkeys::baseKeysym(std::uint32_t key) const {
  if (key > 255) return std::nullopt;
  const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols_, xcb_keycode_t(key), 0);
  if (keysym == XCB_NO_SYMBOL) return std::nullopt;
  return keysym;
}

void X11Hotkeys::handleKey(bool press, xcb_keycode_t key, std::uint16_t state) {
  if (!press) {
    if (key == downKey_) downId_.reset();
    return;
  }
  const std::optional<std::uint32_t> held = heldFor(key, state);
  if (!held) return;
  const std::uint32_t id = *held;
  if (downId_ == id && downKey_ == key) return;
  downId_ = id;
  downKey_ = key;
  if (pressed_) pressed_(id);
}

void X11Hotkeys::remap() {
  xcb_key_symbols_free(symbols_);
  symbols_ = xcb_key_symbols_alloc(c_);
  const std::uint16_t numLock = findNumLock();
  std::vector<std::uint32_t> changed;
  for (const auto& [id, grab] : grabs_) {
    if (numLock != numLock_ || keysOf(grab.combo) != grab.keys) changed.push_back(id);
  }
  // Let go with the lock bits the grabs were made with, then grab with the new ones.
  for (const std::uint32_t id : changed) ungrabKeys(grabs_[id]);
  numLock_ = numLock;
  for (const std::uint32_t id : changed) {
    Grab& grab = grabs_[id];
    if (downId_ == id) downId_.reset();
    if (std::optional<Grab> again = grabKeys(grab.combo)) {
      grab = std::move(*again);
    } else {
      // Kept without keys: it fires no more and has nothing to let go.
      qWarning().noquote() << logPrefix << "after a keyboard change" << grab.combo.displayString()
                           << "cannot be had any more";
      grab.keys.clear();
    }
  }
}

}  // namespace tovi
