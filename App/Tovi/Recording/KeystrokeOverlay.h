#pragma once

#include "Tovi/Capture/RecordTarget.h"
#include "Tovi/Recording/KeystrokeModel.h"
#include "ToviKit/Model/Rect.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace tovi {

class KeyMonitor;
class KeystrokeView;

// The keys pressed during a recording, in a capsule near the bottom of what is recorded:
// the capsule's panel over the target, the global key monitor, and the model they share.
// Only keys meant for other programs are shown: not those typed into this application's
// windows, nor its own hot keys (the key that stops the recording among them). X11 hands
// every key to the monitor, those typed into password fields too: keystrokes are shown
// only when the user asks for them. GUI thread only.
class KeystrokeOverlay {
 public:
  // Whether a key (its native code and X modifier state) is one of our hot keys.
  using IsHotkey = std::function<bool(std::uint32_t key, std::uint16_t modifiers)>;

  static constexpr double maxWidth = 520;
  // Narrower targets still get a capsule that holds a key.
  static constexpr double minWidth = 40;
  static constexpr double height = 64;
  static constexpr double bottomMargin = 28;

  explicit KeystrokeOverlay(IsHotkey isHotkey = {});
  ~KeystrokeOverlay();
  KeystrokeOverlay(const KeystrokeOverlay&) = delete;
  KeystrokeOverlay& operator=(const KeystrokeOverlay&) = delete;

  // Makes the capsule's panel over `target` and gives its window, which the recording lets
  // in; the panel is mapped while there is a key to show.
  std::uint32_t prepare(const RecordTarget& target);
  // Shows every key pressed from now on; without a monitor none is shown.
  void start();
  // Stops the monitor, closes the panel and clears the text at once.
  void stop();

  KeystrokeModel& model() { return model_; }
  // The capsule's panel while prepared; null otherwise.
  KeystrokeView* window() const { return window_.get(); }

  // What a recording of `target` covers, in global points; a zero rectangle when its
  // display is not there.
  static Rect targetFrame(const RecordTarget& target);
  // The panel over a target covering `target`: centred on it, 28 pt above its bottom.
  static Rect panelFrame(const Rect& target);
  // The text for a key as the desktops write a shortcut: the modifiers down (Ctrl, Alt,
  // Shift, Super, in that order), then the key's name as the shortcut settings show it
  // ("Return", "Esc", "F5", "C"), else its unshifted character upper-cased; joined by "+":
  // "Ctrl+C". `modifiers` are X state bits.
  static QString describe(std::uint32_t keysym, std::uint16_t modifiers);

 private:
  IsHotkey isHotkey_;
  KeystrokeModel model_;
  std::unique_ptr<KeystrokeView> window_;
  std::unique_ptr<KeyMonitor> monitor_;
};

}  // namespace tovi
