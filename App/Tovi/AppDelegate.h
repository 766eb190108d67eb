#pragma once

#include <QObject>

namespace tovi {

class AppServices;

// The application's delegate: brings the application up at launch and answers for it
// afterwards. Main thread only.
class AppDelegate : public QObject {
  Q_OBJECT

 public:
  // `services` must outlive the delegate.
  explicit AppDelegate(AppServices& services, QObject* parent = nullptr);
  ~AppDelegate() override;

  // The one delegate once its launch began; null before, and after it is gone.
  static AppDelegate* shared();

  // Replaces every global hot key of the application with the current ones (after a
  // shortcut setting changed).
  void registerHotkeys();

  // Makes this the shared delegate (the launch's first step).
  void becomeShared();

 private:
  AppServices& services_;
};

}  // namespace tovi
