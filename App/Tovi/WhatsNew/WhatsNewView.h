#pragma once

#include <QSize>
#include <QWidget>

#include <functional>

class QPushButton;

namespace tovi {

class ShortcutSettings;
class WhereToviLives;

// The what's-new window's content: the icon, the heading with the version, one row per
// item, where the application lives, and "Got it", which calls `done`.
class WhatsNewView : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize size{560, 680};

  WhatsNewView(const ShortcutSettings& shortcuts, std::function<void()> done, QWidget* parent = nullptr);

  QPushButton* gotIt() const { return gotIt_; }
  WhereToviLives* whereToviLives() const { return where_; }

 private:
  QPushButton* gotIt_;
  WhereToviLives* where_;
};

}  // namespace tovi
