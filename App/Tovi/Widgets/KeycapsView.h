#pragma once

#include "ToviKit/Hotkeys/KeyCombo.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace tovi {

class Keycap;

// A key combination as a row of lit caps, modifiers first; "None" without one.
class KeycapsView : public QWidget {
  Q_OBJECT

 public:
  explicit KeycapsView(std::optional<KeyCombo> combo, QWidget* parent = nullptr);

  // The caps' labels: the names of the modifiers that are set, in the desktops' order (Ctrl,
  // Alt, Shift, Super), then the key's name. Other bits of the mask are ignored.
  static QStringList keys(KeyCombo combo);

  void setCombo(std::optional<KeyCombo> combo);
  QList<Keycap*> caps() const { return caps_; }
  // The "None" text, shown only without a combination.
  QLabel* noneLabel() const { return none_; }

 private:
  QHBoxLayout* row_;
  QLabel* none_;
  QList<Keycap*> caps_;
};

}  // namespace tovi
