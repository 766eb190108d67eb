#pragma once

#include "ToviKit/Hotkeys/HotkeyAction.h"
#include "ToviKit/Hotkeys/KeyCombo.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

class QAbstractButton;
class QKeyEvent;
class QLabel;

namespace tovi {

class KeycapsView;
class Preferences;

// The control that shows and changes the global shortcut of one command: its key caps,
// which a click turns into a listener for the next key press (checked, then stored or
// refused with a short red message), and a button that puts the current default back.
// While it listens none of the application's global shortcuts is registered, so pressing
// one reaches the recorder, and every key press of the application comes to it. It stops
// listening when it leaves the screen, so no window is left without keys.
class ShortcutRecorder : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize minimumButtonSize{110, 26};

  struct Services {
    // Lets go of every global shortcut of the application.
    std::function<void()> unregisterHotkeys;
    // Registers every global shortcut of the application again, from the preferences.
    std::function<void()> registerHotkeys;
    // Whether a combination can be had system-wide now; nothing stays held.
    std::function<bool(const KeyCombo&)> probe;
    // The stored key code of a key event; none for a key that has none.
    std::function<std::optional<std::uint32_t>(const QKeyEvent&)> keyCode;
  };

  // What a key press did while listening.
  struct Cleared {
    friend bool operator==(const Cleared&, const Cleared&) = default;
  };
  struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
  };
  struct Rejected {
    QString message;
    friend bool operator==(const Rejected&, const Rejected&) = default;
  };
  struct Accepted {
    KeyCombo combo;
    friend bool operator==(const Accepted&, const Accepted&) = default;
  };
  using Outcome = std::variant<Cleared, Cancelled, Rejected, Accepted>;

  // A key press for `action`: `keyCode` in KeyCombo's numbering (none: a key without one,
  // never valid), `modifiers` a KeyCombo mask. Delete or Forward Delete switch the shortcut
  // off, Escape cancels, then the combination must be valid, free among the other commands
  // and free system-wide (`probe`). Cleared and Accepted are stored in `prefs`.
  static Outcome handle(std::optional<std::uint32_t> keyCode, std::uint32_t modifiers, HotkeyAction action,
                        Preferences& prefs, const std::function<bool(const KeyCombo&)>& probe);
  // The combination `action` has without a recorded one: its standard combination while
  // the standard screenshot keys are on or undecided, else its own default.
  static std::optional<KeyCombo> currentDefault(HotkeyAction action, const Preferences& prefs);

  // `prefs` must outlive the recorder.
  ShortcutRecorder(HotkeyAction action, Preferences& prefs, Services services, QWidget* parent = nullptr);
  ~ShortcutRecorder() override;

  bool isListening() const { return listening_; }
  QAbstractButton* recordButton() const { return recordButton_; }
  // Shown only while the shortcut differs from the current default.
  QAbstractButton* resetButton() const { return resetButton_; }
  KeycapsView* keycaps() const { return keycaps_; }
  QLabel* prompt() const { return prompt_; }
  // The last rejection; shown while listening goes on and the shortcuts stay as they are.
  QLabel* message() const { return message_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();
  void clearMessage();
  void startListening();
  void holdKeyboard();
  void stop();
  void keyPressed(const QKeyEvent& event);
  void resetToDefault();

  HotkeyAction action_;
  Preferences& prefs_;
  Services services_;
  bool listening_ = false;
  QAbstractButton* recordButton_;
  KeycapsView* keycaps_;
  QLabel* prompt_;
  QAbstractButton* resetButton_;
  QLabel* message_;
};

}  // namespace tovi
