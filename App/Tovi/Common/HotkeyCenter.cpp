/*
 * Keeps a map of actions by id in step with the combinations grabbed at the backend. Presses
 * arrive by two paths, the callback set in install() and handleKeyPress(), and both end in fire(),
 * which looks the action up by id. A map entry is added only after a successful grab, so an
 * existing entry implies a backend.
 */
#include "Tovi/Common/HotkeyCenter.h"

#include "Platform/HotkeyBackend.h"
#include "Platform/X11Keys.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <utility>

namespace tovi {

HotkeyCenter::HotkeyCenter(std::unique_ptr<HotkeyBackend> backend) : backend_(std::move(backend)) {}

// Runs before the members are destroyed, so the backend is still there to release its grabs.
HotkeyCenter::~HotkeyCenter() { unregisterAll(); }

void HotkeyCenter::install() {
  if (installed_ || !backend_) return;
  installed_ = true;
  backend_->setPressed([this](std::uint32_t id) { fire(id); });
}

bool HotkeyCenter::registerHotkey(const KeyCombo& combo, std::uint32_t id, Action action) {
  // The old grab goes first, so that registering the same combination again under this id does not
  // meet its own hold. If the new grab is then refused, the old registration is not restored.
  if (registrations_.erase(id) && backend_) backend_->ungrab(id);
  if (!backend_ || !backend_->grab(combo, id)) return false;
  registrations_[id] = {combo, std::move(action)};
  return true;
}

void HotkeyCenter::unregisterAll() {
  // Loops over a copy of the ids, because erasing an entry would invalidate an iterator into the
  // map. No null check is needed: without a backend the map is empty.
  for (const std::uint32_t id : registeredIds()) {
    registrations_.erase(id);
    backend_->ungrab(id);
  }
}

bool HotkeyCenter::probe(const KeyCombo& combo) { return backend_ && backend_->probe(combo); }

bool HotkeyCenter::holds(const KeyCombo& combo) const {
  return std::any_of(registrations_.begin(), registrations_.end(),
                     [&](const auto& entry) { return entry.second.combo == combo; });
}

bool HotkeyCenter::handleKeyPress(std::uint32_t key, std::uint32_t state, bool autoRepeat) {
  if (!installed_ || !backend_) return false;
  const std::optional<std::uint32_t> id = backend_->heldFor(key, state);
  if (!id || !registrations_.contains(*id)) return false;
  if (!autoRepeat) fire(*id);
  return true;
}

bool HotkeyCenter::holdsKey(std::uint32_t key, std::uint32_t state) const {
  const std::optional<std::uint32_t> id = backend_ ? backend_->heldFor(key, state) : std::nullopt;
  return id && registrations_.contains(*id);
}

std::optional<std::uint32_t> HotkeyCenter::keyCode(std::uint32_t key, std::uint32_t keysym) const {
  if (const std::optional<std::uint32_t> code = X11Keys::keyCode(keysym)) return code;
  const std::optional<std::uint32_t> base = backend_ ? backend_->baseKeysym(key) : std::nullopt;
  return base ? X11Keys::keyCode(*base) : std::nullopt;
}

std::vector<std::uint32_t> HotkeyCenter::registeredIds() const {
  std::vector<std::uint32_t> ids;
  for (const auto& entry : registrations_) ids.push_back(entry.first);
  return ids;
}

std::uint32_t HotkeyCenter::carbonModifiers(Qt::KeyboardModifiers modifiers) {
  std::uint32_t mask = 0;
  if (modifiers & Qt::ControlModifier) mask |= KeyCombo::command;
  if (modifiers & Qt::ShiftModifier) mask |= KeyCombo::shift;
  if (modifiers & Qt::AltModifier) mask |= KeyCombo::option;
  if (modifiers & Qt::MetaModifier) mask |= KeyCombo::control;
  return mask;
}

void HotkeyCenter::fire(std::uint32_t id) {
  Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
  const auto entry = registrations_.find(id);
  // An id no longer registered is ignored, so a press reported after its release runs nothing.
  if (entry == registrations_.end()) return;
  // A copy: the action may register again and replace itself.
  const Action action = entry->second.action;
  action();
}

}  // namespace tovi
