#pragma once

#include "ToviKit/Hotkeys/HotkeyAction.h"

#include <QList>
#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace tovi {

class KeycapsView;
class OnboardingModel;
class ToggleSwitch;
class WhereToviLives;

// The onboarding window's content: the page of the model's step (welcome, permission,
// shortcuts) over a bar of page dots, "Back" and the primary button. It keeps no state of
// its own: it redraws from the model, and its controls only change the model.
class OnboardingView : public QWidget {
  Q_OBJECT

 public:
  // The shortcuts page's rows, in order.
  static constexpr std::array shortcutActions{HotkeyAction::captureArea, HotkeyAction::captureScreen,
                                              HotkeyAction::allInOne,    HotkeyAction::captureWindow,
                                              HotkeyAction::captureText, HotkeyAction::recordVideo};

  explicit OnboardingView(OnboardingModel& model, QWidget* parent = nullptr);

  QPushButton* backButton() const { return back_; }
  QPushButton* primaryButton() const { return primary_; }
  // The page on the screen.
  QWidget* currentPage() const;
  QWidget* page(int index) const;

  // The permission page's two forms: the granted label, or the buttons and their help.
  QWidget* allowedLabel() const { return allowed_; }
  QWidget* permissionButtons() const { return permissionButtons_; }
  QPushButton* allowButton() const { return allow_; }
  QPushButton* openSettingsButton() const { return openSettings_; }
  QPushButton* reopenButton() const { return reopen_; }

  ToggleSwitch* standardKeysSwitch() const { return standardKeys_; }
  QLabel* standardKeysText() const { return keysText_; }
  // The caps of the shortcuts page's rows, in shortcutActions order.
  QList<KeycapsView*> shortcutCaps() const { return caps_; }
  QCheckBox* launchAtLoginBox() const { return launchAtLogin_; }
  WhereToviLives* whereToviLives() const { return where_; }

 private:
  QWidget* welcomePage();
  QWidget* permissionPage();
  QWidget* shortcutsPage();
  QWidget* bottomBar();

  void showStep();
  void showGranted();
  void showStandardKeys();

  OnboardingModel& model_;
  QStackedWidget* pages_ = nullptr;
  QWidget* dots_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* primary_ = nullptr;
  QLabel* symbolImage_ = nullptr;
  QWidget* allowed_ = nullptr;
  QWidget* permissionButtons_ = nullptr;
  QPushButton* allow_ = nullptr;
  QPushButton* openSettings_ = nullptr;
  QPushButton* reopen_ = nullptr;
  ToggleSwitch* standardKeys_ = nullptr;
  QLabel* keysText_ = nullptr;
  QList<KeycapsView*> caps_;
  QCheckBox* launchAtLogin_ = nullptr;
  WhereToviLives* where_ = nullptr;
};

}  // namespace tovi
