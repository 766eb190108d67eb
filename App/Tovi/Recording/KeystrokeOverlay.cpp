#include "Tovi/Recording/KeystrokeOverlay.h"

#include "Platform/ActiveWindow.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/KeyMonitor.h"
#include "Tovi/Recording/KeystrokeView.h"
#include "Tovi/Recording/RecordingWindows.h"

#include <xkbcommon/xkbcommon.h>

#include <QScreen>

#include <algorithm>
#include <array>
#include <utility>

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
  window_ = std::make_unique<KeystrokeView>(model_);
  window_->setGeometry(panelFrame(targetFrame(target)).toQRectF().toRect());
  return std::uint32_t(window_->winId());
}

void KeystrokeOverlay::start() {
  monitor_ = KeyMonitor::start();
  if (!monitor_) return;
  QObject::connect(monitor_.get(), &KeyMonitor::pressed, monitor_.get(),
                   [this](std::uint32_t keysym, std::uint16_t modifiers, std::uint32_t key) {
                     if (ActiveWindow::keyboardIsOurs() || (isHotkey_ && isHotkey_(key, modifiers))) return;
                     model_.show(describe(keysym, modifiers));
                   });
}

void KeystrokeOverlay::stop() {
  monitor_.reset();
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
  const double width = std::max(std::min(target.width() - 20, maxWidth), minWidth);
  return Rect(target.midX() - width / 2, target.maxY() - bottomMargin - height, width, height);
}

QString KeystrokeOverlay::describe(std::uint32_t keysym, std::uint16_t modifiers) {
  QString text;
  for (const auto& [bit, symbol] : std::array<std::pair<std::uint16_t, const char16_t*>, 4>{
           {{KeyMonitor::super, u"⌃"}, {KeyMonitor::alt, u"⌥"}, {KeyMonitor::shift, u"⇧"}, {KeyMonitor::control, u"⌘"}}})
    if (modifiers & bit) text += QString::fromUtf16(symbol);
  static constexpr std::array<std::pair<std::uint32_t, const char16_t*>, 10> named{{
      {XKB_KEY_Return, u"↩"},
      {XKB_KEY_Tab, u"⇥"},
      {XKB_KEY_space, u"Space"},
      {XKB_KEY_BackSpace, u"⌫"},
      {XKB_KEY_Escape, u"⎋"},
      {XKB_KEY_Delete, u"⌦"},
      {XKB_KEY_Left, u"←"},
      {XKB_KEY_Right, u"→"},
      {XKB_KEY_Down, u"↓"},
      {XKB_KEY_Up, u"↑"},
  }};
  for (const auto& [sym, name] : named)
    if (sym == keysym) return text + QString::fromUtf16(name);
  std::array<char, 8> utf8{};
  if (xkb_keysym_to_utf8(keysym, utf8.data(), utf8.size()) > 0) text += QString::fromUtf8(utf8.data()).toUpper();
  return text;
}

}  // namespace tovi
