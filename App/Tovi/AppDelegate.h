#pragma once

#include "Tovi/WhatsNew/WhatsNew.h"

#include <QLatin1String>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>

namespace tovi {

class AppServices;

// The application's delegate: brings every part of the application up at launch, in a
// fixed order, or hands the process to a command-line mode; answers a reopen; and
// prunes the history daily. Main thread only.
class AppDelegate : public QObject {
  Q_OBJECT

 public:
  // Keys of the preferences' store.
  static constexpr QLatin1String migrationKey{"migrated103"};
  static constexpr QLatin1String lastSeenVersionKey = WhatsNew::lastSeenVersionKey;
  static constexpr std::chrono::seconds prunePeriod{86400};

  // `services` must outlive the delegate.
  explicit AppDelegate(AppServices& services, QObject* parent = nullptr);
  ~AppDelegate() override;

  // The launch, with the process's arguments (argument 0 being the program).
  void applicationDidFinishLaunching(const QStringList& arguments);
  // The user opened the application again: with none of its windows visible, the
  // history window opens. Always true.
  bool applicationShouldHandleReopen(bool hasVisibleWindows);
  // Closing the last window never ends the application.
  bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }

  // Replaces every global hot key of the application with the current ones (after a
  // shortcut setting changed).
  void registerHotkeys();
  void takeStandardKeysIfNeeded();

  // Runs the history's retention every prunePeriod once the launch started it.
  const QTimer& pruneTimer() const { return pruneTimer_; }

 private:
  void runMigration();
  void showFirstWindow(bool loginItemLaunch);

  AppServices& services_;
  QTimer pruneTimer_;
};

}  // namespace tovi
