#pragma once

#include "Tovi/WhatsNew/WhatsNew.h"

#include <QLatin1String>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>

namespace tovi {

class AppServices;

// The launch sequence: brings every part of the application up, in a fixed order, or hands
// the process to a command-line mode; answers a reopen; and prunes the history daily. Main
// thread only.
//
//   Launch launch(services);
//   launch.run(QApplication::arguments());   // from inside the event loop
class Launch : public QObject {
  Q_OBJECT

 public:
  // Keys of the preferences' store.
  static constexpr QLatin1String migrationKey{"migrated103"};
  static constexpr QLatin1String lastSeenVersionKey = WhatsNew::lastSeenVersionKey;
  static constexpr std::chrono::seconds prunePeriod{86400};

  // `services` must outlive the launch.
  explicit Launch(AppServices& services, QObject* parent = nullptr);
  ~Launch() override;

  // The launch, with the process's arguments (argument 0 being the program).
  void run(const QStringList& arguments);
  // The user opened the application again: with none of its windows visible, the
  // history window opens.
  void reopen(bool hasVisibleWindows);

  // Runs the history's retention every prunePeriod once the launch started it.
  const QTimer& pruneTimer() const { return pruneTimer_; }

 private:
  void runMigration();
  void showFirstWindow(bool loginItemLaunch);

  AppServices& services_;
  QTimer pruneTimer_;
};

}  // namespace tovi
