#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tovi::test {

// XDG_CONFIG_HOME pointed at a scratch folder of its own while it lives (the login item's
// autostart folder goes there), then put back as it was.
class ScratchConfigHome {
 public:
  ScratchConfigHome()
      : saved_(qgetenv("XDG_CONFIG_HOME")), hadSaved_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", folder_.path().toLocal8Bit());
  }
  ~ScratchConfigHome() {
    if (hadSaved_) {
      qputenv("XDG_CONFIG_HOME", saved_);
    } else {
      qunsetenv("XDG_CONFIG_HOME");
    }
  }
  ScratchConfigHome(const ScratchConfigHome&) = delete;
  ScratchConfigHome& operator=(const ScratchConfigHome&) = delete;

  QString path() const { return folder_.path(); }
  QString filePath(const QString& relative) const { return folder_.filePath(relative); }

 private:
  QTemporaryDir folder_;
  QByteArray saved_;
  bool hadSaved_;
};

}  // namespace tovi::test
