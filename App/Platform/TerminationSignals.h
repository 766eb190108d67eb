#pragma once

#include <QObject>

class QSocketNotifier;

namespace tovi {

// Turns SIGTERM (what a logout or `kill` sends) and SIGINT (Ctrl+C in a terminal) into a
// signal on the GUI thread, so that the application ends as its Quit command would instead
// of at once. While it lives the process no longer ends by itself on either. GUI thread.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  // Gives both signals their default handling back.
  ~TerminationSignals() override;

 signals:
  // Once per signal received.
  void requested();

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tovi
