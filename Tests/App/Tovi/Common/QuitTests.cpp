// Quitting closes every window through its close sequence first; a window that refuses
// keeps the application running.
#include "Tovi/Common/Quit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// A window that notes its close and accepts or refuses it.
class Window : public QWidget {
 public:
  Window(QStringList& log, QString name, bool accept) : log_(log), name_(std::move(name)), accept_(accept) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    log_ << name_;
    event->setAccepted(accept_);
  }

 private:
  QStringList& log_;
  QString name_;
  bool accept_;
};

// Whether the event loop ended within a moment of `quitting` running inside it.
bool loopEnds(const std::function<void()>& quitting) {
  bool ended = true;
  QTimer::singleShot(0, quitting);
  // Ends the loop when the quit did not.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    ended = false;
    QCoreApplication::exit(0);
  });
  guard.start(300);
  QCoreApplication::exec();
  return ended;
}

TEST(Quit, ClosesEveryVisibleWindowThenEndsTheLoop) {
  QStringList log;
  Window editor(log, QStringLiteral("editor"), true);
  Window history(log, QStringLiteral("history"), true);
  Window hidden(log, QStringLiteral("hidden"), true);
  editor.show();
  history.show();
  bool result = false;
  EXPECT_TRUE(loopEnds([&] { result = Quit::request(); }));
  EXPECT_TRUE(result);
  log.sort();
  EXPECT_EQ(log, (QStringList{"editor", "history"}));
  EXPECT_FALSE(editor.isVisible());
  EXPECT_FALSE(history.isVisible());
}

TEST(Quit, AWindowThatRefusesKeepsTheApplicationRunning) {
  QStringList log;
  Window editor(log, QStringLiteral("editor"), false);
  editor.show();
  bool result = true;
  EXPECT_FALSE(loopEnds([&] { result = Quit::request(); }));
  EXPECT_FALSE(result);
  EXPECT_EQ(log, QStringList{"editor"});
  EXPECT_TRUE(editor.isVisible());
}

}  // namespace
}  // namespace tovi
