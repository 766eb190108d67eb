/*
 * Shows pressed keys over a recording by feeding a global key monitor into a model that the
 * capsule's panel follows. prepare() makes the panel and must come before start(), or keys reach
 * the model with nothing to show them. stop() undoes both.
 */
#include "Tovi/Recording/KeystrokeOverlay.h"

#include "Platform/ActiveWindow.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/KeyMonitor.h"
#include "Platform/X11Keys.h"
#include "Tovi/Recording/KeystrokeView.h"
#include "Tovi/Recording/RecordingWindows.h"
#include "ToviKit/Hotkeys/KeyCombo.h"

#include <xkbcommon/xkbcommon.h>

#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

namespace tovi {

namespace {

Rect screenFrame(const Display& display) {
  const QScreen* screen = DisplayGeometry::screen(display.id);
  return screen ? Rect::fromQRectF(QRectF(screen->geometry())) : Rect();
}

}  // namespace

KeystrokeOverlay::KeystrokeOverlay(IsHotkey isHotkey) : isHotkey_(std::move(isHotkey)) {}

KeystrokeOverlay::~KeystrokeOverlay() = default;

std::uint32_t KeystrokeOverlay::prepare(const RecordTarget& target) {
  // The view keeps a reference to model_, which is declared before window_ and so outlives it.
  window_ = std::make_unique<KeystrokeView>(model_);
  window_->setGeometry(panelFrame(targetFrame(target)).toQRectF().toRect());
  // winId() creates the native window at once, so its number exists while the panel is still
  // unmapped.
  return std::uint32_t(window_->winId());
}

void KeystrokeOverlay::start() {
  monitor_ = KeyMonitor::start();
  if (!monitor_) return;
  // The monitor is also the connection's context, so resetting it ends the calls into this object.
  QObject::connect(monitor_.get(), &KeyMonitor::pressed, monitor_.get(),
                   [this](std::uint32_t keysym, std::uint16_t modifiers, std::uint32_t key) {
                     // isHotkey_ may be empty, and calling an empty std::function throws.
                     if (ActiveWindow::keyboardIsOurs() || (isHotkey_ && isHotkey_(key, modifiers))) return;
                     model_.show(describe(keysym, modifiers));
                   });
}

void KeystrokeOverlay::stop() {
  monitor_.reset();
  // The panel goes before the text is cleared, so it vanishes without a fade.
  window_.reset();
  model_.setText(std::nullopt);
}

Rect KeystrokeOverlay::targetFrame(const RecordTarget& target) {
  if (const auto* area = std::get_if<RecordTarget::Area>(&target.value))
    return RecordingWindows::areaOnScreen(*area).value_or(Rect());
  if (const auto* window = std::get_if<RecordTarget::Window>(&target.value)) return window->window.frame;
  return screenFrame(std::get<RecordTarget::WholeDisplay>(target.value).display);
}

Rect KeystrokeOverlay::panelFrame(const Rect& target) {
  // A target 300 wide gives 280, one 1920 wide gives the maximum of 520, and one 30 wide gives the
  // minimum of 40, wider than the target itself.
  const double width = std::max(std::min(target.width() - 20, maxWidth), minWidth);
  // Here y grows downwards: a target ending at 1080 puts the panel's top at 1080 - 28 - 64 = 988.
  return Rect(target.midX() - width / 2, target.maxY() - bottomMargin - height, width, height);
}

QString KeystrokeOverlay::describe(std::uint32_t keysym, std::uint16_t modifiers) {
  QStringList parts = KeyCombo::modifierNames(X11Keys::carbonModifiers(modifiers));
  if (const std::optional<std::uint32_t> code = X11Keys::keyCode(keysym)) {
    parts << KeyCombo::keyName(*code);
  } else {
    // A key the shortcut table does not name (a letter of another layout, say): its character.
    std::array<char, 8> utf8{};
    // The call gives 0 for a key without a character and a negative number if the buffer is too
    // small. Either way only the modifiers remain in the text.
    if (xkb_keysym_to_utf8(keysym, utf8.data(), utf8.size()) > 0) parts << QString::fromUtf8(utf8.data()).toUpper();
  }
  return parts.join(QLatin1Char('+'));
}

}  // namespace tovi
